// The Q-table: softmax choice, the SARSA(lambda) and one-step updates, the state
// bounds, and the text format with the built-in initial table.
#include <cerrno>
#include <chrono>
#include <future>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "agents/AgentTestSupport.h"
#include "agents/QLambdaTable.h"
#include "agents/QTable.h"
#include "learning/LearningTestSupport.h"
#include "settings/FileSizeLimit.h"
#include "settings/RunAsOrdinaryUser.h"

using agenttest::IgnoringAsserts;
using agenttest::ScriptNextDraw;
using learningtest::ReadWholeFile;

namespace
{
// Learning rate 0.05, discount 0.95, trace decay 0.7 and 10 actions. The expected numbers in the
// update tests are worked out from these four, so changing one here breaks those tests.
QLambdaTable AgentTable()
{
    return QLambdaTable(0.05, 0.95, 0.7, 10);
}

// Only actions 0, 1 and 2 allowed in this state, as in the free-ball states of the table.
void AllowOnlyFirstThree(QTable& table, const QState& s)
{
    // Sets all ten flags, because the entries of a fresh table start as allowed and 3 to 9 have to
    // be cleared.
    for (int j = 0; j < 10; ++j)
        table.m_vecEntries[s.Index()][j].m_bAllowed = j < 3;
}

// Returns the names as a set, so a test can compare the whole content of a folder at once. A
// leftover temporary file then shows up whatever it is called.
std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
}  // namespace

// Each weight is the product of the sizes of the dimensions before it. Sizes 9, 2, 10, 11, 3 and 3
// give the weights 1, 9, 18, 180, 1980 and 5940, and 17820 states in total. The highest state sums
// to 8 + 9 + 162 + 1800 + 3960 + 11880 = 17819, the last slot.
TEST(QState, IndexRunsFromDim1FastestToDim6Slowest)
{
    EXPECT_EQ(QState(0, 0, 0, 0, 0, 0).Index(), 0);
    EXPECT_EQ(QState(1, 0, 0, 0, 0, 0).Index(), 1);
    EXPECT_EQ(QState(0, 1, 0, 0, 0, 0).Index(), 9);
    EXPECT_EQ(QState(0, 0, 1, 0, 0, 0).Index(), 18);
    EXPECT_EQ(QState(0, 0, 0, 1, 0, 0).Index(), 180);
    EXPECT_EQ(QState(0, 0, 0, 0, 1, 0).Index(), 1980);
    EXPECT_EQ(QState(0, 0, 0, 0, 0, 1).Index(), 5940);
    EXPECT_EQ(QState(8, 1, 9, 10, 2, 2).Index(), QState::STATE_COUNT - 1);
    EXPECT_EQ(QState::STATE_COUNT, 17820);
}

// Six dimensions with one of them out of range, and the condition text expected in the message of
// the assertion that fires.
struct OutOfRange
{
    int d[6];
    const char* assertion;
};

class QStateOutOfRange : public testing::TestWithParam<OutOfRange>
{
};

// Checks the constructor twice: once with assertions throwing, once with them ignored. In the
// second pass the index must still fall inside the table. By plain weights a dim6 of 3 would give
// 17820, one past the end, and a dim1 of -1 would give -1.
TEST_P(QStateOutOfRange, FailsItsRangeAssertionAndIfIgnoredStaysInsideTheTable)
{
    const int* d = GetParam().d;
    try
    {
        QState s(d[0], d[1], d[2], d[3], d[4], d[5]);
        // FAIL returns from the test body, so the second half does not run when the assertion is
        // missing.
        FAIL() << "no assertion";
    }
    catch (const AssertionError& e)
    {
        EXPECT_NE(std::string(e.what()).find(GetParam().assertion), std::string::npos) << e.what();
    }
    // Assertions stop throwing for as long as this object lives, so the constructor below runs to
    // its end with the bad values.
    IgnoringAsserts ignore;
    QState s(d[0], d[1], d[2], d[3], d[4], d[5]);
    EXPECT_GE(s.Index(), 0);
    EXPECT_LT(s.Index(), QState::STATE_COUNT);
}

// These two strings are searched for in the exception's message, so they have to match the text of
// the asserted conditions character for character, spaces included.
constexpr const char* TOO_LOW = "dim1 >= 0 && dim2 >= 0 && dim3 >= 0 && dim4 >= 0 && dim5 >= 0 && dim6 >= 0";
constexpr const char* TOO_HIGH =
    "dim1 < DIM1 && dim2 < DIM2 && dim3 < DIM3 && dim4 < DIM4 && dim5 < DIM5 && dim6 < DIM6";

// Each row breaks one dimension by the smallest step, either its size itself or -1, so an
// off-by-one in a bound is caught.
INSTANTIATE_TEST_SUITE_P(Cases, QStateOutOfRange,
                         testing::Values(OutOfRange{{0, 0, 0, 11, 0, 0}, TOO_HIGH}, OutOfRange{{9, 0, 0, 0, 0, 0}, TOO_HIGH},
                                         OutOfRange{{0, 2, 0, 0, 0, 0}, TOO_HIGH}, OutOfRange{{0, 0, 10, 0, 0, 0}, TOO_HIGH},
                                         OutOfRange{{0, 0, 0, 0, 3, 0}, TOO_HIGH}, OutOfRange{{0, 0, 0, 0, 0, 3}, TOO_HIGH},
                                         OutOfRange{{-1, 0, 0, 0, 0, 0}, TOO_LOW}, OutOfRange{{0, 0, 0, 0, 0, -1}, TOO_LOW}));

