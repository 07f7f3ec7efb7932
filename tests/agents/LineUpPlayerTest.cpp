// The lining-up partner evaluates the aim network itself, after the aim guard.
#include <gtest/gtest.h>

#include "agents/DravikNeuralNet.h"
#include "agents/LineUpPlayer.h"
#include "tests/agents/AgentTestSupport.h"

using agenttest::MakeObservation;

namespace
{
// Feeds hand-built observations to LineUpPlayer::Act and checks the stick values and kick it
// writes back. The expected stick values come from running the shared g_AimNet on a second
// observation that already holds the expected aim point. The back-off checks compare with fixed
// numbers instead, because there the network must stay out of play.
class LineUpPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override { SetFieldConstants(3.0f, 135.0f, 90.0f); }
};

TEST_F(LineUpPlayerTest, AimsAtTheSideTheOpponentLeansToThroughTheAimNetwork)
{
    const struct
    {
        float oppZ;
        float aimZ;
    } cases[] = {{3.0f, 6.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {-1.5f, -6.0f}};
    for (int side = 0; side <= 1; ++side)
    {
        const float goalX = side == 0 ? 67.5f : -67.5f;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "side " << side << " opponent z " << c.oppZ);
            LineUpPlayer player(side, 0);
            Observation obs = MakeObservation(1, {0, 3, 4}, {side == 0 ? 2.0f : -2.0f, 3, 5}, {-20, 3, c.oppZ}, goalX);
            // Copied before Act runs, because Act overwrites the opponent's z in the observation
            // it is given.
            Observation reference = obs;
            // Start values that no expected answer uses, so an output Act leaves unwritten shows
            // up.
            float x = 99, z = 99;
            unsigned char kick = 7;
            player.Act(&obs, 0, &x, &z, &kick);
            EXPECT_EQ(obs.m_vOppPos.z, c.aimZ) << "the aim point's z replaces the opponent's";

            const bool mirrored = side == 1;
            reference.m_vOppPos.z = c.aimZ;
            g_AimNet.Evaluate(&reference, mirrored);
            EXPECT_EQ(x, static_cast<float>(g_AimNet.GetOutput(0, mirrored)));
            EXPECT_EQ(z, static_cast<float>(g_AimNet.GetOutput(1, mirrored)));
            EXPECT_EQ(kick, 0);
        }
    }
}

TEST_F(LineUpPlayerTest, BacksOffNearTheGoalLineWithoutTheNetwork)
{
    LineUpPlayer player(0, 0);
    // Self is 7.5 short of the line at 67.5. The opponent's z of 3 would have become 6 had the aim
    // step run, as in the first case above.
    Observation obs = MakeObservation(1, {60, 3, 0}, {62, 3, 0}, {-20, 3, 3});
    float x = 99, z = 99;
    unsigned char kick = 7;
    player.Act(&obs, 0, &x, &z, &kick);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(kick, 0);
    EXPECT_TRUE(player.m_bBackingOff);
    EXPECT_EQ(obs.m_vOppPos.z, 3.0f) << "the network was not consulted";

    // A run away from the attacked goal is turned first.
    LineUpPlayer runner(0, 0);
    Observation away = MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-20, 3, 3}, 67.5f, {-2, 0, 0});
    runner.Act(&away, 0, &x, &z, &kick);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 0.0f);
}
}  // namespace
