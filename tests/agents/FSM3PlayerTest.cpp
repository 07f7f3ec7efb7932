// The study's state machine, with the generator scripted to the draws each case needs.
#include <gtest/gtest.h>

#include <string>

#include "agents/FSM3Player.h"
#include "physics/DebugLines.h"
#include "tests/agents/AgentTestSupport.h"

using agenttest::MakeObservation;
using agenttest::ScriptNextDraw;
using agenttest::StateAfterDraws;
using agenttest::StateForDraws;

namespace
{
struct Answer
{
    float x = 99.0f;
    float z = 99.0f;
    unsigned char kick = 7;
};

class FSM3PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFieldConstants(3.0f, 135.0f, 90.0f);
        g_DebugLines.Clear();
    }

    // One match step for the agent: classify, then act.
    static Answer Step(FSM3Player& player, Observation obs)
    {
        Answer a;
        player.ClassifySituation(&obs, 0);
        player.Act(&obs, 0, &a.x, &a.z, &a.kick);
        return a;
    }

    // Brings the agent to the call that decides.
    static Answer Decide(FSM3Player& player, const Observation& obs)
    {
        player.m_iStepCounter = FSM3Player::DECISION_INTERVAL - 1;
        return Step(player, obs);
    }

    // Free ball nearer self than the opponent; own ball with a blocked shot (opponent
    // ahead, 3 from the line, beyond 6 R); own ball with an open shot.
    static Observation FreeBall() { return MakeObservation(0, {0, 3, 0}, {5, 3, 0}, {-30, 3, 0}); }
    static Observation OwnBallBlocked(float oppZ = 3.0f)
    {
        return MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {30, 3, oppZ});
    }
    static Observation OwnBallOpen() { return MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-30, 3, 0}); }
};

TEST_F(FSM3PlayerTest, InterceptsUntilItsSixteenthCallAndDecidesEverySixteenth)
{
    FSM3Player player(0, 0);
    const Observation obs = FreeBall();
    Answer expected;
    Player::PerformActionByHand(Intercept, &obs, &expected.x, &expected.z, &expected.kick);

    const unsigned int start = 12345u;
    CrtSetRandState(start);
    for (int call = 1; call <= 15; ++call)
    {
        Answer a = Step(player, obs);
        ASSERT_EQ(player.m_iAction, Intercept) << call;
        ASSERT_EQ(a.x, expected.x);
        ASSERT_EQ(a.z, expected.z);
        ASSERT_EQ(player.m_iStepCounter, call);
        ASSERT_EQ(CrtGetRandState(), start) << "no draw between decisions, call " << call;
    }
    Step(player, obs);
    EXPECT_EQ(player.m_iStepCounter, 0);
    // Tactic 0 forces the redraw: one draw, the chance test is skipped.
    EXPECT_EQ(CrtGetRandState(), StateAfterDraws(start, 1));
    EXPECT_NE(player.m_iTactic, 0);

    const unsigned int afterFirst = CrtGetRandState();
    CrtSetRandState(afterFirst);
    const int chance = CrtRand();
    CrtSetRandState(afterFirst);
    for (int call = 17; call <= 31; ++call)
    {
        Step(player, obs);
        ASSERT_EQ(CrtGetRandState(), afterFirst) << call;
    }
    Step(player, obs);
    EXPECT_EQ(player.m_iStepCounter, 0);
    // Same case and a tactic: the chance is drawn, and a second draw only when it hit.
    EXPECT_EQ(CrtGetRandState(), StateAfterDraws(afterFirst, chance / 32767.0 < 0.03 ? 2 : 1));
}

TEST_F(FSM3PlayerTest, OpenShotKicksAtTheNextDecisionWhateverTheTactic)
{
    for (int tactic = 0; tactic <= 2; ++tactic)
    {
        FSM3Player player(0, 0);
        player.m_iTactic = tactic;
        player.m_iLastPossession = 2;
        CrtSetRandState(777u);
        Answer a = Decide(player, OwnBallOpen());
        EXPECT_EQ(player.m_eSituation, SIT_SHOT_OPEN);
        EXPECT_EQ(player.m_iAction, Kick) << tactic;
        EXPECT_EQ(a.kick, 1);
        EXPECT_EQ(a.x, 0.0f);
        EXPECT_EQ(player.m_iTactic, tactic);
        EXPECT_EQ(player.m_iLastPossession, 1);
        EXPECT_EQ(CrtGetRandState(), 777u) << "a kick draws nothing";
    }
}