TEST(QTable, AStateChangedToLeaveTheBoundsIsRefused)
{
    QLambdaTable table = AgentTable();
    QState s(0, 0, 0, 0, 0, 0);
    // The field is changed after the constructor has checked it, so the table has to check the
    // state again when it is used. By weights 11 * 180 = 1980, which is also the slot of state (0,
    // 0, 0, 0, 1, 0); a check of the index alone would not notice.
    s.dim4 = 11;
    EXPECT_THROW(table.GetValue(s, 0), AssertionError);
    IgnoringAsserts ignore;
    const QState ok(1, 0, 0, 0, 0, 0);
    // The bad state is passed once as the current state and once as the next one. Both updates
    // must be dropped whole: even the valid state "ok" is not counted as encountered.
    table.Update(s, 0, ok, 0, 5);
    table.Update(ok, 0, s, 0, 5);
    EXPECT_EQ(table.m_iEncountered, 0);
    // With assertions ignored, a refused state reads as value 0 and selects action 0, both of
    // which a caller can go on with.
    EXPECT_EQ(table.GetValue(s, 0), 0.0);
    EXPECT_EQ(table.SelectAction(s, 0.5), 0);
}

TEST(QTableSoftmax, ChoosesOnlyAllowedActionsAndActionZeroWhenNoneIs)
{
    QLambdaTable table = AgentTable();
    const QState s(2, 1, 0, 1, 0, 0);
    AllowOnlyFirstThree(table, s);
    table.m_vecEntries[s.Index()][0].m_dValue = -3.0;
    table.m_vecEntries[s.Index()][1].m_dValue = 2.0;
    table.m_vecEntries[s.Index()][2].m_dValue = 0.5;
    table.m_vecEntries[s.Index()][7].m_dValue = 50.0;  // disallowed, so it weighs nothing
    std::set<int> seen;
    // The draws run over 0 to 32767 in steps of 13. Starting at 0 matters: action 0 has by far the
    // lowest value and so a very small share, which lies at the bottom of the range.
    for (int r = 0; r <= 32767; r += 13)
    {
        ScriptNextDraw(r);
        seen.insert(table.SelectAction(s, 0.5));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));

    // With no action allowed there is no weight to share out, and action 0 is the answer for a
    // low, a middle and the highest draw.
    for (int j = 0; j < 10; ++j)
        table.m_vecEntries[s.Index()][j].m_bAllowed = false;
    for (int r : {0, 16000, 32767})
    {
        ScriptNextDraw(r);
        EXPECT_EQ(table.SelectAction(s, 0.5), 0);
    }
}

TEST(QTableSoftmax, EqualValuesSplitTheDrawInThirdsWithTheLastTakingTheRemainder)
{
    QLambdaTable table = AgentTable();
    const QState s(0, 0, 0, 0, 0, 0);
    AllowOnlyFirstThree(table, s);
    for (int j = 0; j < 3; ++j)
        table.m_vecEntries[s.Index()][j].m_dValue = 1.5;
    // The draw is measured against 32767, so the thirds end at 10922.33 and 21844.67. That puts
    // 10922 in the first, 10923 and 21844 in the second and 21845 in the third. A divisor of 32768
    // would move the second edge to 21845.33 and give 21845 to action 1. The draw 32767 equals the
    // full sum and still has to land on the last allowed action.
    const struct
    {
        int draw;
        int action;
    } cases[] = {{0, 0}, {10922, 0}, {10923, 1}, {21844, 1}, {21845, 2}, {32767, 2}};
    for (const auto& c : cases)
    {
        ScriptNextDraw(c.draw);
        EXPECT_EQ(table.SelectAction(s, 0.5), c.action) << "draw " << c.draw;
    }
}

TEST(QLambdaTable, FirstUpdateOfAFreshTable)
{
    QLambdaTable table = AgentTable();
    const QState s(1, 0, 0, 0, 0, 0), s2(2, 0, 0, 0, 0, 0);
    // delta = 0.95 * 0 + 5 - 0 = 5. The trace is raised to 1 first, so the value becomes 1 * 0.05
    // * 5 = 0.25, and the trace then decays to 0.7 * 0.95 = 0.665.
    table.Update(s, 4, s2, 3, 5);
    EXPECT_DOUBLE_EQ(table.GetValue(s, 4), 0.25);
    EXPECT_DOUBLE_EQ(table.GetTrace(s, 4), 0.665);
    EXPECT_TRUE(table.IsVisited(s));
    // The next state is read for its value but does not count as visited; it becomes so when it is
    // updated itself or loaded from text.
    EXPECT_FALSE(table.IsVisited(s2));
    EXPECT_EQ(table.GetVisitCount(s), 1);
    EXPECT_EQ(table.m_iEncountered, 1);
    // A newly encountered state adds its number of allowed actions, here all ten, and not just the
    // action that was taken.
    EXPECT_EQ(table.m_iEncounteredActions, 10);
    // Only the updated entry carried a trace.
    EXPECT_EQ(table.GetValue(s, 3), 0.0);
    EXPECT_EQ(table.GetTrace(s, 3), 0.0);
}

TEST(QLambdaTable, ALaterUpdateOfAnotherStateMovesTheFirstThroughItsDecayedTrace)
{
    QLambdaTable table = AgentTable();
    const QState s(1, 0, 0, 0, 0, 0), s2(2, 0, 0, 0, 0, 0), s3(3, 0, 0, 0, 0, 0);
    table.Update(s, 4, s2, 3, 5);
    // s3 is fresh, so delta = 0.95 * 0 + 2 - 0 = 2. The trace of (s, 4) then decays a second time,
    // to 0.665 * 0.665 = 0.442225, while (s2, 3) starts at 1 and ends at 0.665.
    table.Update(s2, 3, s3, 1, 2);
    // delta 2 and its trace 0.665 during the update: 0.25 + 0.665 * 0.05 * 2.
    EXPECT_NEAR(table.GetValue(s, 4), 0.3165, 1e-15);
    EXPECT_NEAR(table.GetTrace(s, 4), 0.442225, 1e-15);
    EXPECT_NEAR(table.GetValue(s2, 3), 0.1, 1e-15);
    EXPECT_NEAR(table.GetTrace(s2, 3), 0.665, 1e-15);
    EXPECT_EQ(table.m_iEncountered, 2);
    EXPECT_EQ(table.GetVisitCount(s), 1);
    EXPECT_EQ(table.GetVisitCount(s2), 1);
}

