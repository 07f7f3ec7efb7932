/*
 * Plays matches between a learning agent and a state machine to train a Q-table, and measures
 * tables against each other over seeded matches. A table travels as text: PlayMatch builds the
 * learner from one and can hand back the one it ends with, which TrainChain feeds into the next
 * match. TrainChains and PlaySeeds fork workers that do this in their own memory and answer
 * through a pipe in text lines, which the parent parses after reading to the end and before using
 * the child's exit status. MergeTables joins the chains' tables, and PairedComparison turns two
 * result lists into a mean difference with its interval.
 */
#include "tools/train_qtable/QTableTrainer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "agents/FSM3Player.h"
#include "agents/QPlayer.h"
#include "tools/train_nets/HeadlessMatch.h"
#include "tools/train_qtable/InitialTableLayout.h"

namespace training
{
namespace
{
constexpr int LEARNER_SIDE = 1;  // side 2, as in the study
constexpr int USE_NETS = 1;      // kind Qn

// Reads all of a descriptor.
std::string ReadAll(int fd)
{
    // Blocks until every write end of the pipe is closed, as only then does read return 0. A read
    // error also ends the loop, and what had arrived by then is returned.
    std::string data;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        data.append(buffer, (size_t)got);
    }
    return data;
}

void WriteAll(int fd, const std::string& data)
{
    // A pipe may take fewer bytes than offered, so p and left move on by what was accepted until
    // nothing remains or a write fails.
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0)
    {
        const ssize_t put = write(fd, p, left);
        if (put <= 0)
            break;
        p += put;
        left -= (size_t)put;
    }
}

// A worker's learners write their tables in the worker: it hands its count of the ones
// that could not be written to the parent in this line, which the parent adds to its own.
std::string TableFailuresLine()
{
    return "W " + std::to_string(g_iTableWriteFailures) + "\n";
}

void CountTableFailures(const std::string& data)
{
    // Text without the line, or with a count of 0, leaves the total as it is. Callers pass only
    // the part of the answer that can hold this line, so that table text is never searched for it.
    const size_t line = data.find("W ");
    int failures = 0;
    if (line != std::string::npos && std::sscanf(data.c_str() + line, "W %d", &failures) == 1 && failures > 0)
        g_iTableWriteFailures += failures;
}
} // namespace

QTableTrainer::QTableTrainer(const std::string& fileDir) : m_strFileDir(fileDir) {}

MatchResult QTableTrainer::PlayMatch(const std::string& startText, unsigned int seed, std::string* endText)
{
    HeadlessArena arena;
    QPlayer* learner = nullptr;
    const std::string prefix = m_strFileDir + "/" + m_strWorkerName;
    // The lambda captures learner by reference, which is how the agent's table can be reached once
    // the match is over. Side 1 gets the learner, the other side the state machine.
    AgentFactory factory = [&](int side) -> Player* {
        if (side != LEARNER_SIDE)
            return new FSM3Player(side, 0);
        learner = new QPlayer(prefix.c_str(), side, USE_NETS, startText);
        // The flags are set on the table the agent has just loaded, so they hold whatever flags
        // startText carried.
        InitialTableLayout::ApplyAllowedFlags(learner->m_Table);
        return learner;
    };
    HeadlessMatch& match = arena.NewMatch(seed, prefix, factory);
    match.PlayToEnd();
    MatchResult result;
    result.m_uSeed = seed;
    result.m_iLearnerScore = match.Score(LEARNER_SIDE);
    result.m_iOpponentScore = match.Score(1 - LEARNER_SIDE);
    // Scores and table are taken before EndMatch, while the match and its agents are still in use.
    // Callers that need only the score pass null and save the conversion to text.
    if (endText != nullptr && learner != nullptr)
        *endText = learner->m_Table.ToString();
    arena.EndMatch();
    return result;
}

