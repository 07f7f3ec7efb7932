// train_qtable: trains the learning agent's initial Q-table and measures what it is worth.
//
//   train_qtable [--seed S] [--matches M] [--chains C] [--eval-seed E] [--eval-matches N]
//                [--workers W] [--out FILE] [--work DIR] [--start TABLE]
//                [--save-full FILE] [--evaluate-incomplete 1] [--unreached-untrained 1]
//
// Plays a chain of M headless matches (seeds S, S+1, ...) of the learning agent with the
// networks (side 2) against the study's state machine (or C such chains side by side,
// seeds S + c M onwards, merged by visit-weighted values), starting from an empty table (or
// from the table text in the file TABLE, to go on training it; --save-full keeps the
// whole final table, every visited state, for that) and carrying the table from match to match; reduces the final table to the initial table's
// 79 states and writes it to FILE through the game's writer. Exit status 1 when a listed
// state was never visited (train longer) or the written text does not load back as the
// game's structure, or when FILE, the full table or a match's table in DIR cannot be
// written. Then, unless N is 0, compares over N paired seeds (E, E+1, ...) the
// learning agent starting from the trained table with it starting from the same
// structure with every value 0: both mean goal differences and the 95 % interval of
// their difference. With --evaluate-incomplete 1 that comparison is also made, for the
// record, when listed states are missing and no table is written. With
// --unreached-untrained 1 a listed state that training never reached is written as an
// untrained entry (every value 0, visit count 0) instead, and the table is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "agents/QLambdaTable.h"
#include "agents/QPlayer.h"
#include "tools/train_qtable/InitialTableLayout.h"
#include "tools/train_qtable/QTableTrainer.h"

using namespace training;

