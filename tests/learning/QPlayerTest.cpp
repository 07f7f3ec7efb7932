// The Q-learning agent: its decision rhythm, its state, its learning updates and the
// table file it leaves behind.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "agents/AgentTestSupport.h"
#include "agents/QPlayer.h"
#include "learning/LearningTestSupport.h"
#include "match/MatchGlobals.h"
#include "physics/DebugLines.h"

using agenttest::MakeObservation;
using learningtest::ReadWholeFile;

namespace
{
// A free ball far from both players, the opponent far away and outside the attacked
// box, self outside zone 0: the all-zero state.
Observation QuietPlay()
{
    // With radius 3 the limit for a near opponent is 18; this one stands about 36 away from the
    // agent.
    return MakeObservation(0, {0.0f, 1.5f, 0.0f}, {10.0f, 1.5f, 5.0f}, {-30.0f, 1.5f, 20.0f});
}

bool BoardHas(const std::string& text)
{
    // The whole board is searched, so the tests depend on the wording of a line but not on its
    // place.
    for (int i = 0; i < DebugLines::LINE_COUNT; ++i)
        if (text == g_DebugLines.Text(i))
            return true;
    return false;
}

bool BoardHasPrefix(const std::string& prefix)
{
    // For lines that end in a value the test doesn't predict.
    for (int i = 0; i < DebugLines::LINE_COUNT; ++i)
        if (std::strncmp(g_DebugLines.Text(i), prefix.c_str(), prefix.size()) == 0)
            return true;
    return false;
}
}  // namespace

class QPlayerTest : public learningtest::TempDirTest
{
protected:
    // The base class goes first because the prefix is built from the directory it makes. The board
    // is global and has to be cleared, or lines left by an earlier test could satisfy BoardHas.
    // With the prefix inside m_Dir, the table file each agent writes on destruction is removed
    // with the directory.
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Radius 3 and length 135 are what the numbers below rest on: six radii are 18, and the
        // goals lie at x = 67.5 and -67.5.
        SetFieldConstants(3.0f, 135.0f, 90.0f);
        g_DebugLines.Clear();
        m_strPrefix = (m_Dir / "GUI").string();
    }

    // One match step for the agent: classify, then act.
    static void Step(QPlayer& p, Observation obs, float* x = nullptr, float* z = nullptr)
    {
        // Takes the observation by value because ClassifySituation gets a pointer it may write
        // through, so the caller can pass the same one again. The movement goes into local
        // variables unless the caller asks for it.
        float dx = 0.0f, dz = 0.0f;
        unsigned char kick = 0;
        p.ClassifySituation(&obs, 0);
        p.Act(&obs, 0, x ? x : &dx, z ? z : &dz, &kick);
    }

    std::string m_strPrefix;
};

TEST_F(QPlayerTest, PlaysInterceptUntilItsSixteenthCallThenDecidesEverySixteenth)
{
    QPlayer p(m_strPrefix.c_str(), 0, 0);
    const Observation obs = QuietPlay();
    float hx = 0.0f, hz = 0.0f;
    unsigned char hk = 0;
    // The hand-coded Intercept gives the movement that the first 15 calls have to match exactly.
    Player::PerformActionByHand(Intercept, &obs, &hx, &hz, &hk);
    for (int call = 1; call <= 15; ++call)
    {
        float x = 0.0f, z = 0.0f;
        Step(p, obs, &x, &z);
        EXPECT_EQ(x, hx) << "call " << call;
        EXPECT_EQ(z, hz) << "call " << call;
        EXPECT_EQ(p.m_llEvaluations, 0);
    }
    // The sixteenth call decides and sets the step counter back to 0, so the next decision falls
    // on call 32 and not before.
    Step(p, obs);
    EXPECT_EQ(p.m_llEvaluations, 1);
    EXPECT_EQ(p.m_iStepCounter, 0);
    for (int call = 17; call < 32; ++call)
        Step(p, obs);
    EXPECT_EQ(p.m_llEvaluations, 1);
    Step(p, obs);
    EXPECT_EQ(p.m_llEvaluations, 2);
}