TEST(QLambdaTable, TracesAccumulateAndAreNeverReset)
{
    QLambdaTable table = AgentTable();
    const QState s(1, 0, 0, 0, 0, 0);
    // With reward 0 and all values 0 delta is 0, so the values stay put and the traces alone
    // change.
    table.Update(s, 4, s, 4, 0);
    table.Update(s, 4, s, 4, 0);
    // (0.665 + 1) * 0.665
    EXPECT_NEAR(table.GetTrace(s, 4), 1.665 * 0.665, 1e-15);
    EXPECT_EQ(table.GetVisitCount(s), 2);
    EXPECT_EQ(table.m_iEncountered, 1) << "a state is encountered once";
}

namespace
{
// One run of the sweep test. The value of the entry (s, 5) is 0 there, so delta is 0.95 *
// m_dNextValue + m_iReward.
struct SweepCase
{
    const char* m_szName;
    int m_iReward;
    double m_dNextValue;  // of the next state's action, which sets the sign of delta
};

class QLambdaSweep : public testing::TestWithParam<SweepCase>
{
};

// The update written out plainly over a copy of the entries.
void PlainUpdate(std::vector<std::vector<QEntry>>& e, const std::vector<unsigned char>& visited, int slot, int a,
                 int slot2, int a2, int reward)
{
    const double alpha = 0.05, gamma = 0.95, lambda = 0.7;
    // Delta is fixed before any entry changes. The sweep below may move the very values it is made
    // from, and each entry must see the same delta.
    const double delta = gamma * e[slot2][a2].m_dValue + reward - e[slot][a].m_dValue;
    e[slot][a].m_dTrace = e[slot][a].m_dTrace + 1.0;
    for (size_t k = 0; k < e.size(); ++k)
    {
        // The visited flags are those from before the update, so the state being updated has to be
        // let in by its slot when this is its first visit. Other unvisited states are skipped, not
        // multiplied by a zero trace, which matters when delta is infinite.
        if (!visited[k] && (int)k != slot)
            continue;
        for (QEntry& x : e[k])
        {
            // The brackets are part of the expected result: floating-point products depend on
            // their order in the last bit, and the test compares bits. The value is moved with the
            // trace as it stands before the decay on the next line.
            x.m_dValue = x.m_dValue + (x.m_dTrace * alpha) * delta;
            x.m_dTrace = lambda * gamma * x.m_dTrace;
        }
    }
}
}  // namespace

// States whose traces were never raised hold zeros of both signs and other values: after
// an update of each sign of delta, and of an infinite one, every entry of the table has
// the bits of the plain formula (a +0 term turns -0 into +0, a -0 term leaves it).
TEST_P(QLambdaSweep, EveryEntryHasTheBitsOfThePlainFormula)
{
    QLambdaTable table = AgentTable();
    // Loading marks both states as visited, so the sweep goes over them although their traces are
    // still 0.
    table.ReadFromString("0 0 0 0 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 ) 4\n"
                         "0 0 0 1 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 ) 2\n");
    const QState still(0, 0, 0, 1, 0, 0), s(1, 0, 0, 0, 0, 0), s2(2, 0, 0, 0, 0, 0), other(0, 0, 0, 0, 0, 0);
    // Both zeros, ordinary values and values of extreme size, placed in a visited state whose
    // traces are 0. Adding a zero term may change no more than the sign of a zero here.
    const double mixed[10] = {-0.0, 0.0, 1.5, -2.25, -0.0, 1e-300, -1e300, 0.0, -0.0, 7.0};
    for (int j = 0; j < 10; ++j)
        table.m_vecEntries[still.Index()][j].m_dValue = mixed[j];
    // The entry (other, 2) was loaded as 3, so delta = 0.95 * 0 + 3 - 3 = 0. The values stay as
    // loaded, and the entry is left with a trace of 0.665 for the update under test to act on.
    table.Update(other, 2, s, 1, 3);  // one state with a trace beside the untraced one
    table.m_vecEntries[s2.Index()][6].m_dValue = GetParam().m_dNextValue;

    // The copy is made after all preparation and before the real update. PlainUpdate also has to
    // run first, because it reads the visited flags as they were before the state s was entered.
    std::vector<std::vector<QEntry>> expected = table.m_vecEntries;
    PlainUpdate(expected, table.m_vecVisited, s.Index(), 5, s2.Index(), 6, GetParam().m_iReward);
    table.Update(s, 5, s2, 6, GetParam().m_iReward);

    for (int k = 0; k < QState::STATE_COUNT; ++k)
        for (int j = 0; j < 10; ++j)
        {
            const QEntry& got = table.m_vecEntries[k][j];
            const QEntry& want = expected[k][j];
            // Bits are compared because == takes -0 and +0 as equal and NaN as unequal to itself.
            // NaN does occur: with an infinite delta a zero trace gives 0 * infinity. ASSERT stops
            // at the first difference among the 178200 entries.
            ASSERT_EQ(std::memcmp(&got.m_dValue, &want.m_dValue, sizeof(double)), 0) << "state " << k << " action " << j;
            ASSERT_EQ(std::memcmp(&got.m_dTrace, &want.m_dTrace, sizeof(double)), 0) << "state " << k << " action " << j;
        }
}

