// The eleven actions' hand-coded steering, the aim guard and the shared geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "agents/Player.h"
#include "tests/agents/AgentTestSupport.h"

using agenttest::MakeObservation;

namespace
{
// Checks the stick and kick values that Player gives for its actions against results worked out by
// hand. The static PerformActionByHand shows an action's bare steering, while PerformAction on a
// ProbePlayer adds the aim guard and the choice between hand steering and the networks.
// ProbePlayer takes a side (0 attacks +x, 1 attacks -x) and a flag that is 1 for the networks. The
// guard remembers its state in m_bBackingOff, so the order of calls on one player matters. The
// last tests cover the geometry and random helpers.
class ProbePlayer : public Player
{
public:
    using Player::Player;
    void Act(Observation*, int, float*, float*, unsigned char*) override {}
};

class ActionTest : public ::testing::Test
{
protected:
    // The expected numbers below rest on these constants: R = 3, and a length of 135 that puts the
    // goal lines at x = -67.5 and x = 67.5, matching the default goalX of MakeObservation.
    void SetUp() override { SetFieldConstants(3.0f, 135.0f, 90.0f); }

    struct Answer
    {
        float x;
        float z;
        unsigned char kick;
    };

    static Answer ByHand(int action, const Observation& obs)
    {
        // 99 and 7 are values no expectation below asks for, so an output the action leaves
        // unwritten shows up as a mismatch.
        Answer a{99.0f, 99.0f, 7};
        Player::PerformActionByHand(action, &obs, &a.x, &a.z, &a.kick);
        return a;
    }

    // The observation comes in by value, so nothing done through the pointer reaches the caller's
    // copy, which some tests use again for comparison.
    static Answer Perform(Player& player, int action, Observation obs)
    {
        Answer a{99.0f, 99.0f, 7};
        player.PerformAction(action, &obs, &a.x, &a.z, &a.kick);
        return a;
    }
};

TEST_F(ActionTest, SteerTowardsDampsSidewaysDrift)
{
    const struct
    {
        const char* name;
        Vec3 vel;
        float tx, tz;
        float ex, ez;
    } cases[] = {
        // d = (1,0), h = (0,1) from a speed above 1: c = 1.
        {"RightAnglesFast", {0, 0, 2}, 5, 0, 0.5f, -0.5f},
        {"StraightAheadFast", {3, 0, 0}, 5, 0, 1.0f, 0.0f},
        {"StandingStill", {0, 0, 0}, 5, 0, 1.0f, 0.0f},
        // At speed exactly 1 there is no cancelling of the drift.
        {"RightAnglesAtSpeedOne", {0, 0, 1}, 5, 0, 0.5f, 0.0f},
        // Within 1 of the target the direction is not scaled up.
        {"NearTarget", {0, 0, 0}, 0.5f, 0, 0.5f, 0.0f},
        {"DiagonalTarget", {0, 0, 0}, 3, 4, 0.6f, 0.8f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Observation obs = MakeObservation(0, {0, 3, 0}, {0, 0, 0}, {0, 0, 0}, 67.5f, c.vel);
        float x = 99.0f, z = 99.0f;
        Player::SteerTowards(&obs, c.tx, c.tz, &x, &z);
        EXPECT_FLOAT_EQ(x, c.ex);
        EXPECT_FLOAT_EQ(z, c.ez);
    }
}

TEST_F(ActionTest, AimSteeringGivesNoPushWhenAlreadyRunningAtTheAimPoint)
{
    // Side 0 without networks. Self is far from the attacked line in both calls (67.5, then 30
    // away), so the back-off stays out of the way and the plain aim steering is seen.
    ProbePlayer player(0, 0);
    // Running straight at (67.5, 0) faster than 1.
    Answer a = Perform(player, AimCenter, MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-20, 3, 0}, 67.5f, {5, 0, 0}));
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(a.z, 0.0f);
    EXPECT_EQ(a.kick, 0);
    // Standing: half the unit direction to the aim point.
    Answer b = Perform(player, AimZPos, MakeObservation(1, {37.5f, 3, 46}, {38, 3, 46}, {-20, 3, 0}));
    // Unit direction to (67.5, 6) is (30, -40) / 50.
    EXPECT_FLOAT_EQ(b.x, 0.3f);
    EXPECT_FLOAT_EQ(b.z, -0.4f);
    EXPECT_FALSE(player.m_bBackingOff);
}