// The agent starts from the all-zero state, which is also the state of this observation, so no
// decision sees a change. Learning then depends on the count of decisions alone: 300 pass without
// an update and the next one brings it.
TEST_F(QPlayerTest, AnUnchangedStateIsLearntFromOnThe301stDecision)
{
    QPlayer p(m_strPrefix.c_str(), 0, 0);
    const Observation obs = QuietPlay();
    // A separate copy is classified, so the observation the steps start from stays as it was
    // built.
    Observation probe = obs;
    p.ClassifySituation(&probe, 0);
    ASSERT_EQ(p.ComputeState(&probe), QState(0, 0, 0, 0, 0, 0));
    const double before = p.m_Table.GetValue(QState(0, 0, 0, 0, 0, 0), Intercept);
    int calls = 0;
    // Plays up to a call number counted from the start of the test, since calls lives outside the
    // lambda; each use carries on where the last one stopped.
    auto runTo = [&](int lastCall) {
        for (; calls < lastCall; ++calls)
        {
            p.m_iReward += 1;  // as the match pays it, every step
            Step(p, obs);
        }
    };
    runTo(16 * 300);
    EXPECT_EQ(p.m_llUpdates, 0);
    // 4800 calls at 1 each: the reward keeps adding up as long as no update takes it.
    EXPECT_EQ(p.m_iReward, 4800);
    runTo(16 * 301);
    EXPECT_EQ(p.m_llUpdates, 1);
    EXPECT_EQ(p.m_iReward, 0) << "the update consumes the reward";
    EXPECT_NE(p.m_Table.GetValue(QState(0, 0, 0, 0, 0, 0), Intercept), before);
    // Stops one call short of the second update: 16 * 602 = 9632, which is 4816 calls after the
    // first.
    runTo(16 * 602 - 1);
    EXPECT_EQ(p.m_llUpdates, 1);
    runTo(16 * 602);
    EXPECT_EQ(p.m_llUpdates, 2) << "every 4816 steps";
}

TEST_F(QPlayerTest, AChangedStateLearnsAtOnceFromTheAllZeroStartAndIntercept)
{
    QPlayer p(m_strPrefix.c_str(), 0, 0);
    Observation obs = QuietPlay();
    // The distance to the agent is about 14.1, below the limit of 18, so the first decision finds
    // a state other than the starting one.
    obs.m_vOppPos = {10.0f, 1.5f, 10.0f};  // within 6 R: dim2 = 1
    const QState start(0, 0, 0, 0, 0, 0), next(0, 1, 0, 0, 0, 0);
    // An untouched table with the agent's own parameters supplies the values from before the
    // update.
    QLambdaTable fresh(0.05, 0.95, 0.7, 10);
    fresh.ReadFromString(g_strInitialQTable);

    for (int call = 0; call < 15; ++call)
        Step(p, obs);
    // Set after the fifteenth call, so the deciding call finds exactly this reward and total; the
    // board line below shows both.
    p.m_iReward = 7;
    p.m_llTotalReward = 12;
    Step(p, obs);

    ASSERT_EQ(p.m_llUpdates, 1);
    EXPECT_EQ(p.m_PrevState, next);
    EXPECT_EQ(p.m_iReward, 0);
    EXPECT_EQ(p.m_iEvalsSinceUpdate, 0);
    // The test takes whichever action was chosen, as the expected value has to use the same one.
    const int a2 = p.m_iAction;
    ASSERT_TRUE(a2 >= 0 && a2 <= 2) << "a free-ball state allows only actions 0 to 2";
    const double q = fresh.GetValue(start, Intercept);
    // The error is gamma * Q(next, a2) + reward - Q(start, Intercept), with gamma 0.95 and reward
    // 7. The old value then moves by alpha 0.05 times this error, with a trace of 1.0 for the pair
    // just left.
    const double delta = 0.95 * fresh.GetValue(next, a2) + 7 - q;
    EXPECT_DOUBLE_EQ(p.m_Table.GetValue(start, Intercept), q + (1.0 * 0.05) * delta);

    EXPECT_TRUE(BoardHas("QPlayer Alpha 0.05 Gamma 0.95 Lambda 0.70"));
    EXPECT_TRUE(BoardHas("Old State 0 0 0 0 0 0"));
    EXPECT_TRUE(BoardHas("New State 0 1 0 0 0 0"));
    EXPECT_TRUE(BoardHasPrefix("Utility "));
    EXPECT_TRUE(BoardHas("Reward 7 12 0.500000"));
    EXPECT_TRUE(BoardHas(std::string("Action ") + g_ActionNames[a2]));
    EXPECT_TRUE(BoardHas("Encountered 79 321"));
    EXPECT_TRUE(BoardHas("Total Updates 1"));
}

