// Features and the nine situations of the agent base.
#include <gtest/gtest.h>

#include <cmath>

#include "agents/Player.h"
#include "tests/agents/AgentTestSupport.h"

using agenttest::MakeObservation;

namespace
{
// Gives Player an empty Act so that its feature and situation code can be run without an agent's
// decisions. ClassifySituation leaves its result in m_eSituation and, for a free ball, also reads
// the previous value there as history, so the order of calls on one player matters. UpdateFeatures
// fills the geometric fields from a single observation. The tests set or build up that state and
// read the public fields back.
class ProbePlayer : public Player
{
public:
    using Player::Player;
    void Act(Observation*, int, float*, float*, unsigned char*) override {}
};

class SituationTest : public ::testing::Test
{
protected:
    void SetUp() override { SetFieldConstants(3.0f, 135.0f, 90.0f); }
};

struct HoldCase
{
    const char* name;
    Vec3 self;
    Vec3 ball;
    Vec3 opp;
    // The sign gives the direction of attack. With 67.5 the player's own half lies at negative x,
    // with -67.5 at positive x.
    float goalX;
    Situation expected;
};

// Possession 1 throughout; R = 3, so the clear-line offset is 7.5.
const HoldCase kHoldCases[] = {
    // Line from (0,0) through (33.75, 4.5) meets x = 67.5 at z = 9: not a shot.
    {"ShotLineAtNineIsNoShot", {0, 3, 0}, {33.75f, 3, 4.5f}, {-20, 3, 0}, 67.5f, SIT_HAVE_BALL},
    {"ShotLineJustInsideNineIsOpen", {0, 3, 0}, {33.75f, 3, 4.4f}, {-20, 3, 0}, 67.5f, SIT_SHOT_OPEN},
    {"OffsetExactlySevenAndAHalfBlocks", {0, 3, 0}, {2, 3, 0}, {20, 3, 7.5f}, 67.5f, SIT_SHOT_BLOCKED},
    {"OffsetBeyondSevenAndAHalfIsOpen", {0, 3, 0}, {2, 3, 0}, {20, 3, 7.6f}, 67.5f, SIT_SHOT_OPEN},
    {"OpponentBehindNeverBlocks", {0, 3, 0}, {2, 3, 0}, {-1, 3, 0.1f}, 67.5f, SIT_SHOT_OPEN},
    {"BallBehindSelfIsNoShot", {0, 3, 0}, {-2, 3, 0}, {-30, 3, 20}, 67.5f, SIT_HAVE_BALL},
    {"BallLevelInXShootsThroughTheCentre", {0, 3, 0}, {0, 3, 2}, {-20, 3, 0}, 67.5f, SIT_SHOT_OPEN},
    {"MinusTenIsNotInsideOwnHalf", {-10, 3, 0}, {-8, 3, 0}, {-30, 3, 0}, 67.5f, SIT_SHOT_OPEN},
    {"BeyondMinusTenIsDeepInOwnHalf", {-10.5f, 3, 0}, {-8.5f, 3, 0}, {-30, 3, 0}, 67.5f, SIT_HAVE_BALL},
    {"SideTwoAtTenIsNotInsideOwnHalf", {10, 3, 0}, {8, 3, 0}, {30, 3, 0}, -67.5f, SIT_SHOT_OPEN},
    {"SideTwoAtTenAndAHalfHasOnlyTheBall", {10.5f, 3, 0}, {8.5f, 3, 0}, {30, 3, 0}, -67.5f, SIT_HAVE_BALL},
};

// The own-half rule outranks a clear shot: at x = -10.5 the line to the goal is open, yet the
// result is SIT_HAVE_BALL. Both limits are tried on each side: 4.4 / 33.75 * 67.5 = 8.8 counts as
// a shot where 9 does not, and an offset of exactly 7.5 still blocks.
TEST_F(SituationTest, HoldingTheBallClassifiesByShotLineOpponentAndHalf)
{
    for (const HoldCase& c : kHoldCases)
    {
        SCOPED_TRACE(c.name);
        // Index 0 serves the side-two cases too, since the direction of attack is taken from the
        // observation.
        ProbePlayer player(0, 0);
        Observation obs = MakeObservation(1, c.self, c.ball, c.opp, c.goalX);
        player.ClassifySituation(&obs, 0);
        EXPECT_EQ(player.m_eSituation, c.expected);
    }
}

TEST_F(SituationTest, OpponentBallWinsWhateverTheResetFlagOrHistory)
{
    for (int flag = 0; flag <= 2; ++flag)
    {
        ProbePlayer player(0, 0);
        // A history that a free ball would carry on must have no effect once the opponent has the
        // ball.
        player.m_eSituation = SIT_SHOT_OPEN;
        Observation obs = MakeObservation(2, {0, 3, 0}, {5, 3, 0}, {7, 3, 0});
        player.ClassifySituation(&obs, flag);
        EXPECT_EQ(player.m_eSituation, SIT_OPPONENT_BALL) << "flag " << flag;
    }
}

TEST_F(SituationTest, FreeBallRemembersTheLastPossession)
{
    // The four possession states turn into their free counterparts, and the five free states map
    // to themselves. That is what lets the memory last over many free steps.
    const struct
    {
        Situation before;
        Situation after;
    } cases[] = {
        {SIT_FREE_BALL, SIT_FREE_BALL},
        {SIT_HAVE_BALL, SIT_FREE_AFTER_HAVE_BALL},
        {SIT_OPPONENT_BALL, SIT_FREE_AFTER_OPPONENT_BALL},
        {SIT_SHOT_BLOCKED, SIT_FREE_AFTER_SHOT_BLOCKED},
        {SIT_SHOT_OPEN, SIT_FREE_AFTER_SHOT_OPEN},
        {SIT_FREE_AFTER_SHOT_BLOCKED, SIT_FREE_AFTER_SHOT_BLOCKED},
        {SIT_FREE_AFTER_SHOT_OPEN, SIT_FREE_AFTER_SHOT_OPEN},
        {SIT_FREE_AFTER_HAVE_BALL, SIT_FREE_AFTER_HAVE_BALL},
        {SIT_FREE_AFTER_OPPONENT_BALL, SIT_FREE_AFTER_OPPONENT_BALL},
    };
    for (const auto& c : cases)
    {
        ProbePlayer player(0, 0);
        player.m_eSituation = c.before;
        Observation obs = MakeObservation(0, {0, 3, 0}, {5, 3, 0}, {-20, 3, 0});
        player.ClassifySituation(&obs, 0);
        EXPECT_EQ(player.m_eSituation, c.after) << "from " << c.before;
    }
}

TEST_F(SituationTest, FreeAfterOpenShotStaysUntilResetOrNewPossession)
{
    ProbePlayer player(0, 0);
    Observation held = MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-20, 3, 0});
    player.ClassifySituation(&held, 0);
    ASSERT_EQ(player.m_eSituation, SIT_SHOT_OPEN);

    Observation loose = MakeObservation(0, {0, 3, 0}, {20, 3, 0}, {-20, 3, 0});
    // Repeated to show that the memory does not run out with the number of steps.
    for (int step = 0; step < 50; ++step)
    {
        player.ClassifySituation(&loose, 0);
        ASSERT_EQ(player.m_eSituation, SIT_FREE_AFTER_SHOT_OPEN) << "step " << step;
    }
    for (int flag = 1; flag <= 2; ++flag)
    {
        // Set by hand, because the previous pass left SIT_FREE_BALL behind.
        player.m_eSituation = SIT_FREE_AFTER_SHOT_OPEN;
        player.ClassifySituation(&loose, flag);
        EXPECT_EQ(player.m_eSituation, SIT_FREE_BALL) << "flag " << flag;
        // A reset drops the history for good: a later call with flag 0 has nothing to bring back.
        player.ClassifySituation(&loose, 0);
        EXPECT_EQ(player.m_eSituation, SIT_FREE_BALL);
    }

    player.m_eSituation = SIT_FREE_AFTER_SHOT_OPEN;
    // One step of opponent possession between two free ones replaces the older open-shot memory.
    Observation taken = MakeObservation(2, {0, 3, 0}, {20, 3, 0}, {21, 3, 0});
    player.ClassifySituation(&taken, 0);
    player.ClassifySituation(&loose, 0);
    EXPECT_EQ(player.m_eSituation, SIT_FREE_AFTER_OPPONENT_BALL);
}