namespace
{
void Usage()
{
    std::fprintf(stderr, "usage: train_qtable [--seed S] [--matches M] [--chains C] [--eval-seed E] [--eval-matches N]\n"
                         "                    [--workers W] [--out FILE] [--work DIR] [--start TABLE]\n"
                         "                    [--save-full FILE] [--evaluate-incomplete 1] [--unreached-untrained 1]\n");
}
// The learning agent from the table against it from the same structure with every value
// 0, on the same seeds against the state machine.
void Compare(QTableTrainer& trainer, const std::string& table, unsigned int evalSeed, int evalMatches, int workers,
             const char* what)
{
    std::vector<unsigned int> seeds;
    for (int i = 0; i < evalMatches; ++i)
        seeds.push_back(evalSeed + (unsigned int)i);
    const std::vector<MatchResult> withTrained = trainer.PlaySeeds(table, seeds, workers);
    const std::vector<MatchResult> withZeros = trainer.PlaySeeds(InitialTableLayout::Zeroed(table), seeds, workers);
    const PairedComparison c = PairedComparison::Of(withTrained, withZeros);
    std::printf("comparison over %d seeds %u..%u against the state machine:\n", c.m_iCount, evalSeed,
                evalSeed + (unsigned int)(evalMatches - 1));
    std::printf("  mean goal difference from %s %.3f, from zeros %.3f\n", what, c.m_dMeanA, c.m_dMeanB);
    std::printf("  paired difference %.3f, 95%% interval [%.3f, %.3f]: %s\n", c.m_dMeanDiff, c.m_dLow, c.m_dHigh,
                c.m_dLow > 0.0 ? "above zero" : "NOT above zero");
}

// 1 when a match's learner could not leave its table in the work folder (each said why).
int TableFailuresStatus(const std::string& workDir)
{
    if (g_iTableWriteFailures == 0)
        return 0;
    std::fprintf(stderr, "%d of the matches' tables could not be written in %s\n", g_iTableWriteFailures,
                 workDir.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    unsigned int seed = 1;
    int matches = 100;
    unsigned int evalSeed = 100000;
    int evalMatches = 200;
    int workers = 8;
    int chains = 1;
    bool evaluateIncomplete = false;
    bool untrainedUnreached = false;
    std::string outPath = "initial.txt";
    std::string workDir = "/tmp";
    std::string startText;
    std::string fullPath;
    for (int i = 1; i < argc; i += 2)
    {
        if (i + 1 >= argc)
        {
            Usage();
            return 2;
        }
        const char* arg = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp(arg, "--seed") == 0)
            seed = (unsigned int)std::strtoul(value, nullptr, 10);
        else if (std::strcmp(arg, "--matches") == 0)
            matches = std::atoi(value);
        else if (std::strcmp(arg, "--eval-seed") == 0)
            evalSeed = (unsigned int)std::strtoul(value, nullptr, 10);
        else if (std::strcmp(arg, "--eval-matches") == 0)
            evalMatches = std::atoi(value);
        else if (std::strcmp(arg, "--evaluate-incomplete") == 0)
            evaluateIncomplete = std::atoi(value) != 0;
        else if (std::strcmp(arg, "--unreached-untrained") == 0)
            untrainedUnreached = std::atoi(value) != 0;
        else if (std::strcmp(arg, "--chains") == 0)
            chains = std::atoi(value);
        else if (std::strcmp(arg, "--workers") == 0)
            workers = std::atoi(value);
        else if (std::strcmp(arg, "--out") == 0)
            outPath = value;
        else if (std::strcmp(arg, "--work") == 0)
            workDir = value;
        else if (std::strcmp(arg, "--save-full") == 0)
            fullPath = value;
        else if (std::strcmp(arg, "--start") == 0)
        {
            std::ifstream start(value, std::ios::binary);
            std::ostringstream text;
            text << start.rdbuf();
            if (!start)
            {
                std::fprintf(stderr, "cannot read %s\n", value);
                return 2;
            }
            startText = text.str();
        }
        else
        {
            Usage();
            return 2;
        }
    }

    QTableTrainer trainer(workDir);
    ChainReport chain;
    const std::string trained = trainer.TrainChains(startText, seed, matches, chains, &chain);
    int sumDiff = 0;
    for (const MatchResult& r : chain.m_vResults)
        sumDiff += r.GoalDifference();
    std::printf("%d chains of %d matches (%d in all), seeds %u..%u, %d states visited, mean goal difference %.3f\n",
                chains > 1 ? chains : 1, matches, chain.m_iMatches, seed,
                seed + (unsigned int)((chains > 1 ? chains : 1) * matches - 1), chain.m_iEncountered,
                chain.m_iMatches > 0 ? (double)sumDiff / chain.m_iMatches : 0.0);

    QLambdaTable full(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    full.ReadFromString(trained);
    std::string reason;
    if (!fullPath.empty() && !full.Write(fullPath, &reason))
    {
        std::fprintf(stderr, "cannot write %s: %s\n", fullPath.c_str(), reason.c_str());
        return 1;
    }
    std::vector<QState> missing;
    const std::string reduced = InitialTableLayout::Reduce(full, &missing, untrainedUnreached);
    if (!missing.empty())
    {
        std::fprintf(stderr, "%zu listed states were never visited%s:", missing.size(),
                     untrainedUnreached ? "; written as untrained entries (values 0, count 0)" : "; train longer");
        for (const QState& s : missing)
            std::fprintf(stderr, " (%d %d %d %d %d %d)", s.dim1, s.dim2, s.dim3, s.dim4, s.dim5, s.dim6);
        std::fprintf(stderr, "\n");
    }
    if (!missing.empty() && !untrainedUnreached)
    {
        // No table is written. What the states that were visited are worth can still be
        // measured, for the record.
        if (evaluateIncomplete && evalMatches > 0)
            Compare(trainer, reduced, evalSeed, evalMatches, workers, "the incomplete table (not written)");
        TableFailuresStatus(workDir);
        return 1;
    }

    QLambdaTable table(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    table.ReadFromString(reduced);
    if (!table.Write(outPath, &reason))
    {
        std::fprintf(stderr, "cannot write %s: %s\n", outPath.c_str(), reason.c_str());
        return 1;
    }
    std::ifstream written(outPath, std::ios::binary);
    std::ostringstream back;
    back << written.rdbuf();
    QLambdaTable check(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    check.ReadFromString(back.str());
    long long visits = 0;
    for (const QState& s : InitialTableLayout::States())
        visits += check.GetVisitCount(s);
    std::printf("table: %d states, %d allowed actions, %lld visits, %zu characters -> %s\n", check.m_iEncountered,
                check.m_iEncounteredActions, visits, back.str().size(), outPath.c_str());
    if (check.m_iEncountered != InitialTableLayout::STATE_COUNT ||
        check.m_iEncounteredActions != InitialTableLayout::ALLOWED_ACTION_COUNT || back.str() != reduced ||
        check.ToString() != reduced)
    {
        std::fprintf(stderr, "the written table does not load back as the initial table's structure\n");
        return 1;
    }

    if (evalMatches > 0)
        Compare(trainer, reduced, evalSeed, evalMatches, workers, "the trained table");
    return TableFailuresStatus(workDir);
}