struct OpponentZoneCase
{
    float goalX;
    // The value from the previous decision. It matters because the result depends on it as well as
    // on the opponent's place.
    int prevDim4;
    float oppX;
    float oppZ;
    int dim4;
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// testing::Test base beside the one from QPlayerTest.
class QPlayerDim4 : public QPlayerTest, public testing::WithParamInterface<OpponentZoneCase>
{
};

TEST_P(QPlayerDim4, FollowsTheOpponentInTheAttackedGoalZone)
{
    const OpponentZoneCase& c = GetParam();
    QPlayer p(m_strPrefix.c_str(), 0, 0);
    // Written straight into the agent, standing in for an earlier decision that ended in this
    // zone.
    p.m_PrevState.dim4 = c.prevDim4;
    Observation obs = MakeObservation(0, {0.0f, 1.5f, 0.0f}, {5.0f, 1.5f, 0.0f}, {c.oppX, 1.5f, c.oppZ}, c.goalX);
    p.ClassifySituation(&obs, 0);
    EXPECT_EQ(p.ComputeState(&obs).dim4, c.dim4);
}

// From 2 the value holds at z = 2 and turns to 1 at z = 3; from 1 it holds at z = -2.5 and turns
// to 2 at z = -3. From 0 there is nothing to hold on to, so z = 0 and z = -1 give 2 and z = 4
// gives 1. An opponent at x = 30, or at the goal not attacked, gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, QPlayerDim4,
                         testing::Values(OpponentZoneCase{67.5f, 2, 60.0f, 2.0f, 2},
                                         OpponentZoneCase{67.5f, 2, 60.0f, 3.0f, 1},
                                         OpponentZoneCase{67.5f, 0, 60.0f, -1.0f, 2},
                                         OpponentZoneCase{67.5f, 0, 60.0f, 0.0f, 2},
                                         OpponentZoneCase{67.5f, 1, 60.0f, -2.5f, 1},
                                         OpponentZoneCase{67.5f, 1, 60.0f, -3.0f, 2},
                                         OpponentZoneCase{67.5f, 2, 30.0f, 2.0f, 0},
                                         OpponentZoneCase{67.5f, 0, -60.0f, 2.0f, 0},
                                         OpponentZoneCase{-67.5f, 0, -60.0f, 4.0f, 1},
                                         OpponentZoneCase{-67.5f, 0, 60.0f, 4.0f, 0}));

TEST_F(QPlayerTest, Dim3MarksZoneZeroWhicheverGoalTheAgentAttacks)
{
    const struct
    {
        float goalX;
        float selfX;
        // 1 for an agent at x = -60 and 0 at x = 60 or 0, with the same answer for either sign of
        // goalX.
        int dim3;
    } cases[] = {{-67.5f, -60.0f, 1}, {67.5f, -60.0f, 1}, {67.5f, 60.0f, 0}, {-67.5f, 60.0f, 0}, {67.5f, 0.0f, 0}};
    for (const auto& c : cases)
    {
        // A new agent for each case, so no case starts from a state left by the one before.
        QPlayer p(m_strPrefix.c_str(), 1, 0);
        Observation obs = MakeObservation(0, {c.selfX, 1.5f, 0.0f}, {0.0f, 1.5f, 0.0f}, {0.0f, 1.5f, 30.0f}, c.goalX);
        p.ClassifySituation(&obs, 0);
        EXPECT_EQ(p.ComputeState(&obs).dim3, c.dim3) << "goal " << c.goalX << ", self x " << c.selfX;
    }
}

