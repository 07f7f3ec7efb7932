// The training set-ups behind the training-mode switch: the hold timer, the random
// placement, the learning log, every drill's set-up, the mended resets and ball
// hand-overs, and the statistics branch with side 1 not a learning agent.
#include "match/MatchTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>

#include <unistd.h>

#include "agents/DefendRetreatPlayer.h"
#include "agents/FSM3Player.h"
#include "agents/LineUpPlayer.h"
#include "agents/QPlayer.h"
#include "agents/RandomPlayer.h"
#include "ScopedTempDir.h"
#include "match/GameLaunchRecord.h"

using namespace matchtest;

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DrillTest : public MatchFixture
{
protected:
    void TearDown() override
    {
        MatchFixture::TearDown();
        g_TrainingMode = T_NONE;
        g_PlayerCategory[0] = CATEGORY_GREEN;
    }
    FootballMatch& StartDrill(int mode, int kind1 = FSM3)
    {
        g_TrainingMode = mode;
        g_AgentKind[0] = FSM3;
        g_AgentKind[1] = kind1;
        return StartFootball(m_strPrefix.c_str());
    }
    int Outcomes(const FootballMatch& match, int code) const
    {
        return match.m_Collector.m_iOutcomeCount[DataCollector::OutcomeSlot(code)];
    }
    bool BoardHas(const std::string& text) const
    {
        for (int i = 0; i < DebugLines::LINE_COUNT; ++i)
            if (text == g_DebugLines.Text(i))
                return true;
        return false;
    }
    trainingtest::ScopedTempDir m_Dir{"dravik_drill_test"};
    std::string m_strPrefix = m_Dir.Path() + "/";
};
} // namespace

TEST(HoldTimerTest, FiresAfterTheDurationOfConsecutiveTrueUpdates)
{
    HoldTimer timer{20, 0, false};
    for (int64_t step = 100; step < 120; ++step)
        EXPECT_FALSE(timer.Update(true, step)) << step;
    EXPECT_TRUE(timer.Update(true, 120));
    EXPECT_TRUE(timer.Update(true, 121));
    // One false update restarts the count.
    EXPECT_FALSE(timer.Update(false, 122));
    for (int64_t step = 123; step < 143; ++step)
        EXPECT_FALSE(timer.Update(true, step)) << step;
    EXPECT_TRUE(timer.Update(true, 143));
}

TEST(StepLogTest, AppendsGameMinutesTheTextAndALineEnd)
{
    trainingtest::ScopedTempDir dir("dravik_drill_test");
    StepLog log;
    log.m_szFileName = dir.Path() + "/QLearningLog.txt";
    log.Append(45678, "first");
    log.Append(600000, "second");
    EXPECT_EQ(ReadAll(log.m_szFileName), "7.6 first\n100 second\n");
    // A file that cannot be opened loses the line and nothing else happens.
    StepLog nowhere;
    nowhere.m_szFileName = "/nonexistent-dir/QLearningLog.txt";
    nowhere.Append(100, "lost");
    EXPECT_EQ(ReadAll(nowhere.m_szFileName), "");
}

// Set-up of each drill: the agents of the table, the ball's holder, the removed spheres
// and the mode's name on the board.
struct DrillSetUp
{
    int m_iMode;
    const char* m_szName;
    const std::type_info* m_pSide1;
    const std::type_info* m_pSide2;  // null: no agent
    int m_iHolder;                   // -1 nobody
};

TEST_F(DrillTest, EveryDrillStartsWithItsAgentsHolderAndName)
{
    const DrillSetUp cases[] = {
        {T_GETBALL, "T_GETBALL", &typeid(RandomPlayer), &typeid(FSM3Player), -1},
        {T_RETREAT, "T_RETREAT", &typeid(RandomPlayer), &typeid(RandomPlayer), -1},
        {T_DEFEND, "T_DEFEND", &typeid(DefendRetreatPlayer), &typeid(FSM3Player), 1},
        {T_LINEUP, "T_LINEUP", &typeid(LineUpPlayer), nullptr, 0},
        {T_ADVANCE, "T_ADVANCE", &typeid(RandomPlayer), &typeid(RandomPlayer), 0},
        {T_KEEPBALLSAFE, "T_KEEPBALLSAFE", &typeid(RandomPlayer), &typeid(RandomPlayer), 0},
        {T_STEAL, "T_STEAL", &typeid(RandomPlayer), &typeid(RandomPlayer), 1},
        {T_PREDICT, "T_PREDICT", &typeid(FSM3Player), &typeid(FSM3Player), -1},
    };
    for (const DrillSetUp& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        FootballMatch& match = StartDrill(c.m_iMode);
        ASSERT_NE(match.m_pAgents[0], nullptr);
        EXPECT_EQ(typeid(*match.m_pAgents[0]), *c.m_pSide1);
        if (c.m_iMode != T_PREDICT)
        {
            EXPECT_EQ(match.m_pAgents[0]->m_iUseNets, 1);
        }
        if (c.m_pSide2 == nullptr)
        {
            EXPECT_EQ(match.m_pAgents[1], nullptr);
        }
        else
        {
            ASSERT_NE(match.m_pAgents[1], nullptr);
            EXPECT_EQ(typeid(*match.m_pAgents[1]), *c.m_pSide2);
        }
        const SphereBody* holder = Sphere(match.m_iActiveBall).m_pHolder;
        EXPECT_EQ(holder, c.m_iHolder < 0 ? nullptr : &Sphere(c.m_iHolder));
        EXPECT_EQ(Sphere(1).m_bRemoved, c.m_iMode == T_LINEUP || c.m_iMode == T_PREDICT ? 1 : 0);
        EXPECT_EQ(Sphere(0).m_bFrozen, c.m_iMode == T_PREDICT ? 1 : 0);
        EXPECT_TRUE(BoardHas(c.m_szName));
        EXPECT_EQ(match.m_llStepLimit, 30000);
    }
}

