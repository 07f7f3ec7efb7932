// A football match without window or person, for the trainers: published match
// settings with four controller records, a world, and a match whose agents come from a
// factory and whose every agent step can be watched. Both trainers use it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "agents/Player.h"
#include "match/Dravik.h"
#include "match/DataCollector.h"
#include "match/MatchGlobals.h"
#include "physics/MatchSettings.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Random.h"

namespace training
{
// Makes the agent of a side; null leaves the side without one.
using AgentFactory = std::function<Player*(int side)>;
// Called for every side with an agent after its step: the observation the match built
// for it before anyone acted (a copy; the agent may have changed its own) and the agent,
// whose situation is this step's.
using StepWatcher = std::function<void(int side, const Observation& obs, const Player& agent)>;

class HeadlessMatch : public FootballMatch
{
public:
    HeadlessMatch(PhysicsManager* pPhysics, const std::string& prefix, AgentFactory factory)
        : FootballMatch(pPhysics, nullptr, prefix.c_str()), m_Factory(std::move(factory))
    {
    }

    void StepAgents() override
    {
        const int n = PlayerCount() < 2 ? PlayerCount() : 2;
        Observation before[2] = {};
        if (m_Watcher)
            for (int i = 0; i < n; ++i)
                m_Collector.BuildObservation(&before[i], i, i == 0 ? 1 : 0, m_iActiveBall);
        FootballMatch::StepAgents();
        if (m_Watcher)
            for (int i = 0; i < n; ++i)
                if (m_pAgents[i] != nullptr)
                    m_Watcher(i, before[i], *m_pAgents[i]);
    }

    // One 0.01 s step of the match.
    void Step() { RunStep(); }

    // Plays until the clock ends the match.
    void PlayToEnd()
    {
        while (m_bOver == 0)
            RunStep();
    }

    int Score(int side) const { return m_pPhysics->m_pSpheres[side].m_iScore; }

    StepWatcher m_Watcher;

protected:
    Player* CreateAgent(int, int side) override { return m_Factory ? m_Factory(side) : nullptr; }

private:
    AgentFactory m_Factory;
};

// The settings and the world a headless match needs, published while it lives. Only one
// may live at a time: the match reads the global settings.
class HeadlessArena
{
public:
    HeadlessArena()
    {
        for (int i = 0; i < MAX_SIDES; ++i)
        {
            m_Controllers[i] = ControllerState{};
            m_Settings.m_pControllers[i] = &m_Controllers[i];
        }
        m_Settings.m_iPlayerCount = 2;
        m_pPrevious = g_pMatchSettings;
        g_pMatchSettings = &m_Settings;
    }
    ~HeadlessArena()
    {
        m_pMatch.reset();
        g_pMatchSettings = m_pPrevious;
        g_TrainingMode = T_NONE;
    }
    HeadlessArena(const HeadlessArena&) = delete;
    HeadlessArena& operator=(const HeadlessArena&) = delete;

    // Seeds the generator, then builds and starts a new match (the old one goes first,
    // as in the game). Both sides get an agent from the factory; a training drill then
    // replaces them as it does.
    HeadlessMatch& NewMatch(unsigned int seed, const std::string& prefix, AgentFactory factory, int mode = T_NONE)
    {
        m_pMatch.reset();
        for (ControllerState& c : m_Controllers)
            c = ControllerState{};
        g_TrainingMode = mode;
        g_AgentKind[0] = FSM3;  // any kind with an agent: the factory decides
        g_AgentKind[1] = FSM3;
        g_PlayerCategory[0] = CATEGORY_GREEN;
        g_PlayerCategory[1] = CATEGORY_GREEN;
        CrtSrand(seed);
        m_pMatch = std::make_unique<HeadlessMatch>(&m_World, prefix, std::move(factory));
        m_pMatch->Start();
        return *m_pMatch;
    }

    void EndMatch() { m_pMatch.reset(); }

    PhysicsManager m_World;

private:
    ControllerState m_Controllers[MAX_SIDES];
    MatchSettings m_Settings;
    MatchSettings* m_pPrevious;
    std::unique_ptr<HeadlessMatch> m_pMatch;
};
} // namespace training