TEST_F(QPlayerTest, Dim2CountsAnOpponentStrictlyWithinSixRadii)
{
    // The two distances sit on either side of 6 * 3 = 18; the limit itself no longer counts as
    // near.
    for (const auto& [distance, dim2] : {std::pair{17.99f, 1}, std::pair{18.0f, 0}})
    {
        QPlayer p(m_strPrefix.c_str(), 0, 0);
        Observation obs = MakeObservation(0, {0.0f, 1.5f, 0.0f}, {5.0f, 1.5f, 40.0f}, {0.0f, 1.5f, distance});
        p.ClassifySituation(&obs, 0);
        EXPECT_EQ(p.ComputeState(&obs).dim2, dim2) << distance;
    }
}

TEST_F(QPlayerTest, PlayingThroughTheNetworksMirroredNeverAnswersNaN)
{
    QPlayer p(m_strPrefix.c_str(), 1, 1);
    for (int step = 0; step < 3000; ++step)
    {
        const float t = step * 0.01f;
        // Possession changes every 400 steps through 0, 1 and 2, while the positions follow sines
        // and cosines, so the 3000 steps pass through many situations and 187 decisions.
        Observation obs = MakeObservation((char)(step / 400 % 3), {-30.0f * std::sin(t), 1.5f, 20.0f * std::cos(t)},
                                          {40.0f * std::cos(0.7f * t), 1.5f, 10.0f * std::sin(t)},
                                          {60.0f * std::sin(0.3f * t), 1.5f, 2.0f * std::cos(t)}, -67.5f,
                                          {std::cos(t), 0.0f, std::sin(t)});
        obs.m_vOppVel = {std::sin(t), 0.0f, 0.0f};
        obs.m_vBallVel = {3.0f, 0.0f, -1.0f};
        // Rewards run from -3 to 3, so updates may see gains and losses.
        p.m_iReward += step % 7 - 3;
        // Starting from NaN also catches an output that Act leaves unwritten.
        float x = NAN, z = NAN;
        Step(p, obs, &x, &z);
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(z)) << "step " << step;
    }
    EXPECT_GT(p.m_llUpdates, 0);
}

TEST_F(QPlayerTest, DestroyingItLeavesItsTableAsGUIQTableInTheWorkingDirectory)
{
    // The working directory belongs to the whole process, so it is put back before the first
    // assertion that could end the test.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Dir);
    {
        QPlayer p("GUI", 1, 1);
    }
    std::filesystem::current_path(previous);
    const auto path = m_Dir / "GUIQTable.txt";
    ASSERT_TRUE(std::filesystem::exists(path));
    // The text was read into a table and written out again, so this also shows that reading and
    // writing are exact inverses for it.
    EXPECT_EQ(ReadWholeFile(path), g_strInitialQTable) << "nothing learnt, nothing changed";
}

TEST_F(QPlayerTest, TheFileOfAPlayedAgentReadsBackWithItsLearntStates)
{
    // Declared outside the block so that the copy outlives the agent, whose file is written only
    // when the block ends.
    QLambdaTable played(0.05, 0.95, 0.7, 10);
    {
        QPlayer p(m_strPrefix.c_str(), 0, 0);
        // Self in zone 0, the opponent far away in the attacked box: (2, 0, 1, 1) while
        // the opponent holds the ball, then (8, 0, 1, 1) once it is free, a state the
        // initial table lacks; the third decision learns from it.
        Observation obs = MakeObservation(2, {-60.0f, 1.5f, 0.0f}, {0.0f, 1.5f, 0.0f}, {60.0f, 1.5f, 1.0f});
        for (int call = 0; call < 16; ++call)
            Step(p, obs);
        obs.m_cPossession = 0;
        for (int call = 0; call < 16; ++call)
            Step(p, obs);
        ASSERT_EQ(p.m_PrevState, QState(8, 0, 1, 1, 0, 0));
        // Moves the opponent out of the attacked box. The state changes again, and this third
        // update is the one that learns a value for (8, 0, 1, 1).
        obs.m_vOppPos = {0.0f, 1.5f, 1.0f};
        for (int call = 0; call < 16; ++call)
            Step(p, obs);
        ASSERT_EQ(p.m_llUpdates, 3);
        played = p.m_Table;
    }
    QLambdaTable reread(0.05, 0.95, 0.7, 10);
    reread.ReadFromString(ReadWholeFile(m_Dir / "GUIQTable.txt"));
    // One more than the 79 states an agent reports before it meets a state the initial table
    // lacks.
    EXPECT_EQ(reread.m_iEncountered, 80);
    EXPECT_EQ(reread.ToString(), played.ToString());
    // Without this, a table that had learnt nothing would pass the comparison above as well.
    EXPECT_NE(reread.ToString(), g_strInitialQTable);
}