// The back-off has hysteresis: 16 from the line doesn't start it, 14.9 does, and once started it
// lasts until the distance is beyond 20.
TEST_F(ActionTest, AimBacksOffNearTheGoalLineUntilBeyondTwenty)
{
    ProbePlayer player(0, 0);
    auto at = [](float distance) { return MakeObservation(1, {67.5f - distance, 3, 0}, {0, 3, 0}, {-20, 3, 0}); };

    Answer a = Perform(player, AimCenter, at(16.0f));
    EXPECT_GT(a.x, 0.0f) << "16 from the line steers normally";
    EXPECT_FALSE(player.m_bBackingOff);

    // The steps run in this order on one player. 17 and 19 back off only because 14.9 set the flag
    // before them. At 20.5 the flag is cleared, yet that same call still answers -1; normal
    // steering returns with the next call.
    const struct
    {
        float distance;
        bool stillBacking;
    } steps[] = {{14.9f, true}, {17.0f, true}, {19.0f, true}, {20.0f, true}, {20.5f, false}};
    for (const auto& s : steps)
    {
        // AimZNeg continues what AimCenter began, as the flag belongs to the player and is shared
        // by the aim actions.
        Answer b = Perform(player, AimZNeg, at(s.distance));
        EXPECT_EQ(b.x, -1.0f) << s.distance;
        EXPECT_EQ(b.z, 0.0f);
        EXPECT_EQ(b.kick, 0);
        EXPECT_EQ(player.m_bBackingOff, s.stillBacking) << s.distance;
    }
    Answer c = Perform(player, AimCenter, at(19.0f));
    EXPECT_GT(c.x, 0.0f) << "cleared flag: 19 steers normally again";

    // Other actions neither read nor clear the flag.
    player.m_bBackingOff = true;
    // 10 from the line is well inside the range where an aim action would back off, so an answer
    // equal to the bare Intercept shows that the guard was not consulted.
    Observation near = at(10.0f);
    Answer d = Perform(player, Intercept, near);
    EXPECT_EQ(d.x, ByHand(Intercept, near).x);
    EXPECT_TRUE(player.m_bBackingOff);
}

TEST_F(ActionTest, AimBacksOffTowardsPlusXWhenAttackingMinusX)
{
    // Self at -60 is 7.5 from the attacked line at -67.5. Backing off means away from that line,
    // so the sign of the stick is the reverse of side 0.
    ProbePlayer player(1, 0);
    Answer a = Perform(player, AimCenter, MakeObservation(1, {-60, 3, 0}, {-62, 3, 0}, {20, 3, 0}, -67.5f));
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_TRUE(player.m_bBackingOff);
}

// A velocity with any part pointing away from the attacked goal gets full stick towards it. The
// sign tested depends on the side: -0.1 counts as away for side 0, +0.1 for side 1.
TEST_F(ActionTest, AimTurnsARunAwayFromGoalBeforeAnySteering)
{
    // With the networks selected: the turn comes before them.
    ProbePlayer player(0, 1);
    Answer a = Perform(player, AimZPos, MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-20, 3, 0}, 67.5f, {-0.1f, 0, 0}));
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_EQ(a.kick, 0);

    ProbePlayer side2(1, 1);
    Answer b = Perform(side2, AimZNeg, MakeObservation(1, {0, 3, 0}, {-2, 3, 0}, {20, 3, 0}, -67.5f, {0.1f, 0, 0}));
    EXPECT_EQ(b.x, -1.0f);

    ProbePlayer byHand(0, 0);
    // A speed of 3 purely along z is not a run away from goal. The two checks below tell steering
    // from the turn: the answer must be positive but not the turn's exact 1.
    Answer c = Perform(byHand, AimCenter, MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-20, 3, 0}, 67.5f, {0, 0, 3}));
    EXPECT_NE(c.x, 1.0f) << "v.x exactly 0 steers normally";
    EXPECT_GT(c.x, 0.0f);
}