TEST_F(FSM3PlayerTest, CloseOpponentGivesKeepBallSafeUnlessTheShotIsOpen)
{
    const struct
    {
        const char* name;
        Vec3 opp;
        int action;
    } cases[] = {
        // 11.2 from self, ahead and 5 from the line: blocked.
        {"BlockedAndClose", {10, 3, 5}, KeepBallSafe},
        // Behind self: open.
        {"OpenAndClose", {-10, 3, 0}, Kick},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FSM3Player player(0, 0);
        player.m_iTactic = 2;
        CrtSetRandState(99u);
        Decide(player, MakeObservation(1, {0, 3, 0}, {2, 3, 0}, c.opp));
        EXPECT_EQ(player.m_iAction, c.action);
        EXPECT_EQ(player.m_iLastPossession, 4);
        EXPECT_EQ(player.m_iTactic, 2) << "the close case leaves the tactic alone";
        EXPECT_EQ(CrtGetRandState(), 99u);
    }

    // Exactly 6 R away is not close.
    FSM3Player player(0, 0);
    Decide(player, MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {18, 3, 0}));
    EXPECT_EQ(player.m_iLastPossession, 1);
    EXPECT_NE(player.m_iAction, KeepBallSafe);
}

TEST_F(FSM3PlayerTest, FreshOwnBallTacticTwoAimsAwayFromTheOpponent)
{
    const struct
    {
        float oppZ;
        int action;
    } cases[] = {
        {3.0f, AimZNeg}, {-3.0f, AimZPos}, {7.0f, AimCenter}, {-7.0f, AimCenter}, {5.0f, AimZNeg},
        // Exactly on the centre line: the previous action stays.
        {0.0f, Retreat},
    };
    for (const auto& c : cases)
    {
        FSM3Player player(0, 0);
        player.m_iLastAction = Retreat;
        // Tactic 0 forces the redraw without the chance draw; u <= 0.5 gives tactic 2.
        ScriptNextDraw(16383);
        unsigned int before = CrtGetRandState();
        Answer a = Decide(player, OwnBallBlocked(c.oppZ));
        EXPECT_EQ(player.m_eSituation, SIT_SHOT_BLOCKED) << c.oppZ;
        EXPECT_EQ(player.m_iTactic, 2);
        EXPECT_EQ(player.m_iAction, c.action) << c.oppZ;
        EXPECT_EQ(player.m_iLastAction, c.action);
        EXPECT_EQ(CrtGetRandState(), StateAfterDraws(before, 1));
        EXPECT_EQ(a.kick, 0);
    }
}

