// The random training partner: its roulette, its hold length and its checked lists.
#include <gtest/gtest.h>

#include <string>

#include "agents/RandomPlayer.h"
#include "physics/DebugLines.h"
#include "tests/agents/AgentTestSupport.h"

using agenttest::IgnoringAsserts;
using agenttest::MakeObservation;
using agenttest::ScriptNextDraw;

namespace
{
// Scripts or seeds the C runtime's random state, builds a RandomPlayer and checks which action it
// holds. The constructor makes the first draw itself, so a draw must be scripted before the player
// is built. The random state and g_DebugLines are shared by the process, so SetUp clears the debug
// lines and the tests set the random state they depend on.
class RandomPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFieldConstants(3.0f, 135.0f, 90.0f);
        g_DebugLines.Clear();
    }

    // Builds a new free-ball observation for every call, so nothing a call writes into it reaches
    // the next one.
    static void Act(RandomPlayer& player, float* x, float* z, unsigned char* kick)
    {
        Observation obs = MakeObservation(0, {0, 3, 0}, {5, 3, 5}, {-20, 3, 0});
        player.Act(&obs, 0, x, z, kick);
    }
};

TEST_F(RandomPlayerTest, RouletteGivesTheFirstEntryTheRemainder)
{
    // The second entry is compared with the draw and the first takes what is left. 16383 scales to
    // just under 0.5 and gives 2, while 16384 is no longer below 0.5 and gives 1.
    const struct
    {
        int r;
        int action;
    } cases[] = {{0, 2}, {16383, 2}, {16384, 1}, {32767, 1}};
    for (const auto& c : cases)
    {
        ScriptNextDraw(c.r);
        RandomPlayer player(0, {1, 2}, {0.5, 0.5}, 500, 0);
        EXPECT_EQ(player.m_iAction, c.action) << "r = " << c.r;
    }

    // Three entries: u < 0.2 gives the second, then u - 0.2 < 0.3 the third.
    RandomPlayer three(0, {4, 5, 6}, {0.5, 0.2, 0.3}, 10, 0);
    // 6553 scales to just under 0.2 and gives 5. 6554 is just over, leaves almost nothing after
    // 0.2 is taken off, and gives 6. 16384 passes both comparisons and falls to the first entry,
    // 4.
    const struct
    {
        int r;
        int action;
    } wider[] = {{6553, 5}, {6554, 6}, {16383, 6}, {16384, 4}};
    for (const auto& c : wider)
    {
        ScriptNextDraw(c.r);
        EXPECT_EQ(three.PickAction(), c.action) << "r = " << c.r;
    }
}

TEST_F(RandomPlayerTest, OneEntryIsAlwaysChosen)
{
    for (int r : {0, 20000, 32767})
    {
        ScriptNextDraw(r);
        RandomPlayer player(0, {Steal}, {1.0}, 500, 0);
        EXPECT_EQ(player.m_iAction, Steal);
    }
}

TEST_F(RandomPlayerTest, HoldsTheFirstActionHoldPlusOneCallsAndLaterOnesHoldPlusTwo)
{
    CrtSetRandState(4242u);
    RandomPlayer player(0, {0, 1, 2, 3}, {0.25, 0.25, 0.25, 0.25}, 500, 0);
    float x, z;
    unsigned char kick;
    std::vector<int> drawCalls;
    // Read after construction, so the constructor's own draw is not counted as a change.
    unsigned int state = CrtGetRandState();
    for (int call = 1; call <= 1600; ++call)
    {
        Act(player, &x, &z, &kick);
        // A changed random state is the sign that this call drew a new action. With a hold of 500
        // the first action serves calls 1 to 501 and call 502 draws; the next serves 502 calls, so
        // the following draws are at 1004 and 1506.
        if (CrtGetRandState() != state)
        {
            drawCalls.push_back(call);
            state = CrtGetRandState();
        }
    }
    EXPECT_EQ(drawCalls, (std::vector<int>{502, 1004, 1506}));
}

TEST_F(RandomPlayerTest, WritesItsActionOnItsDebugLine)
{
    // A draw of 0 falls below the second entry's 0.5, so action 2 is the one written out.
    ScriptNextDraw(0);
    RandomPlayer player(0, {1, 2}, {0.5, 0.5}, 500, 0);
    float x, z;
    unsigned char kick;
    Act(player, &x, &z, &kick);
    EXPECT_EQ(std::string(g_DebugLines.GetLine("RandomPlayer", 40)), "Random Action 2 - Defend");
}