TEST_F(QPlayerTest, SaveTableWritesUnderThePrefix)
{
    QPlayer p(m_strPrefix.c_str(), 0, 0);
    // Writes while the agent lives: the name is appended to the prefix as it stands, so GUI and
    // Snapshot.txt make GUISnapshot.txt.
    p.SaveTable("Snapshot.txt");
    EXPECT_EQ(ReadWholeFile(m_Dir / "GUISnapshot.txt"), g_strInitialQTable);
}

TEST_F(QPlayerTest, APrefixOfAnyLengthNamesTheTableFileExactly)
{
    // Far beyond the 89 characters a fixed name buffer would hold.
    const std::string longPrefix = m_strPrefix + std::string(120, 'p');
    {
        QPlayer p(longPrefix.c_str(), 0, 0);
        EXPECT_EQ(p.m_strPrefix, longPrefix);
    }
    EXPECT_EQ(ReadWholeFile(longPrefix + "QTable.txt"), g_strInitialQTable);
}

// The table a destroyed learner cannot leave at its path: said on standard error, and
// kept in the fallback folder when one is set, or counted as lost.
class QPlayerTableFallback : public QPlayerTest
{
protected:
    // The fallback folder and the failure count are globals and the working folder belongs to the
    // process, so their values are kept for TearDown. The fallback folder itself isn't created:
    // its parents are missing too, and making them is left to the code under test.
    void SetUp() override
    {
        QPlayerTest::SetUp();
        m_strPreviousFallback = g_strTableFallbackFolder;
        m_iPreviousFailures = g_iTableWriteFailures;
        m_Fallback = m_Dir / "config" / "Ostrevan" / "Dravik";
        m_PreviousFolder = std::filesystem::current_path();
        std::filesystem::create_directory(m_Dir / "work");
        std::filesystem::current_path(m_Dir / "work");
    }
    void TearDown() override
    {
        // Has to come before the base class removes m_Dir, because the working folder lies inside
        // it.
        std::filesystem::current_path(m_PreviousFolder);
        g_strTableFallbackFolder = m_strPreviousFallback;
        g_iTableWriteFailures = m_iPreviousFailures;
        QPlayerTest::TearDown();
    }

    // Plays a few decisions, keeps what a write to a good path gives in m_strExpected, then
    // destroys the agent; returns what it said on standard error.
    std::string DestroyLearner(const std::string& prefix)
    {
        // Held by pointer so that the destructor runs at a chosen moment, inside the capture of
        // standard error.
        auto p = std::make_unique<QPlayer>(prefix.c_str(), 0, 0);
        Observation obs = MakeObservation(2, {-60.0f, 1.5f, 0.0f}, {0.0f, 1.5f, 0.0f}, {60.0f, 1.5f, 1.0f});
        for (int call = 0; call < 16; ++call)
            Step(*p, obs);
        obs.m_cPossession = 0;
        // Together with the 16 calls above this makes three decisions, enough to change the table,
        // as the check below confirms.
        for (int call = 0; call < 32; ++call)
            Step(*p, obs);
        const std::filesystem::path expected = m_Dir / "expected.txt";
        // Written from the live agent just before it is destroyed, so it holds the very table the
        // destructor has to save.
        EXPECT_TRUE(p->m_Table.Write(expected.string()));
        m_strExpected = ReadWholeFile(expected);
        EXPECT_NE(m_strExpected, g_strInitialQTable);
        ::testing::internal::CaptureStderr();
        p.reset();
        return ::testing::internal::GetCapturedStderr();
    }

    static std::string CouldNotWrite(const std::filesystem::path& path, int error)
    {
        // The reason comes from strerror, so the expected text follows the C library rather than a
        // fixed wording.
        return "Dravik: the learner's table could not be written to " + path.string() + ": " + std::strerror(error) +
               "\n";
    }

    std::filesystem::path m_Fallback;
    std::string m_strExpected;

private:
    std::string m_strPreviousFallback;
    int m_iPreviousFailures = 0;
    std::filesystem::path m_PreviousFolder;
};

