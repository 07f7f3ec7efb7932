// The table trainer's pieces: the initial table's layout, the reduction of a trained
// table to it, the carried chain, the worker processes, and the paired comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <tuple>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "ScopedTempDir.h"
#include "TrainedDataFormat.h"
#include "agents/QLambdaTable.h"
#include "agents/QPlayer.h"
#include "tools/train_qtable/InitialTableLayout.h"
#include "tools/train_qtable/QTableTrainer.h"

using namespace training;

namespace
{
// Built with the player's own learning constants and action count. A table made here holds no
// entries until a text is read in or flags are applied, so each test starts from its own empty
// table.
QLambdaTable NewTable() { return QLambdaTable(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS); }

// A table in which every listed state was visited, with a value in every action
// (disallowed ones included, all allowed here) and a visit count of its own, plus one
// state outside the layout.
QLambdaTable TrainedLookingTable()
{
    // The table is written as text and parsed, so values, flags and counts all go in through
    // ReadFromString, as they do for a table from a file.
    std::string text;
    char buffer[64];
    // k numbers the states in layout order and is the only thing that tells their values and
    // counts apart. The tests recompute what they expect from a state's index in States(), so the
    // order here must stay the same.
    int k = 0;
    std::vector<QState> states = InitialTableLayout::States();
    // Appended last so that the listed states keep their indices. This one gets k = 79 and a count
    // of 89, clearly visited, so only its absence from the layout can be why a reduction drops it.
    states.emplace_back(2, 1, 5, 3, 0, 0);
    for (const QState& s : states)
    {
        std::snprintf(buffer, sizeof buffer, "%d %d %d %d %d %d: ", s.dim1, s.dim2, s.dim3, s.dim4, s.dim5, s.dim6);
        text += buffer;
        for (int a = 0; a < QPlayer::ACTIONS; ++a)
        {
            // Action a of state k holds 0.5 * a - 0.25 * k, for example 2.0 - 0.75 = 1.25 for
            // action 4 of state 3. Multiples of 0.25 survive six decimals unrounded, which lets
            // the tests compare for equality after the trip through text.
            std::snprintf(buffer, sizeof buffer, "%.6f ", 0.5 * a - 0.25 * k);
            text += buffer;
        }
        text += "(1 1 1 1 1 1 1 1 1 1 ) " + std::to_string(10 + k) + "\n";
        ++k;
    }
    QLambdaTable table = NewTable();
    table.ReadFromString(text);
    return table;
}

} // namespace

TEST(InitialTableLayoutTest, ListsSeventyNineStatesWithThreeHundredTwentyOneAllowedActions)
{
    const std::vector<QState>& states = InitialTableLayout::States();
    ASSERT_EQ(states.size(), 79u);
    int allowed = 0;
    // Indexed directly by dim1, so this relies on the layout using only the values 0 to 8.
    int perDim1[9] = {};
    for (const QState& s : states)
    {
        perDim1[s.dim1] += 1;
        for (int a = 0; a < 10; ++a)
            allowed += InitialTableLayout::IsAllowed(s.dim1, a) ? 1 : 0;
    }
    EXPECT_EQ(allowed, 321);
    // These nine sum to the 79 states checked above; the split shows which situation gained or
    // lost a state when the total is off.
    const int expected[9] = {10, 10, 10, 10, 8, 7, 7, 9, 8};
    for (int d = 0; d < 9; ++d)
        EXPECT_EQ(perDim1[d], expected[d]) << "dim1 " << d;
    // Text order: dim1 outermost, so indices sorted by (dim1, dim2, dim3, dim4).
    for (size_t i = 1; i < states.size(); ++i)
    {
        const QState& a = states[i - 1];
        const QState& b = states[i];
        // Strictly less also rules out duplicates. dim5 and dim6 are left out of the key, so two
        // states differing only in those would fail here as well.
        EXPECT_LT(std::tie(a.dim1, a.dim2, a.dim3, a.dim4), std::tie(b.dim1, b.dim2, b.dim3, b.dim4));
    }
}

TEST(InitialTableLayoutTest, FlagsApplyToEveryStateOfASituation)
{
    QLambdaTable table = NewTable();
    InitialTableLayout::ApplyAllowedFlags(table);
    // The flags are set without reading a table, and the checks below show they depend on dim1
    // alone: 2 allows actions 1 to 3 whatever the other dimensions are, and 4 allows six actions.
    const QState far(2, 1, 9, 10, 2, 2);  // a state no initial table lists
    for (int a = 0; a < 10; ++a)
        EXPECT_EQ(table.IsAllowed(far, a), a >= 1 && a <= 3) << a;
    EXPECT_EQ(table.CountAllowedActions(QState(4, 0, 0, 0, 0, 0)), 6);
}