TEST_F(DrillTest, RandomPlacementDrawsPositionThenVelocity)
{
    FootballMatch& match = StartDrill(T_ADVANCE);
    const struct
    {
        bool m_bGoalArea;
        int m_iR;
        float m_fX;  // where the first draw puts x: the band's ends
    } cases[] = {
        {false, 0, -64.5f},
        {false, 32767, 64.5f},
        // The narrow band at the +x end line inside zone 0's width, 64.875 down to 64.5.
        {true, 0, 64.875f},
        {true, 32767, 64.5f},
    };
    // Replay the generator to know the four draws (x, z, then the velocity), then place.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_bGoalArea ? "goal area" : "pitch");
        CrtSetRandState(StateBeforeDraw(c.m_iR));
        const unsigned int before = CrtGetRandState();
        const int r0 = CrtRand(), r1 = CrtRand(), r2 = CrtRand(), r3 = CrtRand();
        CrtSetRandState(before);
        const float y = Sphere(0).m_vPos.y;
        match.PlacePlayerRandomly(0, c.m_bGoalArea);
        EXPECT_EQ(CrtGetRandState(), StateAfterDraws(before, 4));
        const float lo = c.m_bGoalArea ? 64.875f : -64.5f;
        const float hi = 64.5f;
        const float zLo = c.m_bGoalArea ? -6.5744686f : -42.0f;
        const float zHi = -zLo;
        EXPECT_FLOAT_EQ(Sphere(0).m_vPos.x, lo + (float)r0 * (hi - lo) * (1.0f / 32767.0f));
        EXPECT_FLOAT_EQ(Sphere(0).m_vPos.z, zLo + (float)r1 * (zHi - zLo) * (1.0f / 32767.0f));
        EXPECT_FLOAT_EQ(Sphere(0).m_vVel.x, (float)r2 * (40.0f / 32767.0f) - 20.0f);
        EXPECT_FLOAT_EQ(Sphere(0).m_vVel.z, (float)r3 * (40.0f / 32767.0f) - 20.0f);
        EXPECT_EQ(Sphere(0).m_vPos.y, y);
        // The first draw is the case's own: the x bound itself.
        EXPECT_FLOAT_EQ(Sphere(0).m_vPos.x, c.m_fX);
    }
}

TEST_F(DrillTest, PlacementRefusesASlotThatIsNoPlayer)
{
    FootballMatch& match = StartDrill(T_KEEPBALLSAFE);
    const Vec3 ball = Sphere(3).m_vPos;
    const unsigned int state = CrtGetRandState();
    IgnoringAsserts ignore;
    match.PlacePlayerRandomly(3, false);
    EXPECT_EQ(IgnoringAsserts::Count(), 1);
    EXPECT_EQ(Sphere(3).m_vPos.x, ball.x);
    EXPECT_EQ(Sphere(3).m_vPos.z, ball.z);
    EXPECT_EQ(CrtGetRandState(), state);
}

// The keep-ball-safe reset places the two players only; before the mend it also threw
// the first two balls about.
TEST_F(DrillTest, KeepBallSafeLossResetsOnlyThePlayers)
{
    FootballMatch& match = StartDrill(T_KEEPBALLSAFE);
    const Vec3 spare = Sphere(match.m_iActiveBall + 1).m_vPos;
    const Vec3 spareVel = Sphere(match.m_iActiveBall + 1).m_vVel;
    Sphere(match.m_iActiveBall).m_pHolder = &Sphere(1);
    match.Advance(0.01f);
    EXPECT_EQ(Outcomes(match, 6), 1);
    EXPECT_EQ(Sphere(match.m_iActiveBall + 1).m_vPos.x, spare.x);
    EXPECT_EQ(Sphere(match.m_iActiveBall + 1).m_vPos.z, spare.z);
    EXPECT_EQ(Sphere(match.m_iActiveBall + 1).m_vVel.x, spareVel.x);
}