struct UnwritableTable
{
    const char* m_pszName;
    const char* m_pszPrefix;   // under the working folder "work"
    const char* m_pszBlocked;  // a folder made under that name there first, or null
    // The errno value whose text the message has to give.
    int m_iError;
};

class QPlayerUnwritableTable : public QPlayerTableFallback, public ::testing::WithParamInterface<UnwritableTable>
{
};

// Runs one learner whose target can't be written and checks both the message and the file kept
// instead. The count of failures stays the same, since a table that reached the fallback folder
// isn't lost.
TEST_P(QPlayerUnwritableTable, SaysWhereAndWhyAndWritesTheSameTableIntoTheFallbackFolder)
{
    const UnwritableTable& c = GetParam();
    const std::filesystem::path work = std::filesystem::current_path();
    if (c.m_pszBlocked != nullptr)
        std::filesystem::create_directory(work / c.m_pszBlocked);
    g_strTableFallbackFolder = m_Fallback.string();
    // The counter is global, so the test compares it with its value from before the agent was
    // destroyed.
    const int failures = g_iTableWriteFailures;

    const std::string said = DestroyLearner(c.m_pszPrefix);

    const std::filesystem::path kept = m_Fallback / "GUIQTable.txt";
    // A relative path is named as the working folder makes it.
    EXPECT_EQ(said, CouldNotWrite(work / (std::string(c.m_pszPrefix) + "QTable.txt"), c.m_iError) +
                        "Dravik: the learner's table was written to " + kept.string() + " instead\n");
    EXPECT_EQ(ReadWholeFile(kept), m_strExpected);
    // No temporary file may stay behind next to the finished table.
    EXPECT_FALSE(std::filesystem::exists(m_Fallback / "GUIQTable.txt.tmp"));
    EXPECT_EQ(g_iTableWriteFailures, failures);
}

// A missing parent folder gives ENOENT, while a folder standing at the target's own name gives
// EISDIR.
INSTANTIATE_TEST_SUITE_P(
    Cases, QPlayerUnwritableTable,
    ::testing::Values(UnwritableTable{"AMissingFolder", "missing/GUI", nullptr, ENOENT},
                      UnwritableTable{"ATargetThatIsAFolder", "GUI", "GUIQTable.txt", EISDIR}),
    [](const ::testing::TestParamInfo<UnwritableTable>& info) { return std::string(info.param.m_pszName); });

TEST_F(QPlayerTableFallback, AWritablePathSaysNothingAndLeavesTheFallbackAlone)
{
    g_strTableFallbackFolder = m_Fallback.string();
    const int failures = g_iTableWriteFailures;
    EXPECT_EQ(DestroyLearner("GUI"), "");
    EXPECT_EQ(ReadWholeFile("GUIQTable.txt"), m_strExpected);
    // The folder isn't even created when the first write succeeds.
    EXPECT_FALSE(std::filesystem::exists(m_Fallback));
    EXPECT_EQ(g_iTableWriteFailures, failures);
}

TEST_F(QPlayerTableFallback, AFallbackThatFailsTooIsNamedWithItsReasonAndCounted)
{
    // The fallback folder cannot be made: a file stands where one of its folders goes.
    std::ofstream(m_Dir / "config") << "not a folder\n";
    g_strTableFallbackFolder = m_Fallback.string();
    const int failures = g_iTableWriteFailures;

    const std::string said = DestroyLearner("missing/GUI");

    EXPECT_EQ(said, CouldNotWrite(std::filesystem::current_path() / "missing/GUIQTable.txt", ENOENT) +
                        "Dravik: the learner's table could not be written to " +
                        (m_Fallback / "GUIQTable.txt").string() + " either: " + std::strerror(ENOTDIR) + "\n");
    // Two writes failed but one table was lost, so the count goes up by one.
    EXPECT_EQ(g_iTableWriteFailures, failures + 1);
}

