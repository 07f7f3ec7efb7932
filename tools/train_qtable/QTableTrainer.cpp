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
} // namespace

QTableTrainer::QTableTrainer(const std::string& fileDir) : m_strFileDir(fileDir) {}

MatchResult QTableTrainer::PlayMatch(const std::string& startText, unsigned int seed, std::string* endText)
{
    HeadlessArena arena;
    QPlayer* learner = nullptr;
    const std::string prefix = m_strFileDir + "/";
    AgentFactory factory = [&](int side) -> Player* {
        if (side != LEARNER_SIDE)
            return new FSM3Player(side, 0);
        learner = new QPlayer(prefix.c_str(), side, USE_NETS);
        learner->m_Table = QLambdaTable(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
        learner->m_Table.ReadFromString(startText);
        InitialTableLayout::ApplyAllowedFlags(learner->m_Table);
        return learner;
    };
    HeadlessMatch& match = arena.NewMatch(seed, prefix, factory);
    match.PlayToEnd();
    MatchResult result;
    result.m_uSeed = seed;
    result.m_iLearnerScore = match.Score(LEARNER_SIDE);
    result.m_iOpponentScore = match.Score(1 - LEARNER_SIDE);
    if (endText != nullptr && learner != nullptr)
        *endText = learner->m_Table.ToString();
    arena.EndMatch();
    return result;
}

std::string QTableTrainer::TrainChain(const std::string& startText, unsigned int seed, int matches,
                                      ChainReport* report)
{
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
        QLambdaTable final(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
        final.ReadFromString(table);
        report->m_iEncountered = final.m_iEncountered;
    }
    return table;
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
            std::string out;
            for (size_t i = (size_t)w; i < seeds.size(); i += (size_t)workers)
            {
                const MatchResult r = PlayMatch(startText, seeds[i], nullptr);
                out += std::to_string(i) + " " + std::to_string(r.m_iLearnerScore) + " " +
                       std::to_string(r.m_iOpponentScore) + "\n";
            }
            const char* p = out.data();
            size_t left = out.size();
            while (left > 0)
            {
                const ssize_t put = write(fds[1], p, left);
                if (put <= 0)
                    break;
                p += put;
                left -= (size_t)put;
            }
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
    }
    // Whatever no worker delivered is played here.
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!done[i])
            results[i] = PlayMatch(startText, seeds[i], nullptr);
    return results;
}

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
    const double sd = n > 1 ? std::sqrt(sq / (double)(n - 1)) : 0.0;
    const double half = 1.96 * sd / std::sqrt((double)n);
    c.m_dLow = c.m_dMeanDiff - half;
    c.m_dHigh = c.m_dMeanDiff + half;
    return c;
}
} // namespace training