TEST_F(SituationTest, FeaturesDescribeTheGeometry)
{
    ProbePlayer player(0, 0);
    // The ball lies (3, 4) from the player, so its distance is 5 and its direction (0.6, 0.8). The
    // opponent lies straight along z at distance 10.
    Observation obs = MakeObservation(1, {0, 3, 0}, {3, 3, 4}, {0, 3, 10});
    player.UpdateFeatures(&obs);
    EXPECT_FLOAT_EQ(player.m_vBallDir.x, 0.6f);
    EXPECT_FLOAT_EQ(player.m_vBallDir.z, 0.8f);
    EXPECT_FLOAT_EQ(player.m_vBallDir.y, 0.0f);
    EXPECT_FLOAT_EQ(player.m_vGoalDir.x, 1.0f);
    EXPECT_FLOAT_EQ(player.m_fBallDist, 5.0f);
    EXPECT_FLOAT_EQ(player.m_fOpponentDist, 10.0f);
    EXPECT_FLOAT_EQ(player.m_fBallOpponentDist, std::sqrt(9.0f + 36.0f));
    // The 9 is the player's height of 3 squared, so this distance includes y and runs to a goal
    // point at height 0.
    EXPECT_FLOAT_EQ(player.m_fOwnGoalDist, std::sqrt(67.5f * 67.5f + 9.0f));
    // The ball direction (0.6, 0.8) times the opponent direction (0, 1) gives 0.8. With the goal
    // direction (1, 0) it gives 0.6, the alignment on the next line.
    EXPECT_FLOAT_EQ(player.m_fBallOpponentCos, 0.8f);
    EXPECT_FLOAT_EQ(player.m_fGoalAlignment, 0.6f);
    // Line from (0,0) through (3,4) reaches x = 67.5 at z = 90.
    EXPECT_TRUE(player.m_bShotLineValid);
    EXPECT_FLOAT_EQ(player.m_fShotLineZ, 90.0f);
    // Opponent ahead along (0.6, 0.8); its distance from that line is 10 * 0.6.
    EXPECT_EQ(player.m_fOpponentAhead, 1.0f);
    EXPECT_FLOAT_EQ(player.m_fOpponentLineOffset, 6.0f);
}