TEST(InitialTableLayoutTest, ReductionKeepsExactlyTheListedStatesWithTheirRealCounts)
{
    QLambdaTable trained = TrainedLookingTable();
    std::vector<QState> missing;
    const std::string text = InitialTableLayout::Reduce(trained, &missing);
    EXPECT_TRUE(missing.empty());
    const std::vector<std::string> lines = trainingtest::Lines(text);
    ASSERT_EQ(lines.size(), 79u);
    // The first and last lines are fixed texts, not the trained values of those two states, which
    // is why the loop over the states below skips both ends.
    EXPECT_EQ(lines.front(), InitialTableLayout::FIRST_LINE);
    EXPECT_EQ(lines.back(), InitialTableLayout::LAST_LINE);

    QLambdaTable back = NewTable();
    back.ReadFromString(text);
    EXPECT_EQ(back.m_iEncountered, 79);
    EXPECT_EQ(back.m_iEncounteredActions, 321);
    // Writing the parsed table again must give the same characters, so number format, order and
    // flags lose nothing between writer and reader.
    EXPECT_EQ(back.ToString(), text);
    const std::vector<QState>& states = InitialTableLayout::States();
    for (size_t k = 1; k + 1 < states.size(); ++k)
    {
        const QState& s = states[k];
        EXPECT_EQ(back.GetVisitCount(s), 10 + (int)k);
        for (int a = 0; a < 10; ++a)
        {
            // A trained value under a disallowed action must come back as 0. For k = 20, a state
            // with dim1 2, action 3 keeps 1.5 - 5 = -3.5, while action 5 had -2.5 in the trained
            // table and reads 0.
            const double want = InitialTableLayout::IsAllowed(s.dim1, a) ? 0.5 * a - 0.25 * (double)k : 0.0;
            EXPECT_DOUBLE_EQ(back.GetValue(s, a), want);
        }
    }
    EXPECT_FALSE(back.IsVisited(QState(2, 1, 5, 3, 0, 0)));
}

TEST(InitialTableLayoutTest, ReductionReportsListedStatesTrainingNeverVisited)
{
    QLambdaTable trained = TrainedLookingTable();
    const QState unvisited(5, 1, 0, 2, 0, 0);
    // Only the count is cleared and the values stay, so the reduction has to judge by visits and
    // not by whether the entry holds numbers.
    trained.m_vecVisitCounts[unvisited.Index()] = 0;  // as good as never visited
    std::vector<QState> missing;
    InitialTableLayout::Reduce(trained, &missing);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], unvisited);
}

TEST(InitialTableLayoutTest, UnreachedStatesCanStandAsUntrainedEntries)
{
    QLambdaTable trained = TrainedLookingTable();
    const QState unvisited(5, 1, 0, 2, 0, 0);
    trained.m_vecVisitCounts[unvisited.Index()] = 0;

    // Left out by default, so the text is short of the structure.
    std::vector<QState> missing;
    EXPECT_EQ(trainingtest::Lines(InitialTableLayout::Reduce(trained, &missing)).size(), 78u);

    // Or written with every value 0 and its real count 0; the rest is untouched.
    missing.clear();
    const std::string text = InitialTableLayout::Reduce(trained, &missing, true);
    ASSERT_EQ(missing.size(), 1u);
    QLambdaTable back = NewTable();
    back.ReadFromString(text);
    // The encountered counter covers entries read from the text, so the state with count 0 is
    // still one of the 79.
    EXPECT_EQ(back.m_iEncountered, 79);
    EXPECT_EQ(back.m_iEncounteredActions, 321);
    EXPECT_EQ(back.ToString(), text);
    EXPECT_EQ(back.GetVisitCount(unvisited), 0);
    for (int a = 0; a < 10; ++a)
    {
        EXPECT_EQ(back.GetValue(unvisited, a), 0.0) << a;
        EXPECT_EQ(back.IsAllowed(unvisited, a), InitialTableLayout::IsAllowed(5, a)) << a;
    }
}