TEST_F(FSM3PlayerTest, OwnBallTacticDecidesBetweenAdvanceKeepingAndAiming)
{
    const struct
    {
        const char* name;
        int tactic;
        int lastPossession;
        float selfX;
        std::vector<std::function<bool(int)>> draws;
        int action;
        int tacticAfter;
    } cases[] = {
        {"FreshTacticOneAdvances", 0, 1, 0.0f, {[](int r) { return r == 16384; }}, Advance, 1},
        {"ChangedCaseRedrawsWithoutTheChance", 1, 0, 0.0f, {[](int r) { return r == 100; }}, AimZNeg, 2},
        // Old tactic 2, no redraw (u >= 0.12), more than 10 inside the own half.
        {"DeepInOwnHalfAdvances", 2, 1, -10.5f, {[](int r) { return r == 3933; }}, Advance, 2},
        // At -10 exactly it is not; u <= 0.95 keeps the previous action.
        {"OldTacticKeepsThePreviousAction", 2, 1, -10.0f,
         {[](int r) { return r >= 3933; }, [](int r) { return r == 31128; }}, AimZPos, 2},
        {"OldTacticSometimesAimsAgain", 2, 1, -10.0f,
         {[](int r) { return r >= 3933; }, [](int r) { return r == 31129; }}, AimZNeg, 2},
        // The chance hits (u < 0.12): a fresh tactic 2 aims at once.
        {"ChanceRedrawIsFresh", 2, 1, 0.0f, {[](int r) { return r == 3932; }, [](int r) { return r <= 16383; }},
         AimZNeg, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FSM3Player player(0, 0);
        player.m_iTactic = c.tactic;
        player.m_iLastPossession = c.lastPossession;
        player.m_iLastAction = AimZPos;
        unsigned int state = StateForDraws(c.draws);
        CrtSetRandState(state);
        Observation obs = MakeObservation(1, {c.selfX, 3, 0}, {c.selfX + 2, 3, 0}, {c.selfX + 30, 3, 3});
        Decide(player, obs);
        EXPECT_EQ(player.m_iAction, c.action);
        EXPECT_EQ(player.m_iTactic, c.tacticAfter);
        EXPECT_EQ(CrtGetRandState(), StateAfterDraws(state, static_cast<int>(c.draws.size())));
    }
}

TEST_F(FSM3PlayerTest, FreeBallTacticsLeanByWhoIsNearerTheBall)
{
    const struct
    {
        const char* name;
        Observation obs;
        int draw;
        int action;
    } cases[] = {
        // Ball nearer self: tactic 1 when u < 0.8.
        {"NearerIntercepts", FreeBall(), 26213, Intercept},
        {"NearerSometimesRetreats", FreeBall(), 26214, Retreat},
        // Ball nearer the opponent: tactic 2 when u < 0.5.
        {"FartherRetreats", MakeObservation(0, {0, 3, 0}, {-25, 3, 0}, {-30, 3, 0}), 16383, Retreat},
        {"FartherSometimesIntercepts", MakeObservation(0, {0, 3, 0}, {-25, 3, 0}, {-30, 3, 0}), 16384, Intercept},
        // Holding position inside the own goal zone defends, on either side.
        {"DefendsInZoneZero", MakeObservation(0, {-60, 3, 0}, {20, 3, 0}, {25, 3, 0}), 0, Defend},
        {"DefendsInZoneNineForSideTwo", MakeObservation(0, {60, 3, 0}, {-20, 3, 0}, {-25, 3, 0}, -67.5f), 0,
         Defend},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FSM3Player player(c.obs.m_fGoalX < 0.0f ? 1 : 0, 0);
        ScriptNextDraw(c.draw);
        Decide(player, c.obs);
        EXPECT_EQ(player.m_iAction, c.action);
    }
}

TEST_F(FSM3PlayerTest, OpponentBallTacticsLeanByTheOpponentsDistance)
{
    const Observation nearSelf = MakeObservation(2, {0, 3, 0}, {12, 3, 0}, {10, 3, 0});
    const Observation nearGoal = MakeObservation(2, {-60, 3, 0}, {42, 3, 0}, {40, 3, 0});
    const struct
    {
        const char* name;
        Observation obs;
        int draw;
        int action;
    } cases[] = {
        {"NearSelfSteals", nearSelf, 24575, Steal},
        {"NearSelfSometimesRetreats", nearSelf, 24576, Retreat},
        {"FarDefendsTheGoal", nearGoal, 24575, Defend},
        {"FarSometimesSteals", nearGoal, 24576, Steal},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FSM3Player player(0, 0);
        ScriptNextDraw(c.draw);
        Decide(player, c.obs);
        EXPECT_EQ(player.m_iAction, c.action);
        EXPECT_EQ(player.m_iLastPossession, 2);
    }
}

TEST_F(FSM3PlayerTest, RedrawChanceIsDrawnOnlyWhenTheCaseHeld)
{
    // A lost ball (last possession 1, now free) redraws: one draw, no chance draw.
    {
        FSM3Player player(0, 0);
        player.m_iTactic = 1;
        player.m_iLastPossession = 1;
        ScriptNextDraw(30000);
        unsigned int before = CrtGetRandState();
        Decide(player, FreeBall());
        EXPECT_EQ(CrtGetRandState(), StateAfterDraws(before, 1));
        EXPECT_EQ(player.m_iTactic, 2) << "u = 0.92 with the ball nearer gives tactic 2";
    }
    // The same case: the chance misses and the tactic stays.
    {
        FSM3Player player(0, 0);
        player.m_iTactic = 1;
        player.m_iLastPossession = 0;
        ScriptNextDraw(984);
        unsigned int before = CrtGetRandState();
        Decide(player, FreeBall());
        EXPECT_EQ(CrtGetRandState(), StateAfterDraws(before, 1));
        EXPECT_EQ(player.m_iTactic, 1);
        EXPECT_EQ(player.m_iAction, Intercept);
    }
    // The chance hits: a second draw picks the tactic.
    {
        FSM3Player player(0, 0);
        player.m_iTactic = 1;
        player.m_iLastPossession = 0;
        unsigned int state = StateForDraws({[](int r) { return r <= 983; }, [](int r) { return r >= 26214; }});
        CrtSetRandState(state);
        Decide(player, FreeBall());
        EXPECT_EQ(CrtGetRandState(), StateAfterDraws(state, 2));
        EXPECT_EQ(player.m_iTactic, 2);
        EXPECT_EQ(player.m_iAction, Retreat);
    }
}

TEST_F(FSM3PlayerTest, RepeatsItsActionBetweenDecisionsWithTheBackOffPerCall)
{
    FSM3Player player(0, 0);
    player.m_iAction = AimCenter;
    for (int call = 1; call <= 15; ++call)
    {
        // 10 from the attacked goal line: the aim guard backs off on every call.
        Answer a = Step(player, MakeObservation(1, {57.5f, 3, 0}, {59.5f, 3, 0}, {-30, 3, 0}));
        ASSERT_EQ(a.x, -1.0f) << call;
        ASSERT_EQ(a.z, 0.0f);
        ASSERT_TRUE(player.m_bBackingOff);
    }
    EXPECT_EQ(player.m_iAction, AimCenter);
}

TEST_F(FSM3PlayerTest, WritesItsChoiceOnTheSeventhDebugLine)
{
    FSM3Player player(0, 0);
    Decide(player, OwnBallOpen());
    EXPECT_EQ(std::string(g_DebugLines.Text(6)), "FSM3 Action 6 - Kick");

    agenttest::IgnoringAsserts ignore;
    FSM3Player withNets(0, 1);
    Decide(withNets, MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {10, 3, 5}));
    EXPECT_EQ(std::string(g_DebugLines.Text(6)), "FSM3n Action 4 - KeepBallSafe");
}
}  // namespace