TEST_F(RandomPlayerTest, ListsOfDifferentLengthsFailAndAreCutBeforeTheFirstDraw)
{
    EXPECT_THROW(RandomPlayer(0, {1, 2, 3}, {1.0}, 10, 0), AssertionError);
    try
    {
        // Built a second time because EXPECT_THROW checks the type of the exception but does not
        // hand over its text.
        RandomPlayer(0, {1, 2, 3}, {1.0}, 10, 0);
    }
    catch (const AssertionError& e)
    {
        EXPECT_NE(std::string(e.what()).find("prob.size() == vec.size()"), std::string::npos);
    }

    // While this object lives, a failed check is recorded instead of thrown, so the constructor
    // runs on and the shortened lists can be tried.
    IgnoringAsserts ignore;
    // Only the first action has a probability; the draw never reads past the shorter list.
    RandomPlayer player(0, {1, 2, 3}, {1.0}, 0, 0);
    ASSERT_EQ(IgnoringAsserts::Texts().size(), 1u);
    for (int r : {0, 16384, 32767})
    {
        ScriptNextDraw(r);
        EXPECT_EQ(player.PickAction(), 1);
    }
    // After the cut only 7 with its 0.2 is left. It is still chosen for the high draws, because
    // the first entry is not compared with its own probability.
    RandomPlayer shortActions(0, {7}, {0.2, 0.8}, 0, 0);
    for (int r : {0, 16384, 32767})
    {
        ScriptNextDraw(r);
        EXPECT_EQ(shortActions.PickAction(), 7);
    }
}

TEST_F(RandomPlayerTest, ProbabilitiesMustSumToOneWithinTheThreshold)
{
    // The sum is 1.09, which is 0.09 off and inside the threshold. The refused sums below, 0.89
    // and 1.11, are 0.11 off on either side.
    EXPECT_NO_THROW(RandomPlayer(0, {1, 2}, {0.5, 0.59}, 10, 0));
    // The single-precision threshold lies just above 0.1, so a sum of 1.1 still passes.
    EXPECT_NO_THROW(RandomPlayer(0, {1, 2}, {0.5, 0.6}, 10, 0));
    EXPECT_THROW(RandomPlayer(0, {1, 2}, {0.4, 0.49}, 10, 0), AssertionError);
    try
    {
        RandomPlayer(0, {1, 2}, {0.5, 0.61}, 10, 0);
        FAIL() << "no assertion";
    }
    catch (const AssertionError& e)
    {
        EXPECT_NE(std::string(e.what()).find("fabs( total - 1.0 ) < THRESHOLD_MAX"), std::string::npos);
    }
}

TEST_F(RandomPlayerTest, EmptyListsAndUnknownActionsAreRefused)
{
    // One bad entry spoils the whole list: {1, 11} ends in DoNothing although 1 is a valid action.
    const struct
    {
        const char* name;
        std::vector<int> vec;
        std::vector<double> prob;
        const char* message;
    } cases[] = {
        {"Empty", {}, {}, "the action list is empty"},
        {"AboveTen", {1, 11}, {0.5, 0.5}, "an action of the list is outside 0..10"},
        {"Negative", {-1}, {1.0}, "an action of the list is outside 0..10"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(RandomPlayer(0, c.vec, c.prob, 10, 0), AssertionError);

        // Declared after the EXPECT_THROW above, which needs the check to throw.
        IgnoringAsserts ignore;
        // A hold of 0 lets the action run out within the five calls below, so the fallback is
        // tested past the first choice as well.
        RandomPlayer player(0, c.vec, c.prob, 0, 0);
        ASSERT_FALSE(IgnoringAsserts::Texts().empty());
        EXPECT_EQ(IgnoringAsserts::Texts()[0], c.message);
        float x = 5, z = 5;
        unsigned char kick = 1;
        for (int call = 0; call < 5; ++call)
        {
            Act(player, &x, &z, &kick);
            EXPECT_EQ(player.m_iAction, DoNothing);
            EXPECT_EQ(x, 0.0f);
            EXPECT_EQ(z, 0.0f);
            EXPECT_EQ(kick, 0);
        }
    }
}
}  // namespace