TEST(InitialTableLayoutTest, ZeroedTableKeepsTheStructureAndCounts)
{
    QLambdaTable trained = TrainedLookingTable();
    // The list of missing states is optional; null is passed when the caller doesn't need it.
    const std::string text = InitialTableLayout::Reduce(trained, nullptr);
    const std::string zeroed = InitialTableLayout::Zeroed(text);
    QLambdaTable a = NewTable();
    QLambdaTable b = NewTable();
    a.ReadFromString(text);
    b.ReadFromString(zeroed);
    EXPECT_EQ(b.m_iEncountered, 79);
    EXPECT_EQ(b.m_iEncounteredActions, 321);
    for (const QState& s : InitialTableLayout::States())
    {
        // Counts are compared with those of the unzeroed text, so a zeroed table differs from it
        // in values only.
        EXPECT_EQ(b.GetVisitCount(s), a.GetVisitCount(s));
        for (int act = 0; act < 10; ++act)
        {
            EXPECT_EQ(b.IsAllowed(s, act), a.IsAllowed(s, act));
            EXPECT_EQ(b.GetValue(s, act), 0.0);
        }
    }
}

TEST(PairedComparisonTest, MeansAndNormalIntervalOfThePairedDifference)
{
    // Each result is seed, learner score, opponent score, so {1, 3, 2} is a goal difference of 1.
    // Both lists hold the same seeds in the same order, as pairing requires.
    std::vector<MatchResult> a = {{1, 3, 2}, {2, 4, 2}, {3, 5, 2}};  // differences 1, 2, 3
    std::vector<MatchResult> b = {{1, 1, 1}, {2, 0, 0}, {3, 2, 2}};  // 0 each
    const PairedComparison c = PairedComparison::Of(a, b);
    EXPECT_EQ(c.m_iCount, 3);
    EXPECT_DOUBLE_EQ(c.m_dMeanA, 2.0);
    EXPECT_DOUBLE_EQ(c.m_dMeanB, 0.0);
    EXPECT_DOUBLE_EQ(c.m_dMeanDiff, 2.0);
    // The differences 1, 2, 3 have a sample variance of (1 + 0 + 1) / 2 = 1, so the standard error
    // is 1 / sqrt(3) and the half width about 1.13. Dividing by 3 instead of 2 would give a
    // narrower interval and fail.
    EXPECT_NEAR(c.m_dLow, 2.0 - 1.96 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(c.m_dHigh, 2.0 + 1.96 / std::sqrt(3.0), 1e-12);
}

// Matches of the chain replay from their seed, carry the table on (counts only grow), and
// the worker processes deliver what playing in this process gives.
TEST(QTableTrainerTest, MatchesReplayCarryTheTableAndWorkersAgree)
{
    const std::string start = trainingtest::ReadFile(std::string(DRAVIK_RESOURCES_DIR) + "/qtable/initial.txt");
    trainingtest::ScopedTempDir dir("dravik_qtable_test");
    QTableTrainer trainer(dir.Path());
    std::string endA, endB;
    const MatchResult a = trainer.PlayMatch(start, 11, &endA);
    const MatchResult b = trainer.PlayMatch(start, 11, &endB);
    EXPECT_EQ(a.m_iLearnerScore, b.m_iLearnerScore);
    EXPECT_EQ(a.m_iOpponentScore, b.m_iOpponentScore);
    EXPECT_EQ(endA, endB);

    QLambdaTable before = NewTable();
    QLambdaTable after = NewTable();
    before.ReadFromString(start);
    after.ReadFromString(endA);
    long long sumBefore = 0, sumAfter = 0;
    // The slot-by-slot check catches an entry lost on the way, which a larger total could hide;
    // the total then proves that the match added visits at all.
    for (int slot = 0; slot < QState::STATE_COUNT; ++slot)
    {
        EXPECT_GE(after.m_vecVisitCounts[slot], before.m_vecVisitCounts[slot]);
        sumBefore += before.m_vecVisitCounts[slot];
        sumAfter += after.m_vecVisitCounts[slot];
    }
    EXPECT_GT(sumAfter, sumBefore);

    const std::vector<unsigned int> seeds = {11, 12, 13};
    // Three seeds for two workers, so one worker must play more than one match. Results have to
    // come back in seed order, and each match must begin from the start table, not from what the
    // worker's previous match left behind.
    const std::vector<MatchResult> viaWorkers = trainer.PlaySeeds(start, seeds, 2);
    ASSERT_EQ(viaWorkers.size(), 3u);
    EXPECT_EQ(viaWorkers[0].m_iLearnerScore, a.m_iLearnerScore);
    EXPECT_EQ(viaWorkers[0].m_iOpponentScore, a.m_iOpponentScore);
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const MatchResult here = trainer.PlayMatch(start, seeds[i], nullptr);
        EXPECT_EQ(viaWorkers[i].m_uSeed, seeds[i]);
        EXPECT_EQ(viaWorkers[i].GoalDifference(), here.GoalDifference()) << "seed " << seeds[i];
    }
}