TEST_F(ActionTest, AgentsWithNetworksCarryOutActionsThroughThem)
{
    // Works against the network controllers and against a stand-in that fails its check.
    agenttest::IgnoringAsserts ignore;
    for (int side = 0; side <= 1; ++side)
    {
        const float goalX = side == 0 ? 67.5f : -67.5f;
        for (int action : {static_cast<int>(Intercept), static_cast<int>(Retreat), static_cast<int>(AimZPos)})
        {
            ProbePlayer player(side, 1);
            // Self stands still in midfield, so for AimZPos neither the turn nor the back-off
            // applies and the call gets as far as the network.
            const Observation obs = MakeObservation(1, {0, 3, 4}, {2, 3, 5}, {-20, 3, 3}, goalX);
            Answer a = Perform(player, action, obs);
            // The direct call gets its own copy, so both routes start from the same observation.
            // The side must be passed along here, whereas PerformAction takes it from the player.
            Observation copy = obs;
            Answer expected{99.0f, 99.0f, 7};
            Player::PerformActionByNet(action, side, &copy, &expected.x, &expected.z, &expected.kick);
            EXPECT_EQ(a.x, expected.x) << side << " " << action;
            EXPECT_EQ(a.z, expected.z);
            EXPECT_EQ(a.kick, expected.kick);
        }
    }
}

// The answers are plain differences, target minus self, neither normalised nor limited to 1. For
// goalX 67.5 the retreat point is -67.5 + 4.5 = -63, so x is -63 - 10 = -73 and z is 0 - 5 = -5.
TEST_F(ActionTest, RetreatAndAdvanceRunToTheirPointsOnEitherSide)
{
    const struct
    {
        int action;
        float goalX;
        float ex, ez;
    } cases[] = {
        // Retreat point 1.5 R = 4.5 in front of the own line; advance point 10 R = 30 before the attacked one.
        {Retreat, 67.5f, -63.0f - 10.0f, -5.0f},
        {Retreat, -67.5f, 63.0f - 10.0f, -5.0f},
        {Advance, 67.5f, 37.5f - 10.0f, -5.0f},
        {Advance, -67.5f, -37.5f - 10.0f, -5.0f},
    };
    for (const auto& c : cases)
    {
        Answer a = ByHand(c.action, MakeObservation(0, {10, 3, 5}, {0, 3, 0}, {-20, 3, 0}, c.goalX));
        EXPECT_FLOAT_EQ(a.x, c.ex) << c.action << " " << c.goalX;
        EXPECT_FLOAT_EQ(a.z, c.ez);
        EXPECT_EQ(a.kick, 0);
    }
}

TEST_F(ActionTest, DefendMovesAlongZOntoTheLineFromOpponentThroughBall)
{
    // Line from (10, 0) through (20, 10) is at z = 20 at x = 30.
    Answer a = ByHand(Defend, MakeObservation(2, {30, 3, 5}, {20, 3, 10}, {10, 3, 0}));
    EXPECT_EQ(a.x, 0.0f);
    // The line's z of 20 less self's z of 5; x stays 0 because the defender only shifts sideways.
    EXPECT_FLOAT_EQ(a.z, 15.0f);
    // Opponent and ball level in x: to z = 0.
    Answer b = ByHand(Defend, MakeObservation(2, {30, 3, 5}, {10, 3, 10}, {10, 3, 0}));
    EXPECT_FLOAT_EQ(b.z, -5.0f);
}