// Root with a player's config folder: the fallback folders it makes there, and the table
// in them, are the player's, as the settings' are.
TEST_F(QPlayerTableFallback, WhatRootMakesInAPlayersConfigFolderIsThePlayers)
{
    // Giving a file to another user takes root's rights, so for other users the test is skipped
    // instead of failing.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a file for another user";
    const std::filesystem::path config = m_Dir / "config";
    std::filesystem::create_directory(config);
    // User and group get different numbers, so that mixing them up would show.
    ASSERT_EQ(chown(config.c_str(), 4321, 4322), 0);
    g_strTableFallbackFolder = m_Fallback.string();

    DestroyLearner("missing/GUI");

    ASSERT_EQ(ReadWholeFile(m_Fallback / "GUIQTable.txt"), m_strExpected);
    // Checks both folders made on the way and the file itself; setting only the last one would
    // leave the player with folders owned by root.
    for (const std::filesystem::path& made : {config / "Ostrevan", m_Fallback, m_Fallback / "GUIQTable.txt"})
    {
        struct stat info{};
        // lstat looks at the entry itself, so a symbolic link in its place wouldn't pass on its
        // target's owner.
        ASSERT_EQ(lstat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_uid, 4321u) << made;
        EXPECT_EQ(info.st_gid, 4322u) << made;
    }
}

TEST_F(QPlayerTableFallback, WithoutAFallbackTheLossIsSaidAndCounted)
{
    // An empty name means that no fallback is set, so one message is expected, without a second
    // line about another place.
    g_strTableFallbackFolder.clear();
    const int failures = g_iTableWriteFailures;
    EXPECT_EQ(DestroyLearner("missing/GUI"),
              CouldNotWrite(std::filesystem::current_path() / "missing/GUIQTable.txt", ENOENT));
    EXPECT_EQ(g_iTableWriteFailures, failures + 1);
}

// The working folder and the fallback folder are the user's names: what a terminal would
// take as commands is said escaped, readable text as it is.
TEST_F(QPlayerTableFallback, FolderNamesAreSaidWithoutRawBytes)
{
    // Well-formed letters beyond ASCII have to stay as they are, while the control bytes 1b and 07
    // and the stray byte 9b turn into a backslash, an x and two hex digits. The literal is split
    // after 9b because the 2 would otherwise be read as part of the hex escape.
    const std::string work = "work-\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0\x1b]0;T\x07\x9b" "2J";
    const std::string workShown = "work-\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0\\x1b]0;T\\x07\\x9b2J";
    // Here c2 9b is well-formed UTF-8 but encodes a control character, so both bytes are escaped;
    // ff can't occur in UTF-8 and is escaped too. The accented letter stays.
    const std::string config = "config-Jos\xc3\xa9\xc2\x9b" "1m\xff";
    const std::string configShown = "config-Jos\xc3\xa9\\xc2\\x9b1m\\xff";
    std::filesystem::create_directory(m_Dir / work);
    std::filesystem::current_path(m_Dir / work);
    // Joined as plain strings, because these are the texts as shown and not paths that exist.
    const std::string missing = m_Dir.string() + "/" + workShown + "/missing/GUIQTable.txt";
    const std::string fallback = m_Dir.string() + "/" + configShown + "/GUIQTable.txt";
    const struct
    {
        const char* what;
        bool fallbackBlocked; // a file where the fallback folder goes
        std::string said;
    } cases[] = {
        {"written elsewhere", false,
         "Dravik: the learner's table could not be written to " + missing + ": " + std::strerror(ENOENT) + "\n" +
             "Dravik: the learner's table was written to " + fallback + " instead\n"},
        {"not written at all", true,
         "Dravik: the learner's table could not be written to " + missing + ": " + std::strerror(ENOENT) + "\n" +
             "Dravik: the learner's table could not be written to " + m_Dir.string() + "/" + configShown +
             "/GUIQTable.txt either: " + std::strerror(ENOTDIR) + "\n"},
    };
    for (const auto& c : cases)
    {
        // The first case leaves a folder under this name, and the second needs a plain file there.
        std::filesystem::remove_all(m_Dir / config);
        if (c.fallbackBlocked)
            std::ofstream(m_Dir / config) << "not a folder\n";
        g_strTableFallbackFolder = (m_Dir / config).string();
        // The prefix is relative, so the message has to name the odd working folder as well as the
        // fallback folder, each in its escaped form.
        EXPECT_EQ(DestroyLearner("missing/GUI"), c.said) << c.what;
    }
}