// A won ball leaves play without its holder, so the dribble no longer carries it; its
// outcome is recorded first.
TEST_F(DrillTest, WonBallLeavesPlayWithoutItsHolder)
{
    FootballMatch& match = StartDrill(T_GETBALL);
    const int old = match.m_iActiveBall;
    Sphere(old).m_pHolder = &Sphere(0);
    match.Advance(0.01f);
    EXPECT_EQ(Outcomes(match, 5), 1);
    EXPECT_EQ(Sphere(0).m_iGotBallCount, 1);
    EXPECT_TRUE(BoardHas("Got Ball 1"));
    EXPECT_EQ(match.m_iActiveBall, old + 1);
    EXPECT_EQ(Sphere(old).m_pHolder, nullptr);
    EXPECT_EQ(Sphere(old).m_bRemoved, 1);
    EXPECT_EQ(Sphere(old).m_bFrozen, 1);
}

TEST_F(DrillTest, DefendDropHandsTheNewBallToSideTwo)
{
    FootballMatch& match = StartDrill(T_DEFEND);
    const int old = match.m_iActiveBall;
    Sphere(old).m_pHolder = &Sphere(0);  // side 1 took it
    match.Advance(0.01f);
    EXPECT_EQ(Outcomes(match, 5), 1);
    EXPECT_EQ(match.m_iActiveBall, old + 1);
    EXPECT_EQ(Sphere(old).m_pHolder, nullptr);
}

// Side 1 in a colour that selects the learning log but played by a person, or by another
// kind of agent: the branch is skipped instead of treating it as a learning agent.
TEST_F(DrillTest, StatisticsBranchSkipsASideOneThatIsNoLearningAgent)
{
    g_PlayerCategory[0] = CATEGORY_BLUE;
    for (int kind : {NO_AI, FSM3})
    {
        g_AgentKind[0] = kind;
        g_AgentKind[1] = FSM3;
        FootballMatch& match = StartFootball(m_strPrefix.c_str());
        match.m_StatWindows[0].m_bReady = true;
        match.Advance(0.01f);
        EXPECT_EQ(ReadAll(match.m_Log.m_szFileName), "") << kind;
    }
}

// The 64-bit update count goes into the log line as a 32-bit int.
TEST_F(DrillTest, StatisticsLineOfALearningAgentOnSideOne)
{
    g_PlayerCategory[0] = CATEGORY_LIGHT_BLUE;
    g_AgentKind[0] = Q;
    g_AgentKind[1] = FSM3;
    FootballMatch& match = StartFootball(m_strPrefix.c_str());
    QPlayer* learner = dynamic_cast<QPlayer*>(match.m_pAgents[0]);
    ASSERT_NE(learner, nullptr);
    learner->m_llUpdates = (int64_t(1) << 32) + 5;
    match.m_StatWindows[0].m_bReady = true;
    match.Advance(0.01f);
    const std::string log = ReadAll(match.m_Log.m_szFileName);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.substr(log.size() - 12), "          5\n");
    EXPECT_EQ(log.substr(0, 2), "0 ");
    EXPECT_FALSE(match.m_StatWindows[0].m_bReady);
    // No launch record, no clock: no table is saved.
    EXPECT_EQ(ReadAll(m_strPrefix + "QTable.txt"), "");
}

namespace
{
float s_fAppTime = 0.0f;
float ScriptedAppTime() { return s_fAppTime; }
}  // namespace

// With a launch record the learning agent's table is saved once more than two
// application seconds have passed since the last save, and the clock is read again.
TEST_F(DrillTest, LearningAgentTableIsSavedEveryTwoApplicationSeconds)
{
    g_PlayerCategory[0] = CATEGORY_BLUE;
    g_AgentKind[0] = Qn;
    g_AgentKind[1] = FSM3;
    GameLaunchRecord launch;
    launch.m_pfnGetAppTime = ScriptedAppTime;
    s_fAppTime = 0.0f;
    m_pMatch.reset();
    m_pMatch = std::make_unique<FootballMatch>(&m_World, &launch, m_strPrefix.c_str());
    m_pMatch->Start();
    const std::string table = m_strPrefix + "QTable.txt";

    s_fAppTime = 2.0f;  // not more than two seconds yet
    m_pMatch->Advance(0.01f);
    EXPECT_EQ(ReadAll(table), "");

    s_fAppTime = 2.5f;
    m_pMatch->Advance(0.01f);
    const std::string first = ReadAll(table);
    EXPECT_NE(first.find("0 0 0 0 0 0: "), std::string::npos);
    std::remove(table.c_str());

    s_fAppTime = 4.0f;  // 1.5 s after that save
    m_pMatch->Advance(0.01f);
    EXPECT_EQ(ReadAll(table), "");
    s_fAppTime = 4.6f;
    m_pMatch->Advance(0.01f);
    EXPECT_FALSE(ReadAll(table).empty());
    std::remove(table.c_str());
}

TEST_F(DrillTest, LineUpPutsTheTargetOnTheEndLine)
{
    FootballMatch& match = StartDrill(T_LINEUP);
    match.m_iLineUpTarget = -1;
    match.Advance(0.01f);
    EXPECT_EQ(Sphere(1).m_vPos.x, 67.5f);
    EXPECT_EQ(Sphere(1).m_vPos.z, -6.0f);
}