std::string QTableTrainer::TrainChain(const std::string& startText, unsigned int seed, int matches,
                                      ChainReport* report)
{
    // With no matches to play, startText comes back unchanged.
    std::string table = startText;
    for (int m = 0; m < matches; ++m)
    {
        std::string next;
        const MatchResult result = PlayMatch(table, seed + (unsigned int)m, &next);
        table = next;
        if (report != nullptr)
        {
            report->m_iMatches += 1;
            report->m_vResults.push_back(result);
        }
    }
    if (report != nullptr)
    {
        // The count of visited states comes from loading the final text once more, since the
        // agents that held the table belonged to their matches. It replaces the report's old
        // value, while matches and results are added to it.
        QLambdaTable final(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
        final.ReadFromString(table);
        report->m_iEncountered = final.m_iEncountered;
    }
    return table;
}

// Walks every possible state and builds a weighted mean per action. Example: the start has 10
// visits with value 1.0, one chain ends at 14 visits with 2.0, another at 16 with 0.5. The new
// visits are 4 and 6, so the sum is 10 + 8 + 3 = 21 over 20 visits, giving 1.05. Adding the full
// counts instead would count the start's 10 visits once more for each chain.
std::string QTableTrainer::MergeTables(const std::vector<std::string>& tables, const std::string& startText)
{
    QLambdaTable start(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    start.ReadFromString(startText);
    std::vector<QLambdaTable> loaded;
    for (const std::string& text : tables)
    {
        loaded.emplace_back(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
        loaded.back().ReadFromString(text);
    }
    std::string merged;
    char buffer[64];
    for (int d1 = 0; d1 < QState::DIM1; ++d1)
        for (int d2 = 0; d2 < QState::DIM2; ++d2)
            for (int d3 = 0; d3 < QState::DIM3; ++d3)
                for (int d4 = 0; d4 < QState::DIM4; ++d4)
                    for (int d5 = 0; d5 < QState::DIM5; ++d5)
                        for (int d6 = 0; d6 < QState::DIM6; ++d6)
                        {
                            const QState s(d1, d2, d3, d4, d5, d6);
                            // Every chain began with the start's visits: each adds only its own.
                            const bool started = start.IsVisited(s);
                            const long long base = started ? start.GetVisitCount(s) : 0;
                            long long visits = base;
                            double sums[QPlayer::ACTIONS] = {};
                            for (int a = 0; a < QPlayer::ACTIONS; ++a)
                                sums[a] = (double)base * start.GetValue(s, a);
                            // Kept apart from the visit total because a state can be listed with a
                            // count of 0; such a state must still appear in the merged text.
                            bool any = started;
                            for (QLambdaTable& t : loaded)
                            {
                                if (!t.IsVisited(s))
                                    continue;
                                any = true;
                                const long long added = (long long)t.GetVisitCount(s) - base;
                                // A chain that never returned to the state has no weight here: its
                                // values would only repeat the start's.
                                if (added <= 0)
                                    continue;
                                visits += added;
                                for (int a = 0; a < QPlayer::ACTIONS; ++a)
                                    sums[a] += (double)added * t.GetValue(s, a);
                            }
                            if (!any)
                                continue;
                            std::snprintf(buffer, sizeof buffer, "%d %d %d %d %d %d: ", d1, d2, d3, d4, d5, d6);
                            merged += buffer;
                            for (int a = 0; a < QPlayer::ACTIONS; ++a)
                            {
                                // Seventeen significant digits bring a double back exactly when
                                // read. With no visits there is nothing to divide by, so the
                                // start's value stands.
                                std::snprintf(buffer, sizeof buffer, "%.17g ",
                                              visits > 0 ? sums[a] / (double)visits : start.GetValue(s, a));
                                merged += buffer;
                            }
                            merged += "(";
                            // The flags are worked out afresh from d1, not taken from any of the
                            // tables.
                            for (int a = 0; a < QPlayer::ACTIONS; ++a)
                                merged += InitialTableLayout::IsAllowed(d1, a) ? "1 " : "0 ";
                            merged += ") " + std::to_string(visits) + "\n";
                        }
    // Through the game's reader and writer, so the text is in the game's own format.
    QLambdaTable table(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    table.ReadFromString(merged);
    return table.ToString();
}

std::string QTableTrainer::TrainChains(const std::string& startText, unsigned int seed, int matches, int chains,
                                       ChainReport* report)
{
    // A single chain runs in this process and needs no merge; zero or a negative number counts as
    // one.
    if (chains <= 1)
        return TrainChain(startText, seed, matches, report);
    struct Worker
    {
        pid_t m_Pid;
        int m_iFd;
    };
    std::vector<Worker> running;
    // Text still in the buffer would be copied into each child by fork and could then be printed
    // twice.
    std::fflush(stdout);
    for (int c = 0; c < chains; ++c)
    {
        int fds[2];
        // When no more pipes or processes can be had, the chains already started still run and are
        // merged.
        if (pipe(fds) != 0)
            break;
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            // The child inherits the parent's count, which must not be reported back and added a
            // second time. This and the name below change only the child's copy.
            g_iTableWriteFailures = 0;
            m_strWorkerName = "chain" + std::to_string(c) + "-";
            ChainReport own;
            // The seed ranges do not overlap: from seed 1 with 100 matches, chain 0 plays 1 to 100
            // and chain 2 starts at 201.
            const std::string table =
                TrainChain(startText, seed + (unsigned int)(c * matches), matches, &own);
            std::string out;
            for (const MatchResult& r : own.m_vResults)
                out += "R " + std::to_string(r.m_uSeed) + " " + std::to_string(r.m_iLearnerScore) + " " +
                       std::to_string(r.m_iOpponentScore) + "\n";
            out += TableFailuresLine();
            out += "T\n" + table;
            WriteAll(fds[1], out);
            close(fds[1]);
            // _exit skips the exit handlers and stdio flushing that belong to the parent's copy of
            // the program.
            _exit(0);
        }
        // The parent must drop its write end before the next fork. Otherwise it, and every later
        // child, would hold the pipe open and ReadAll would never see its end.
        close(fds[1]);
        if (pid < 0)
        {
            close(fds[0]);
            break;
        }
        running.push_back({pid, fds[0]});
    }
    std::vector<std::string> tables;
    for (const Worker& worker : running)
    {
        // Read first, wait second: a child whose table is larger than the pipe's buffer blocks in
        // write until it is read, so waiting first would hang both.
        const std::string data = ReadAll(worker.m_iFd);
        close(worker.m_iFd);
        int status = 0;
        waitpid(worker.m_Pid, &status, 0);
        // The first "T" line divides results and failure count from the table, as no line before
        // it contains that letter.
        const size_t mark = data.find("T\n");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || mark == std::string::npos)
            continue;  // a chain that failed adds nothing
        CountTableFailures(data.substr(0, mark));
        tables.push_back(data.substr(mark + 2));
        if (report != nullptr)
        {
            report->m_iMatches += matches;
            const char* p = data.c_str();
            unsigned int s;
            int a, b, used = 0;
            // %n stores the characters consumed without adding to the returned count, hence the
            // test for 3. The loop stops at the "W" line.
            while (std::sscanf(p, "R %u %d %d\n%n", &s, &a, &b, &used) == 3)
            {
                report->m_vResults.push_back({s, a, b});
                p += used;
            }
        }
    }
    const std::string merged = MergeTables(tables, startText);
    if (report != nullptr)
    {
        QLambdaTable final(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
        final.ReadFromString(merged);
        report->m_iEncountered = final.m_iEncountered;
    }
    return merged;
}

std::vector<MatchResult> QTableTrainer::PlaySeeds(const std::string& startText, const std::vector<unsigned int>& seeds,
                                                  int workers)
{
    if (workers < 1)
        workers = 1;
    std::vector<MatchResult> results(seeds.size());
    struct Worker
    {
        pid_t m_Pid;
        int m_iFd;
    };
    std::vector<Worker> running;
    std::fflush(stdout);
    for (int w = 0; w < workers; ++w)
    {
        int fds[2];
        if (pipe(fds) != 0)
            break;
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            g_iTableWriteFailures = 0;
            m_strWorkerName = "worker" + std::to_string(w) + "-";
            std::string out;
            // Seeds are dealt out in strides: with 4 workers and 10 seeds, worker 1 plays indexes
            // 1, 5 and 9. Each line carries its index, so the order in which workers finish does
            // not matter.
            for (size_t i = (size_t)w; i < seeds.size(); i += (size_t)workers)
            {
                const MatchResult r = PlayMatch(startText, seeds[i], nullptr);
                out += std::to_string(i) + " " + std::to_string(r.m_iLearnerScore) + " " +
                       std::to_string(r.m_iOpponentScore) + "\n";
            }
            out += TableFailuresLine();
            WriteAll(fds[1], out);
            close(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        if (pid < 0)
        {
            close(fds[0]);
            break;
        }
        running.push_back({pid, fds[0]});
    }
    // Marks the seeds with a result. A worker's exit status is not consulted here, because each
    // complete line stands for a match that was played.
    std::vector<bool> done(seeds.size(), false);
    for (const Worker& worker : running)
    {
        const std::string data = ReadAll(worker.m_iFd);
        close(worker.m_iFd);
        int status = 0;
        waitpid(worker.m_Pid, &status, 0);
        size_t index;
        int a, b;
        const char* p = data.c_str();
        int used = 0;
        while (std::sscanf(p, "%zu %d %d\n%n", &index, &a, &b, &used) == 3)
        {
            if (index < seeds.size())
            {
                results[index] = {seeds[index], a, b};
                done[index] = true;
            }
            p += used;
        }
        // After the loop p stands behind the last result line, where the failure count follows.
        CountTableFailures(p);
    }
    // Whatever no worker delivered is played here.
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!done[i])
            results[i] = PlayMatch(startText, seeds[i], nullptr);
    return results;
}

// Entry i of both lists must come from the same seed; a longer list is cut to the shorter, and
// with no pairs every field stays 0. Differences of 1, 3 and 2 give mean 2, deviation 1 and half
// width 1.96 / sqrt(3) = 1.13, so the interval is 0.87 to 3.13.
PairedComparison PairedComparison::Of(const std::vector<MatchResult>& a, const std::vector<MatchResult>& b)
{
    PairedComparison c;
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    c.m_iCount = (int)n;
    if (n == 0)
        return c;
    double sumA = 0.0, sumB = 0.0, sumD = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        sumA += a[i].GoalDifference();
        sumB += b[i].GoalDifference();
        sumD += a[i].GoalDifference() - b[i].GoalDifference();
    }
    c.m_dMeanA = sumA / (double)n;
    c.m_dMeanB = sumB / (double)n;
    c.m_dMeanDiff = sumD / (double)n;
    double sq = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double d = a[i].GoalDifference() - b[i].GoalDifference() - c.m_dMeanDiff;
        sq += d * d;
    }
    // The sample deviation divides by n - 1, so a single pair is given 0 and its interval shrinks
    // to the difference itself.
    const double sd = n > 1 ? std::sqrt(sq / (double)(n - 1)) : 0.0;
    const double half = 1.96 * sd / std::sqrt((double)n);
    c.m_dLow = c.m_dMeanDiff - half;
    c.m_dHigh = c.m_dMeanDiff + half;
    return c;
}
} // namespace training