// The four rows give a delta of 5, -5, 0 and infinity.
INSTANTIATE_TEST_SUITE_P(Deltas, QLambdaSweep,
                         testing::Values(SweepCase{"Positive", 5, 0.0}, SweepCase{"Negative", -5, 0.0},
                                         SweepCase{"Zero", 0, 0.0},
                                         SweepCase{"Infinite", 0, std::numeric_limits<double>::infinity()}),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(QTable, OneStepUpdateTakesTheNextMaximumFromZero)
{
    QTable table(0.05, 0.95, 0.7, 10);
    const QState s(1, 0, 0, 0, 0, 0), s2(2, 0, 0, 0, 0, 0);
    // With every value of the next state below zero the maximum stays at its starting value 0, so
    // the first update adds the reward share alone: 0.15 + 0.95 = 1.10.
    for (int j = 0; j < 10; ++j)
        table.m_vecEntries[s2.Index()][j].m_dValue = -4.0;
    table.m_vecEntries[s.Index()][4].m_dValue = 1.0;
    // The next action 9 has no part in this update. Its value is -4, and using it would lower the
    // result.
    table.Update(s, 4, s2, 9, 3);
    // The factor 0.95 on the old value equals both 1 - 0.05 and the discount with the settings of
    // this table.
    EXPECT_DOUBLE_EQ(table.GetValue(s, 4), 3 * 0.05 + 0.95 * 1.0);
    table.m_vecEntries[s2.Index()][2].m_dValue = 8.0;
    table.m_vecEntries[s2.Index()][5].m_dValue = 20.0;
    // The highest value belongs to a disallowed action and must be passed over for the 8. The
    // result is 8 * 0.95 * 0.05 + 0.95 * 1.10 = 0.38 + 1.045 = 1.425; with the 20 it would be
    // 1.995.
    table.m_vecEntries[s2.Index()][5].m_bAllowed = false;
    const double q = table.GetValue(s, 4);
    table.Update(s, 4, s2, 9, 0);
    EXPECT_DOUBLE_EQ(table.GetValue(s, 4), (8.0 * 0.95 + 0) * 0.05 + 0.95 * q);
}

TEST(QTable, DisallowOperationsClearTheFlags)
{
    QLambdaTable table = AgentTable();
    // Takes the action first and the dim1 value second: action 3 is closed where dim1 is 2,
    // whatever the other dimensions are. DisallowAction closes action 6 in all states, so 8
    // actions are left where both apply and 9 elsewhere.
    table.DisallowActionInSituation(3, 2);
    table.DisallowAction(6);
    for (int d1 = 0; d1 < 9; ++d1)
    {
        const QState s(d1, 1, 4, 7, 2, 1);
        EXPECT_EQ(table.IsAllowed(s, 3), d1 != 2);
        EXPECT_FALSE(table.IsAllowed(s, 6));
        EXPECT_EQ(table.CountAllowedActions(s), d1 == 2 ? 8 : 9);
    }
}

TEST(QTableText, BuiltInTableLoads79StatesAnd321ActionsAndWritesBackIdentically)
{
    QLambdaTable table = AgentTable();
    table.ReadFromString(g_strInitialQTable);
    EXPECT_EQ(table.m_iEncountered, 79);
    // Allowed actions are what is counted: the 28 states with dim1 1, 3 or 4 have six each and the
    // other 51 have three, so 168 + 153 = 321.
    EXPECT_EQ(table.m_iEncounteredActions, 321);
    // A byte-for-byte match needs the same order of states, the same spacing and the same fifteen
    // decimals, and it shows that states which were not loaded are not written.
    EXPECT_EQ(table.ToString(), g_strInitialQTable);
}

TEST(QTableText, BuiltInTableHasTheStatesFlagsAndFixedLinesOfEveryInitialTable)
{
    std::istringstream in(g_strInitialQTable);
    std::string line;
    int perDim1[9] = {};
    int lines = 0;
    std::string first, last;
    while (std::getline(in, line))
    {
        if (lines == 0)
            first = line;
        last = line;
        ++lines;
        std::istringstream fields(line);
        int d[6];
        char colon;
        fields >> d[0] >> d[1] >> d[2] >> d[3] >> d[4] >> d[5] >> colon;
        // Stops the test on a malformed line, because the numbers in d could not be relied on
        // after a failed read.
        ASSERT_TRUE(fields && colon == ':') << line;
        // An ASSERT as well, since d[0] is used as an index into perDim1 below.
        ASSERT_TRUE(d[0] >= 0 && d[0] < 9) << line;
        EXPECT_EQ(d[4], 0);
        EXPECT_EQ(d[5], 0);
        EXPECT_LE(d[1], 1);
        EXPECT_LE(d[2], 1);
        EXPECT_LE(d[3], 2);
        ++perDim1[d[0]];
        const size_t open = line.find('(');
        const std::string flags = line.substr(open, line.find(')') - open + 1);
        // dim1 alone decides which actions are open: 4 to 9 for the values 1, 3 and 4, actions 1
        // to 3 for the value 2, and 0 to 2 for the rest.
        const char* expected = (d[0] == 1 || d[0] == 3 || d[0] == 4) ? "(0 0 0 0 1 1 1 1 1 1 )"
                               : d[0] == 2                          ? "(0 1 1 1 0 0 0 0 0 0 )"
                                                                    : "(1 1 1 0 0 0 0 0 0 0 )";
        EXPECT_EQ(flags, expected) << line;
    }
    EXPECT_EQ(lines, 79);
    // The nine counts add up to the 79 lines checked above.
    const int expectedPerDim1[9] = {10, 10, 10, 10, 8, 7, 7, 9, 8};
    for (int d1 = 0; d1 < 9; ++d1)
        EXPECT_EQ(perDim1[d1], expectedPerDim1[d1]) << "dim1 " << d1;
    EXPECT_EQ(first, "0 0 0 0 0 0: 1.546139001846314 1.473685979843140 1.909255981445313 0.000000000000000 "
                     "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 "
                     "0.000000000000000 (1 1 1 0 0 0 0 0 0 0 ) 9557");
    EXPECT_EQ(last, "8 1 1 0 0 0: -3.764417648315430 -2.225658655166626 -3.929809808731079 0.000000000000000 "
                    "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 "
                    "0.000000000000000 (1 1 1 0 0 0 0 0 0 0 ) 138");
}

TEST(QTableText, WritesValuesWithFifteenDecimalsFlagsAndTheCount)
{
    QLambdaTable table = AgentTable();
    // The reader accepts a space before the colon and after the opening bracket, and a missing
    // newline at the end. The writer puts out its own fixed spacing, and 1e-20 is lost to the
    // fifteen decimals.
    table.ReadFromString("7 1 0 2 0 0 : -7.25 11.5 1e-20 0 0 0 0 0 0 0 ( 1 1 1 0 0 0 0 0 0 0 ) 42");
    EXPECT_EQ(table.ToString(), "7 1 0 2 0 0: -7.250000000000000 11.500000000000000 0.000000000000000 "
                                "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 "
                                "0.000000000000000 0.000000000000000 0.000000000000000 (1 1 1 0 0 0 0 0 0 0 ) 42\n");
}

// Zeros of both signs and values that round to zero: only +0 itself is written without
// printf, and the others keep their sign as printf writes it.
TEST(QTableText, ZerosOfEitherSignAreWrittenAsPrintfWritesThem)
{
    QLambdaTable table = AgentTable();
    // Loading makes state 0 a visited one, so that ToString writes it. The values are then set
    // directly in the entries.
    table.ReadFromString("0 0 0 0 0 0: 0 0 0 0 0 0 0 0 0 0 (1 1 1 1 1 1 1 1 1 1 ) 1");
    // The rounding edge at fifteen decimals is 5e-16: -4e-16 rounds to zero and keeps its minus
    // sign, while 6e-16 rounds up to 0.000000000000001.
    const double values[10] = {0.0, -0.0, -1e-20, 1e-20, -4e-16, 6e-16, 0.0, -0.0, 1.0, -1.0};
    for (int j = 0; j < 10; ++j)
        table.m_vecEntries[0][j].m_dValue = values[j];
    EXPECT_EQ(table.ToString(), "0 0 0 0 0 0: 0.000000000000000 -0.000000000000000 -0.000000000000000 "
                                "0.000000000000000 -0.000000000000000 0.000000000000001 0.000000000000000 "
                                "-0.000000000000000 1.000000000000000 -1.000000000000000 (1 1 1 1 1 1 1 1 1 1 ) 1\n");
}

// A loaded count at the int maximum: further updates leave it there (under the
// sanitizer build an overflow would stop the program), and it is written as it was read.
TEST(QTableText, AVisitCountAtTheMaximumStaysThereThroughUpdates)
{
    QLambdaTable table = AgentTable();
    table.ReadFromString("7 1 0 2 0 0 : -7.25 11.5 0 0 0 0 0 0 0 0 ( 1 1 1 0 0 0 0 0 0 0 ) 2147483647");
    const QState s(7, 1, 0, 2, 0, 0);
    ASSERT_EQ(table.GetVisitCount(s), 2147483647);
    for (int k = 0; k < 3; ++k)
        table.Update(s, 1, s, 0, 1);
    EXPECT_EQ(table.GetVisitCount(s), 2147483647);
    const std::string text = table.ToString();
    // The last 12 characters are the space, the ten digits and the newline, so a sign or a
    // different number in the count would show.
    EXPECT_EQ(text.substr(text.size() - 12), " 2147483647\n");
}

TEST(QTableText, ReadingStopsQuietlyAtALineWithoutANumber)
{
    QLambdaTable table = AgentTable();
    // The word in the second line ends the reading without an assertion. The third line is well
    // formed but is not reached, so its state stays unvisited.
    table.ReadFromString("0 0 0 0 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 ) 5\n"
                         "end\n"
                         "1 0 0 0 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 ) 5\n");
    EXPECT_EQ(table.m_iEncountered, 1);
    EXPECT_TRUE(table.IsVisited(QState(0, 0, 0, 0, 0, 0)));
    EXPECT_FALSE(table.IsVisited(QState(1, 0, 0, 0, 0, 0)));
}

struct BrokenLine
{
    const char* name;
    const char* tail;  // what follows the line "3 1 0 2 0 0"
};

class QTableTruncated : public testing::TestWithParam<BrokenLine>
{
};

// A state must take over nothing from a line until the line has been read to its end. Values or
// flags stored while parsing would be left behind in a state that is not marked as visited.
TEST_P(QTableTruncated, ALineThatBreaksOffEndsTheTableAndLeavesItsStateUntouched)
{
    QLambdaTable table = AgentTable();
    const std::string good = "0 0 0 0 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 0 0 0 0 0 0 0 ) 5\n";
    table.ReadFromString(good + "3 1 0 2 0 0" + GetParam().tail);
    const QState broken(3, 1, 0, 2, 0, 0);
    EXPECT_EQ(table.m_iEncountered, 1);
    // Three is the number of allowed actions in the good line, so the flags of the broken line
    // were not counted either.
    EXPECT_EQ(table.m_iEncounteredActions, 3);
    EXPECT_FALSE(table.IsVisited(broken));
    EXPECT_EQ(table.GetVisitCount(broken), 0);
    for (int j = 0; j < 10; ++j)
    {
        // These are the defaults of a fresh entry: value 0 and allowed.
        EXPECT_EQ(table.GetValue(broken, j), 0.0);
        EXPECT_TRUE(table.IsAllowed(broken, j));
    }
    QLambdaTable goodOnly = AgentTable();
    goodOnly.ReadFromString(good);
    EXPECT_EQ(table.ToString(), goodOnly.ToString());
}

// One break at each stage of a line. The last row is complete in length but has a flag of 2, which
// ends the table in the same way as missing text.
INSTANTIATE_TEST_SUITE_P(Cases, QTableTruncated,
                         testing::Values(BrokenLine{"AfterTheDimensions", ""}, BrokenLine{"InTheValues", ": 1.5 2.5 3.5"},
                                         BrokenLine{"InTheFlags", ": 1 2 3 4 5 6 7 8 9 10 (1 1 1"},
                                         BrokenLine{"BeforeTheCount", ": 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 )"},
                                         BrokenLine{"FlagNotZeroOrOne", ": 1 2 3 4 5 6 7 8 9 10 (1 2 1 1 1 1 1 1 1 1 ) 5\n"}),
                         [](const testing::TestParamInfo<BrokenLine>& info) { return std::string(info.param.name); });

TEST(QTableText, ALineOutsideTheStateSpaceIsRefusedBeforeAnythingIsStored)
{
    const std::string text = "0 0 0 0 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 ) 5\n"
                             "0 0 0 11 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 ) 5\n";
    {
        // With assertions active the read throws. The block gives this pass its own table, so the
        // second pass starts from a fresh one.
        QLambdaTable table = AgentTable();
        EXPECT_THROW(table.ReadFromString(text), AssertionError);
    }
    IgnoringAsserts ignore;
    QLambdaTable table = AgentTable();
    table.ReadFromString(text);
    // Exactly one assertion is recorded for the bad line. A second one would mean that the reader
    // had gone on to use the state it had just refused.
    EXPECT_EQ(IgnoringAsserts::Texts().size(), 1u);
    EXPECT_EQ(table.m_iEncountered, 1);
}

class QTableFile : public learningtest::TempDirTest
{
};

TEST_F(QTableFile, WriteReplacesTheFileAndLeavesNoTemporary)
{
    const auto path = m_Dir / "GUIQTable.txt";
    {
        std::ofstream old(path);
        old << "an older table\n";
    }
    QLambdaTable table = AgentTable();
    table.ReadFromString(g_strInitialQTable);
    table.Write(path.string());
    EXPECT_EQ(ReadWholeFile(path), g_strInitialQTable);
    // Counts entries of any name, so a temporary file would be found wherever in the folder it was
    // left.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_Dir))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(QTableFile, AWriteThatCannotCompleteLeavesTheOldTableWhole)
{
    const auto path = m_Dir / "GUIQTable.txt";
    {
        std::ofstream old(path);
        old << "an older table\n";
    }
    QLambdaTable table = AgentTable();
    table.ReadFromString(g_strInitialQTable);
    std::string reason;
    {
        // The table has 79 lines of well over 100 characters each, so it cannot fit in 1024 bytes
        // and the write fails part of the way through. The limit ends with this block, before the
        // checks.
        FileSizeLimit full(1024);
        EXPECT_FALSE(table.Write(path.string(), &reason));
    }
    // The reason is the system's text for the failed write itself and must not be replaced by that
    // of a later clean-up step.
    EXPECT_EQ(reason, std::strerror(EFBIG));
    EXPECT_EQ(ReadWholeFile(path), "an older table\n");
    EXPECT_EQ(FolderNames(m_Dir), std::set<std::string>{"GUIQTable.txt"});
}

// The table once went through a fixed name, opened as found: another file's link there
// had the table written into that file, a FIFO held the game.
TEST_F(QTableFile, NothingLyingAtTheOldTemporaryNameIsOpened)
{
    const auto path = m_Dir / "GUIQTable.txt";
    const auto oldName = m_Dir / "GUIQTable.txt.tmp";
    const auto other = m_Dir / "someone-elses.txt";
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*make)(const std::filesystem::path& at, const std::filesystem::path& other);
    };
    const Case cases[] = {
        {"a link to another file",
         [](const std::filesystem::path& at, const std::filesystem::path& other) {
             std::filesystem::create_symlink(other, at);
         }},
        {"a FIFO", [](const std::filesystem::path& at, const std::filesystem::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"a folder",
         [](const std::filesystem::path& at, const std::filesystem::path&) { std::filesystem::create_directory(at); }},
    };
    QLambdaTable table = AgentTable();
    table.ReadFromString(g_strInitialQTable);
    for (const Case& c : cases)
    {
        // Each case starts from an empty folder, since the previous one leaves its table and the
        // thing at the old name behind.
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        std::ofstream(other) << "not the game's";
        c.make(oldName, other);
        // symlink_status does not follow links, so for the first case this is the type of the link
        // and not of the file it points to.
        const auto kind = std::filesystem::symlink_status(oldName).type();

        // Opening a FIFO for writing blocks until someone opens it for reading. The write runs in
        // a thread of its own so that such a block becomes a failure after ten seconds and does
        // not hang the test.
        std::future<bool> written = std::async(std::launch::async, [&] { return table.Write(path.string()); });
        if (written.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        {
            // A reader lets a writer stuck in open() go on, and the test end.
            const int reader = open(oldName.c_str(), O_RDONLY | O_NONBLOCK);
            written.wait();
            close(reader);
            ADD_FAILURE() << c.what << " held the write";
        }
        EXPECT_TRUE(written.get()) << c.what;

        EXPECT_EQ(ReadWholeFile(path), g_strInitialQTable) << c.what;
        // Had the link been used as the temporary file and renamed, the table's own name would now
        // be a link.
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.what;
        EXPECT_EQ(ReadWholeFile(other), "not the game's") << c.what;
        EXPECT_EQ(std::filesystem::symlink_status(oldName).type(), kind) << c.what;
        EXPECT_EQ(FolderNames(m_Dir), (std::set<std::string>{"GUIQTable.txt", "GUIQTable.txt.tmp", "someone-elses.txt"}))
            << c.what << ": no temporary file is left";
    }
}

// Two games ending a learner's match together in one folder: whichever is last, the
// table is one of the two, whole.
TEST_F(QTableFile, TwoTablesWrittenAtOnceAreEachWhole)
{
    const auto path = m_Dir / "GUIQTable.txt";
    QLambdaTable first = AgentTable();
    first.ReadFromString(g_strInitialQTable);
    QLambdaTable second = AgentTable();
    second.ReadFromString("0 0 0 0 0 0: 1 2 3 4 5 6 7 8 9 10 (1 1 1 1 1 1 1 1 1 1 ) 1");
    const std::string texts[] = {first.ToString(), second.ToString()};
    // Which write finishes last depends on the scheduling, so the race is run twenty times.
    for (int round = 0; round < 20; ++round)
    {
        // Each thread works on its own table object, so the path is all that the two have in
        // common. With a shared temporary name one could rename the file while the other was still
        // filling it.
        std::future<bool> a = std::async(std::launch::async, [&] { return first.Write(path.string()); });
        std::future<bool> b = std::async(std::launch::async, [&] { return second.Write(path.string()); });
        // Both results are collected before the file is read, so neither write is still under way.
        EXPECT_TRUE(a.get());
        EXPECT_TRUE(b.get());
        const std::string table = ReadWholeFile(path);
        EXPECT_TRUE(table == texts[0] || table == texts[1]) << "round " << round << ": a table of " << table.size()
                                                            << " bytes";
    }
    EXPECT_EQ(FolderNames(m_Dir), std::set<std::string>{"GUIQTable.txt"});
}

// A table in a shared folder is written as the settings are: through its link, with the
// mode (and, for root, the owner) of the file it replaces.
TEST_F(QTableFile, ATableKeepsItsLinkModeAndOwner)
{
    const auto kept = m_Dir / "lab" / "table.txt";
    const auto path = m_Dir / "GUIQTable.txt";
    std::filesystem::create_directories(kept.parent_path());
    std::ofstream(kept) << "an older table\n";
    // The mode is set explicitly because the umask may have removed bits when the file was
    // created. 0664 differs from the 0600 of a new table, so it shows that the mode was carried
    // over.
    ASSERT_EQ(chmod(kept.c_str(), 0664), 0);
    const bool isRoot = geteuid() == 0;
    if (isRoot)
    {
        ASSERT_EQ(chown(kept.c_str(), 4321, 4321), 0);
    }
    // The relative target is resolved from the folder of the link, which is m_Dir and not the
    // working folder.
    std::filesystem::create_symlink("lab/table.txt", path);

    QLambdaTable table = AgentTable();
    table.ReadFromString(g_strInitialQTable);
    ASSERT_TRUE(table.Write(path.string()));

    // Renaming the new file onto the given path would have put a regular file in place of the link
    // and left the old table in "lab".
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadWholeFile(kept), g_strInitialQTable);
    struct stat info{};
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    // The mask removes the file type bits of st_mode and keeps the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    if (isRoot)
    {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4321u);
    }
    // A table made for the first time is the player's own.
    std::filesystem::remove(path);
    ASSERT_TRUE(table.Write(path.string()));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, geteuid());

    // A link to a folder is not the game's to replace.
    std::filesystem::remove(path);
    std::filesystem::create_symlink("lab", path);
    std::string reason;
    EXPECT_FALSE(table.Write(path.string(), &reason));
    // This refusal has a text of its own and not a system error, so callers cannot expect the
    // reason to be an errno message in every case.
    EXPECT_EQ(reason, "it is a link to something that is not a regular file");
    EXPECT_EQ(FolderNames(m_Dir / "lab"), std::set<std::string>{"table.txt"});
}

