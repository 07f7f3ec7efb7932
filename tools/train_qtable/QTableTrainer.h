// Trains the learning agent's initial table: chains of headless matches of the learning
// agent with the networks (side 2, as in the study) against the study's state machine,
// each match starting from the table the last one ended with; and the comparison of two
// starting tables over seeded matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace training
{
struct MatchResult
{
    unsigned int m_uSeed = 0;
    int m_iLearnerScore = 0;
    int m_iOpponentScore = 0;
    int GoalDifference() const { return m_iLearnerScore - m_iOpponentScore; }
};

struct ChainReport
{
    int m_iMatches = 0;
    int64_t m_llUpdates = 0;
    int m_iEncountered = 0;
    std::vector<MatchResult> m_vResults;
};

class QTableTrainer
{
public:
    // fileDir: where the agents leave their table files and the matches their logs. A
    // worker process puts its own name ("chain2-", "worker0-") before its files: workers
    // writing one file through one temporary name at the same time would fail each other.
    explicit QTableTrainer(const std::string& fileDir);

    // Plays matches seeds seed, seed+1, ...; the first starts from startText (with the
    // allowed flags applied to every state), every later one from the table the one
    // before ended with. Returns the final table text (every visited state).
    std::string TrainChain(const std::string& startText, unsigned int seed, int matches, ChainReport* report);

    // Several chains side by side in worker processes (chain c plays seeds seed + c *
    // matches onwards), merged into one table: per state the chains' new visits add up and
    // each action's value is the chains' values weighted by their new visits of the state.
    std::string TrainChains(const std::string& startText, unsigned int seed, int matches, int chains,
                            ChainReport* report);
    // The merge of TrainChains: each chain's visits beyond the start's count, with its
    // values weighted by them, on top of the start's own visits and values.
    static std::string MergeTables(const std::vector<std::string>& tables, const std::string& startText = "");

    // One match from the given starting table; the table it ends with goes to endText.
    MatchResult PlayMatch(const std::string& startText, unsigned int seed, std::string* endText);

    // Plays every seed from each starting text, spread over worker processes; results
    // in seed order.
    std::vector<MatchResult> PlaySeeds(const std::string& startText, const std::vector<unsigned int>& seeds,
                                       int workers);

private:
    std::string m_strFileDir;
    std::string m_strWorkerName;  // empty in the parent process
};

// Mean of the paired differences and its 95 % interval (normal approximation).
struct PairedComparison
{
    int m_iCount = 0;
    double m_dMeanA = 0.0;
    double m_dMeanB = 0.0;
    double m_dMeanDiff = 0.0;
    double m_dLow = 0.0;
    double m_dHigh = 0.0;
    static PairedComparison Of(const std::vector<MatchResult>& a, const std::vector<MatchResult>& b);
};
} // namespace training