// The target is 9 to the side of the opponent, at z = 9 or z = -9 according to the ball's side.
// Passing that point to SteerTowards for the expected value pins down the target and leaves the
// damping to its own test.
TEST_F(ActionTest, StealGoesBesideTheOpponentOnTheBallsSide)
{
    // Ball farther than the opponent at (10, 0): p = (0, -1); the ball lies on the -p side.
    Observation obs = MakeObservation(2, {0, 3, 0}, {20, 3, 5}, {10, 3, 0});
    Answer a = ByHand(Steal, obs);
    float x = 0, z = 0;
    Player::SteerTowards(&obs, 10.0f, 9.0f, &x, &z);
    EXPECT_FLOAT_EQ(a.x, x);
    EXPECT_FLOAT_EQ(a.z, z);

    Observation other = MakeObservation(2, {0, 3, 0}, {20, 3, -5}, {10, 3, 0});
    Answer b = ByHand(Steal, other);
    Player::SteerTowards(&other, 10.0f, -9.0f, &x, &z);
    EXPECT_FLOAT_EQ(b.x, x);
    EXPECT_FLOAT_EQ(b.z, z);
}

TEST_F(ActionTest, StealSteersToTheBallWhenNotFartherThanTheOpponent)
{
    // The first ball is exactly 10 away, level with the opponent, and the second about 7.07. The
    // tie must go to the ball as well.
    const Vec3 balls[] = {{0, 3, 10}, {5, 3, 5}};
    for (const Vec3& ball : balls)
    {
        // Same horizontal distance as the opponent at (10, 0), or nearer.
        Observation obs = MakeObservation(2, {0, 3, 0}, ball, {10, 3, 0});
        Answer steal = ByHand(Steal, obs);
        Answer intercept = ByHand(Intercept, obs);
        EXPECT_EQ(steal.x, intercept.x);
        EXPECT_EQ(steal.z, intercept.z);
    }
}

TEST_F(ActionTest, StealStackedOnTheOpponentSteersToTheBall)
{
    // One player on top of the other: no direction to the opponent exists.
    Observation obs = MakeObservation(2, {4, 3, 4}, {20, 3, 10}, {4, 9, 4});
    Answer steal = ByHand(Steal, obs);
    Answer intercept = ByHand(Intercept, obs);
    EXPECT_TRUE(std::isfinite(steal.x));
    EXPECT_TRUE(std::isfinite(steal.z));
    EXPECT_EQ(steal.x, intercept.x);
    EXPECT_EQ(steal.z, intercept.z);
}

TEST_F(ActionTest, NoActionLetsANonFiniteStickValueOut)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        Observation obs;
    } cases[] = {
        // Opponent and ball a denormal apart in x, far from self: the crossing overflows.
        {"CrossingOverflow", MakeObservation(2, {3e38f, 3, 0}, {1e-45f, 3, 1}, {0, 3, 0})},
        {"InfiniteBall", MakeObservation(0, {0, 3, 0}, {inf, 3, 0}, {10, 3, 0})},
        {"NaNOpponent", MakeObservation(2, {0, 3, 0}, {20, 3, 0}, {nan, 3, nan})},
        {"NaNVelocity", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-20, 3, 0}, 67.5f, {nan, 0, nan})},
    };
    for (const auto& c : cases)
    {
        for (int action = 0; action < ACTION_COUNT; ++action)
        {
            // A new player for each action keeps a back-off begun by one aim action from hiding
            // the steering of the next.
            ProbePlayer player(0, 0);
            Answer a = Perform(player, action, c.obs);
            EXPECT_TRUE(std::isfinite(a.x)) << c.name << " action " << action;
            EXPECT_TRUE(std::isfinite(a.z)) << c.name << " action " << action;
        }
    }
}

