/*
 * Plays headless matches, drills first, and turns what the agents observe into one data set per
 * role. Run creates each match, PlayAndSample hooks a watcher into it and steps it, and the
 * watcher passes every stride-th observation of a side to Offer, which files it under each role
 * that wants it. The sets fill across matches, and no new match starts once all of them are full.
 */
#include "tools/train_nets/NetSampler.h"

#include <cmath>
#include <string>

#include "agents/FSM3Player.h"
#include "tools/train_nets/DrillEvaluator.h"
#include "tools/train_nets/ExplorerPlayer.h"
#include "tools/train_nets/HeadlessMatch.h"

namespace training
{
NetSampler::NetSampler(const SamplerConfig& config) : m_Config(config)
{
    for (const NetRole& role : NetRoles())
    {
        NetDataSet set;
        set.m_iInputs = role.m_iInputs;
        m_vSets.push_back(std::move(set));
    }
}

void NetSampler::Offer(int side, const Observation& obs, int situation)
{
    const bool mirrored = side == 1;
    const std::vector<NetRole>& roles = NetRoles();
    std::vector<double> input;
    for (size_t r = 0; r < roles.size(); ++r)
    {
        const NetRole& role = roles[r];
        NetDataSet& set = m_vSets[r];
        // A full role is skipped while the others go on filling, so one long match cannot push a
        // set past its limit.
        if (set.Count() >= m_Config.m_iMaxPerRole || !role.IsUsedIn(situation, obs))
            continue;
        // Successive offers cycle through aim points 0, 1, 2; the counter also advances for offers
        // that no role accepts.
        const int aim = (int)(m_llOffers % 3);
        double target[2];
        role.Label(obs, situation, mirrored, aim, target);
        role.BuildInput(obs, mirrored, aim, input);
        bool finite = std::isfinite(target[0]) && std::isfinite(target[1]);
        for (double v : input)
            finite = finite && std::isfinite(v);
        // Rejected before anything is stored, so the three arrays stay aligned: sample s starts at
        // s * m_iInputs in m_vX and at 2 * s in m_vY.
        if (!finite)
            continue;
        set.m_vX.insert(set.m_vX.end(), input.begin(), input.end());
        set.m_vY.push_back(target[0]);
        set.m_vY.push_back(target[1]);
        set.m_vSamples.push_back({obs, mirrored, aim});
    }
    ++m_llOffers;
}

bool NetSampler::AllFull() const
{
    // A limit of 0 counts as full at once, and then Run plays nothing.
    for (const NetDataSet& set : m_vSets)
        if (set.Count() < m_Config.m_iMaxPerRole)
            return false;
    return true;
}

void NetSampler::PlayAndSample(HeadlessMatch& match)
{
    int64_t step = 0;
    // The watcher holds a reference to the local step counter, so the match must not be stepped
    // after this method returns; Run ends it right away.
    match.m_Watcher = [&](int side, const Observation& obs, const Player& agent) {
        // Adding the side staggers the two: with stride 5, side 0 is sampled at steps 0, 5, 10 and
        // side 1 at steps 4, 9, 14.
        if ((step + side) % m_Config.m_iStride == 0)
            Offer(side, obs, agent.m_eSituation);
    };
    while (match.m_bOver == 0 && (m_Config.m_llStepsPerMatch <= 0 || step < m_Config.m_llStepsPerMatch))
    {
        match.Step();
        ++step;
    }
    m_llStepsPlayed += step;
}

void NetSampler::Run()
{
    HeadlessArena arena;
    const std::string prefix = "/tmp/dravik_train_nets_";
    // The drills first, so every network also learns their play: side 1 steered by hand
    // where it would play the networks.
    AgentFactory stateMachines = [](int side) -> Player* { return new FSM3Player(side, 0); };
    for (int mode : DrillEvaluator::Modes())
        for (int d = 0; d < m_Config.m_iDrillMatches && !AllFull(); ++d)
        {
            // The factor keeps the seeds of different modes apart: with base seed 1, mode 2 starts
            // at 1 + 15838 = 15839.
            const unsigned int seed = m_Config.m_uSeed + 7919u * (unsigned int)mode + (unsigned int)d;
            HeadlessMatch& match = arena.NewMatch(seed, prefix, stateMachines, mode);
            DrillEvaluator::SteerSideOneByHand(match);
            PlayAndSample(match);
            ++m_iDrillMatchesPlayed;
            arena.EndMatch();
        }
    for (int m = 0; m < m_Config.m_iMatches && !AllFull(); ++m)
    {
        // Policies by match: both state machines, the explorer on one side or on both.
        const int mix = m % 4;
        // Mix 0 has no explorer, 1 has it on side 0, 2 on side 1 and 3 on both, so the default 8
        // matches play each mix twice.
        AgentFactory factory = [mix](int side) -> Player* {
            const bool explore = side == 0 ? (mix == 1 || mix == 3) : (mix == 2 || mix == 3);
            if (explore)
                return new ExplorerPlayer(side);
            return new FSM3Player(side, 0);
        };
        PlayAndSample(arena.NewMatch(m_Config.m_uSeed + (unsigned int)m, prefix, factory));
        ++m_iMatchesPlayed;
        arena.EndMatch();
    }
}
} // namespace training