// Worker processes at the same time, each leaving its tables under a name of its own:
// through one shared temporary name they would fail each other's writes.
TEST(QTableTrainerTest, WorkersWriteTheirTablesToFilesOfTheirOwn)
{
    const std::string start = trainingtest::ReadFile(std::string(DRAVIK_RESOURCES_DIR) + "/qtable/initial.txt");
    trainingtest::ScopedTempDir dir("dravik_qtable_workers");
    QTableTrainer trainer(dir.Path());
    // The counter is global and may already be above zero from earlier tests in this process, so
    // only its change counts.
    const int failures = g_iTableWriteFailures;
    trainer.TrainChains(start, 21, 1, 2, nullptr);
    // Four matches on two workers still leave two files: the name belongs to the worker, not to
    // the match.
    trainer.PlaySeeds(start, {21, 22, 23, 24}, 2);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find("QTable") != std::string::npos)
            names.insert(entry.path().filename().string());
    // Comparing the whole set also catches a leftover temporary file with QTable in its name.
    EXPECT_EQ(names, (std::set<std::string>{"chain0-QTable.txt", "chain1-QTable.txt", "worker0-QTable.txt",
                                            "worker1-QTable.txt"}));
    EXPECT_EQ(g_iTableWriteFailures, failures);
}

TEST(QTableTrainerTest, ChainsMergeByVisitWeightedValuesAndSummedCounts)
{
    const std::string a = "0 0 0 0 0 0: 1 1 1 0 0 0 0 0 0 0 (1 1 1 0 0 0 0 0 0 0 ) 1\n"
                          "2 1 0 0 0 0: 0 4 0 0 0 0 0 0 0 0 (0 1 1 1 0 0 0 0 0 0 ) 2\n";
    const std::string b = "0 0 0 0 0 0: 2 2 2 0 0 0 0 0 0 0 (1 1 1 0 0 0 0 0 0 0 ) 3\n";
    QLambdaTable merged = NewTable();
    // The first state is in both chains: counts 1 + 3 = 4 and value (1 * 1 + 3 * 2) / 4 = 1.75.
    // The second is only in the first chain, so it keeps its value, count and flags undiluted.
    merged.ReadFromString(QTableTrainer::MergeTables({a, b}));
    const QState both(0, 0, 0, 0, 0, 0);
    const QState one(2, 1, 0, 0, 0, 0);
    EXPECT_EQ(merged.m_iEncountered, 2);
    EXPECT_EQ(merged.GetVisitCount(both), 4);
    EXPECT_DOUBLE_EQ(merged.GetValue(both, 0), 1.75);
    EXPECT_EQ(merged.GetVisitCount(one), 2);
    EXPECT_DOUBLE_EQ(merged.GetValue(one, 1), 4.0);
    for (int act = 0; act < 10; ++act)
        EXPECT_EQ(merged.IsAllowed(one, act), act >= 1 && act <= 3) << act;
}

// Chains that went on from a table add only their own visits to it.
TEST(QTableTrainerTest, ChainsFromAStartTableAddOnlyTheirOwnVisits)
{
    const std::string start = "0 0 0 0 0 0: 1 0 0 0 0 0 0 0 0 0 (1 1 1 0 0 0 0 0 0 0 ) 2\n";
    const std::string a = "0 0 0 0 0 0: 3 0 0 0 0 0 0 0 0 0 (1 1 1 0 0 0 0 0 0 0 ) 4\n";  // 2 new visits
    const std::string b = "0 0 0 0 0 0: 5 0 0 0 0 0 0 0 0 0 (1 1 1 0 0 0 0 0 0 0 ) 2\n";  // none
    QLambdaTable merged = NewTable();
    // Both chains' counts include the start's 2 visits, so plain summing would count those twice
    // and give 6. Less the start, the chains add 2 and 0, for a total of 4.
    merged.ReadFromString(QTableTrainer::MergeTables({a, b}, start));
    const QState s(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(merged.GetVisitCount(s), 4);
    // The start's value 1 weighs 2 and the first chain's 3 weighs its 2 new visits, giving 2.0.
    // The second chain's 5 has weight 0 and leaves no trace.
    EXPECT_DOUBLE_EQ(merged.GetValue(s, 0), (2.0 * 1.0 + 2.0 * 3.0) / 4.0);
}