// Root started in a player's working folder: the table it makes there is the player's
// (0600, as ever), so the player can read it; one made through a link belongs to the owner
// of the folder the link ends in; one made in root's own folder stays root's.
TEST_F(QTableFile, ATableRootMakesInAPlayersFolderIsThePlayers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a file for another user";
    struct Owned
    {
        const char* folder;
        uid_t uid;
        gid_t gid;
    };
    // User and group differ within and between the two player folders, so the test can tell which
    // folder an owner was taken from and whether both ids were set.
    for (const Owned& owned : {Owned{"work", 4321, 4322}, Owned{"lab", 4323, 4324}, Owned{"mine", 0, 0}})
    {
        const auto folder = m_Dir / owned.folder;
        std::filesystem::create_directory(folder);
        ASSERT_EQ(chown(folder.c_str(), owned.uid, owned.gid), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
    // The link is resolved from "work" and leads to lab/table.txt, which does not exist yet. The
    // new file must take the owner of "lab", where it is made, and not that of the folder holding
    // the link.
    std::filesystem::create_symlink("../lab/table.txt", m_Dir / "work" / "linked.txt");
    struct Case
    {
        const char* what;
        const char* written;  // from the working folder
        const char* made;     // under the test's folder
        uid_t uid;
        gid_t gid;
    };
    const Case cases[] = {
        {"the game's own name", "GUIQTable.txt", "work/GUIQTable.txt", 4321, 4322},
        {"a path through the folder above", "../work/GUIQTable.txt", "work/GUIQTable.txt", 4321, 4322},
        {"a link into another player's folder", "linked.txt", "lab/table.txt", 4323, 4324},
        {"root's own folder", "../mine/GUIQTable.txt", "mine/GUIQTable.txt", 0, 0},
    };
    // Puts the working folder back when the test ends, also when an ASSERT returns early. It has
    // to be created before the change below, because it notes the current folder as it is
    // constructed.
    struct BackAfterwards
    {
        std::filesystem::path folder = std::filesystem::current_path();
        ~BackAfterwards() { std::filesystem::current_path(folder); }
    } back;
    std::filesystem::current_path(m_Dir / "work");
    QLambdaTable table = AgentTable();
    table.ReadFromString(g_strInitialQTable);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto made = m_Dir / c.made;
        // The first two cases make the same file. Without the removal the second would replace an
        // existing table and could simply take over its owner.
        std::filesystem::remove(made);
        ASSERT_TRUE(table.Write(c.written));
        struct stat info{};
        // lstat does not follow links, so the name itself has to be the new regular file.
        ASSERT_EQ(lstat(made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, c.uid);
        EXPECT_EQ(info.st_gid, c.gid);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
}

TEST_F(QTableFile, ATargetThatCannotBeReplacedLeavesNoTemporaryBehind)
{
    const auto path = m_Dir / "GUIQTable.txt";
    // An empty folder takes the table's name, so a finished file cannot be renamed onto it.
    std::filesystem::create_directory(path);
    QLambdaTable table = AgentTable();
    EXPECT_NO_THROW(table.Write(path.string()));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "GUIQTable.txt.tmp"));
}

TEST(QTableText, HugeValuesAreWrittenWhole)
{
    QLambdaTable table = AgentTable();
    // At fifteen decimals -1e300 takes 318 characters: the sign, 301 digits, the point and 15
    // decimals. It would not fit a buffer sized for ordinary values.
    table.ReadFromString("0 0 0 0 0 0: -1e300 0 0 0 0 0 0 0 0 0 (1 1 1 0 0 0 0 0 0 0 ) 1");
    const std::string text = table.ToString();
    // The flags, the count and the newline make up the last 25 characters, so a cut anywhere in
    // the long number or after it would be noticed.
    EXPECT_EQ(text.rfind("(1 1 1 0 0 0 0 0 0 0 ) 1\n"), text.size() - 25);
    QLambdaTable reread = AgentTable();
    reread.ReadFromString(text);
    EXPECT_EQ(reread.GetValue(QState(0, 0, 0, 0, 0, 0), 0), -1e300);
}

TEST_F(QTableFile, AnUnwritablePathLeavesNoFileAndNoMessage)
{
    // The parent folder does not exist, and the write must not create it.
    const auto path = m_Dir / "missing" / "GUIQTable.txt";
    QLambdaTable table = AgentTable();
    table.ReadFromString(g_strInitialQTable);
    EXPECT_NO_THROW(table.Write(path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// What Write answers: true when the table is in place, otherwise false with the system's
// reason, the target as it was and no temporary file left of its own.
struct WriteOutcome
{
    const char* m_pszName;
    // Prepares the folder; returns the path to write.
    std::filesystem::path (*m_pfnPrepare)(const std::filesystem::path& dir);
    // An errno value. The test compares the reported reason with its strerror text.
    int m_iError;  // 0: the write succeeds
    bool m_bNeedsPermissions;  // which do not stop root: run as an ordinary user
};

// TempDirTest already is a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second testing::Test base.
class QTableWriteOutcome : public learningtest::TempDirTest, public ::testing::WithParamInterface<WriteOutcome>
{
};

TEST_P(QTableWriteOutcome, ReportsSuccessOrTheReasonAndLeavesNoTemporary)
{
    const WriteOutcome& c = GetParam();
    // The whole case is held in a lambda so that the same steps can run either directly or as an
    // ordinary user.
    const auto row = [&] {
        const std::filesystem::path path = c.m_pfnPrepare(m_Dir);
        const std::filesystem::path temporary = path.string() + ".tmp";
        const bool blockedTemporary = std::filesystem::is_directory(temporary);
        QLambdaTable table = AgentTable();
        table.ReadFromString(g_strInitialQTable);
        // A marker text, to show that a successful write leaves the caller's string as it was.
        std::string reason = "untouched";
        const bool written = table.Write(path.string(), &reason);
        // Gives the owner full rights again after the read-only case, so that the folder can be
        // searched and cleared. The result and the reason are already stored by then.
        std::filesystem::permissions(m_Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        if (c.m_iError == 0)
        {
            EXPECT_TRUE(written);
            EXPECT_EQ(reason, "untouched");
            EXPECT_EQ(ReadWholeFile(path), g_strInitialQTable);
        }
        else
        {
            EXPECT_FALSE(written);
            EXPECT_EQ(reason, std::strerror(c.m_iError));
            EXPECT_FALSE(std::filesystem::is_regular_file(path));
        }
        EXPECT_EQ(std::filesystem::is_directory(temporary), blockedTemporary);
        EXPECT_FALSE(std::filesystem::is_regular_file(temporary));
    };
    // Root may write to a read-only folder, so under root the EACCES case would succeed. It is
    // therefore run without root's rights.
    c.m_bNeedsPermissions ? RunAsOrdinaryUser({m_Dir}, row) : row();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QTableWriteOutcome,
    ::testing::Values(
        WriteOutcome{"AWritableFolder", [](const std::filesystem::path& dir) { return dir / "GUIQTable.txt"; }, 0,
                     false},
        WriteOutcome{"AMissingFolder",
                     [](const std::filesystem::path& dir) { return dir / "missing" / "GUIQTable.txt"; }, ENOENT,
                     false},
        WriteOutcome{"ATargetThatIsAFolder",
                     [](const std::filesystem::path& dir) {
                         // Renaming a regular file onto a folder fails with EISDIR, even when the
                         // folder is empty.
                         std::filesystem::create_directory(dir / "GUIQTable.txt");
                         return dir / "GUIQTable.txt";
                     },
                     EISDIR, false},
        WriteOutcome{"AReadOnlyFolder",
                     [](const std::filesystem::path& dir) {
                         // Read and execute without write: names in the folder can be looked up,
                         // but no file can be created in it.
                         std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
                         return dir / "GUIQTable.txt";
                     },
                     EACCES, true}),
    [](const ::testing::TestParamInfo<WriteOutcome>& info) { return std::string(info.param.m_pszName); });