TEST_F(SituationTest, FeaturesOfAFreeBallClearTheShotFlagsButKeepTheOldValues)
{
    ProbePlayer player(0, 0);
    Observation held = MakeObservation(1, {0, 3, 0}, {3, 3, 4}, {0, 3, 10});
    player.UpdateFeatures(&held);
    Observation loose = held;
    loose.m_cPossession = 0;
    player.UpdateFeatures(&loose);
    // With the flags cleared, the line's z and the opponent's offset below are leftovers from the
    // last held ball. Code that reads them has to test the flags first.
    EXPECT_FALSE(player.m_bShotLineValid);
    EXPECT_EQ(player.m_fOpponentAhead, 0.0f);
    EXPECT_FLOAT_EQ(player.m_fShotLineZ, 90.0f);
    EXPECT_FLOAT_EQ(player.m_fOpponentLineOffset, 6.0f);
}

TEST_F(SituationTest, NewAgentStartsCleared)
{
    // Both arguments are nonzero, so stored arguments stand apart from fields cleared to zero.
    ProbePlayer player(1, 1);
    EXPECT_EQ(player.m_iPlayerIndex, 1);
    EXPECT_EQ(player.m_iUseNets, 1);
    EXPECT_EQ(player.m_iReward, 0);
    EXPECT_EQ(player.m_llTotalReward, 0);
    EXPECT_EQ(player.m_eSituation, SIT_FREE_BALL);
    EXPECT_FALSE(player.m_bBackingOff);
    EXPECT_FALSE(player.m_bShotLineValid);
    EXPECT_EQ(player.m_fBallDist, 0.0f);
}
}  // namespace