TEST_F(ActionTest, KickKicksWithoutMovingAndDoNothingClearsEverything)
{
    Observation obs = MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-20, 3, 0});
    Answer kick = ByHand(Kick, obs);
    EXPECT_EQ(kick.x, 0.0f);
    EXPECT_EQ(kick.z, 0.0f);
    EXPECT_EQ(kick.kick, 1);
    // 11 and -1 lie just outside the valid action numbers and must act like DoNothing, with all
    // three outputs written.
    for (int action : {static_cast<int>(DoNothing), 11, -1})
    {
        Answer a = ByHand(action, obs);
        EXPECT_EQ(a.x, 0.0f) << action;
        EXPECT_EQ(a.z, 0.0f) << action;
        EXPECT_EQ(a.kick, 0) << action;
    }
}

TEST_F(ActionTest, KeepBallSafeRunsStraightAwayFromTheOpponent)
{
    // Self minus opponent is (5 - 8, 2 + 2) = (-3, 4), not normalised; the ball has no part in it.
    Answer a = ByHand(KeepBallSafe, MakeObservation(1, {5, 3, 2}, {7, 3, 2}, {8, 3, -2}));
    EXPECT_FLOAT_EQ(a.x, -3.0f);
    EXPECT_FLOAT_EQ(a.z, 4.0f);
}

TEST_F(ActionTest, FieldZonesNumberTheNestedBoxesFromMinusX)
{
    // Numbers on the +x half mirror those on the -x half as 9 minus the zone. A point on a box's
    // edge goes to the next box out: at x = -40, z = 29 gives 2 but z = 30 gives 3. x = 0 counts
    // with the minus side, and a point behind the goal line, such as x = -70, keeps the zone of
    // the goal.
    const struct
    {
        Vec3 p;
        int zone;
    } cases[] = {
        {{-60, 0, 5}, 0},   {{-60, 0, 40}, 4}, {{0, 0, 0}, 4},     {{0.1f, 0, 0}, 5},
        {{60, 0, 5}, 9},    {{-70, 0, 0}, 0},  {{60, 0, -5}, 9},   {{-56.25f, 0, 0}, 1},
        {{55, 0, 14}, 8},   {{-40, 0, 29}, 2}, {{40, 0, -35}, 6},  {{-40, 0, 30}, 3},
        {{22.5f, 0, 0}, 5}, {{-23, 0, 0}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Player::GetFieldZone(&c.p), c.zone) << c.p.x << ", " << c.p.z;
}

TEST_F(ActionTest, CrossingAtXMeetsTheLineOrReportsLevelAsFarAhead)
{
    // One step from (1, 0) to (5, 2) reaches x = 5 and two reach x = 9, which agrees with r.x = 2
    // and z = 2 * 2 = 4. The requested x comes back in y.
    Vec3 r = Player::CrossingAtX({5, 0, 2}, {1, 0, 0}, 9);
    EXPECT_FLOAT_EQ(r.x, 2.0f);
    EXPECT_FLOAT_EQ(r.y, 9.0f);
    EXPECT_FLOAT_EQ(r.z, 4.0f);
    // Both points have x = 3, so the line never reaches 67.5 and the division would be by zero; a
    // large 10000 and z = 0 stand for that.
    Vec3 level = Player::CrossingAtX({3, 0, 7}, {3, 0, -2}, 67.5f);
    EXPECT_EQ(level.x, 10000.0f);
    EXPECT_EQ(level.y, 67.5f);
    EXPECT_EQ(level.z, 0.0f);
}

TEST_F(ActionTest, RandomBetweenScalesOneDraw)
{
    const int draws[] = {0, 16384, 32767};
    for (int r : draws)
    {
        agenttest::ScriptNextDraw(r);
        // Read after scripting, since ScriptNextDraw replaces the state. Draws 0 and 32767 give
        // the limits -2 and 6 themselves, so both ends are included.
        unsigned int before = CrtGetRandState();
        EXPECT_DOUBLE_EQ(Player::RandomBetween(-2.0, 6.0), -2.0 + r * 8.0 / 32767);
        EXPECT_EQ(CrtGetRandState(), agenttest::StateAfterDraws(before, 1));
    }
}
}  // namespace
