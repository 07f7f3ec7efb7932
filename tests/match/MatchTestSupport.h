// Shared pieces of the match tests: a world with published match settings and four
// controller records, a minimal concrete match that counts its hooks, a scripted agent,
// generator scripting, an assertion handler that returns ("Ignore"), and a hash of
// every sphere's state for the determinism tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agents/Player.h"
#include "match/BallGame.h"
#include "match/Dravik.h"
#include "match/MatchGlobals.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

namespace matchtest
{
// The state whose next draw is r: the generator's step inverted (214013 is odd, so it
// has an inverse modulo 2^32).
inline unsigned int StateBeforeDraw(int r)
{
    unsigned int inv = 1;
    for (int i = 0; i < 5; ++i)
        inv *= 2u - 214013u * inv;
    unsigned int next = static_cast<unsigned int>(r) << 16;
    return (next - 2531011u) * inv;
}

inline unsigned int StateAfterDraws(unsigned int state, int n)
{
    for (int i = 0; i < n; ++i)
        state = state * 214013u + 2531011u;
    return state;
}

// While alive, failed assertions are counted and return instead of throwing.
class IgnoringAsserts
{
public:
    IgnoringAsserts() : m_pPrevious(CrtSetAssertHandler(&IgnoringAsserts::Record)) { Count() = 0; }
    ~IgnoringAsserts() { CrtSetAssertHandler(m_pPrevious); }
    IgnoringAsserts(const IgnoringAsserts&) = delete;
    IgnoringAsserts& operator=(const IgnoringAsserts&) = delete;
    static int& Count()
    {
        static int s_Count = 0;
        return s_Count;
    }

private:
    static void Record(const char*, const char*, int) { Count() += 1; }
    AssertHandler m_pPrevious;
};

// FNV-1a over the bytes of every sphere's motion and match state.
class StateHash
{
public:
    void Add(const void* data, size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            m_uValue = (m_uValue ^ p[i]) * 1099511628211ull;
    }
    void AddVec(const Vec3& v) { Add(&v, sizeof v); }
    uint64_t Value() const { return m_uValue; }

private:
    uint64_t m_uValue = 1469598103934665603ull;
};

inline uint64_t HashSpheres(const PhysicsManager& world)
{
    StateHash h;
    for (int i = 0; i < world.m_iSphereCount; ++i)
    {
        const SphereBody& s = world.m_pSpheres[i];
        h.AddVec(s.m_vPos);
        h.AddVec(s.m_vVel);
        h.AddVec(s.m_vSpin);
        h.Add(&s.m_qOrient, sizeof s.m_qOrient);
        int holder = s.m_pHolder != nullptr ? s.m_pHolder->m_iIndex : -1;
        h.Add(&holder, sizeof holder);
        h.Add(&s.m_iScore, sizeof s.m_iScore);
        h.Add(&s.m_iOwnGoals, sizeof s.m_iOwnGoals);
        h.Add(&s.m_iLastToucher, sizeof s.m_iLastToucher);
        h.Add(&s.m_iBounces, sizeof s.m_iBounces);
        h.Add(&s.m_bFrozen, sizeof s.m_bFrozen);
    }
    return h.Value();
}

// An agent that answers with what the test tells it and remembers what it was given.
class ScriptedAgent : public Player
{
public:
    ScriptedAgent(int side) : Player(side, 0) {}
    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override
    {
        m_iCalls += 1;
        m_iLastResetFlag = resetFlag;
        m_LastObs = *obs;
        *outX = m_fAnswerX;
        *outZ = m_fAnswerZ;
        *outKick = m_cAnswerKick;
    }
    float m_fAnswerX = 0.0f;
    float m_fAnswerZ = 0.0f;
    unsigned char m_cAnswerKick = 0;
    int m_iCalls = 0;
    int m_iLastResetFlag = -1;
    Observation m_LastObs{};
};

// A concrete match with no rules of its own: the pitch, two players on the floor and one
// ball, the football camera. It counts its hooks and can end itself at a given step.
class CountingGame : public BallGame
{
public:
    explicit CountingGame(PhysicsManager* pPhysics) : BallGame(pPhysics) {}

    void Start() override
    {
        m_pPhysics->Reset(50.0f, 50.0f);
        Platform* pitch = m_pPhysics->AddPlatform(135.0f, 90.0f, 75.0f);
        for (int k = 2; k < 6; ++k)
            pitch->m_bFaceEnabled[k] = 1;
        for (int i = 0; i < 2; ++i)
        {
            SphereBody* p = m_pPhysics->AddSphere();
            p->m_fInvMass = 0.2f;
            p->m_iKind = BODY_PLAYER;
            p->m_fRadius = 3.0f;
            p->m_vPos = {i == 0 ? -30.0f : 30.0f, 3.001f, 0.0f};
        }
        SphereBody* ball = m_pPhysics->AddSphere();
        ball->m_fInvMass = 2.0f;
        ball->m_iKind = BODY_BALL;
        ball->m_fRadius = 2.0f;
        ball->m_vPos = {0.0f, 2.001f, 20.0f};
        m_iFirstBall = m_iActiveBall = 2;
        m_iLastBall = 2;
        m_Camera.Reset();
        m_Camera.m_vOffset = {0.0f, 96.8f, -128.678009f};
        m_Camera.m_vTarget = {0.0f, 0.0f, 5.0f};
        m_Camera.UpdateViewMatrix();
        m_Collision.Reset();
        m_pPhysics->StartTrails();
        RefreshPlatforms();
    }
    void StepAgents() override { m_iAgentSteps += 1; }
    void StepRules() override
    {
        m_iRuleSteps += 1;
        BallGame::StepRules();
        if (m_iEndAtRuleStep > 0 && m_iRuleSteps == m_iEndAtRuleStep)
            EndMatch();
    }

    int m_iAgentSteps = 0;
    int m_iRuleSteps = 0;
    int m_iEndAtRuleStep = 0;
};

// Published settings, four zeroed controller records, and the selection globals as a
// practice match leaves them.
class MatchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < MAX_SIDES; ++i)
        {
            m_Controllers[i] = ControllerState{};
            m_Settings.m_pControllers[i] = &m_Controllers[i];
            g_AgentKind[i] = NO_AI;
            g_PlayerCategory[i] = CATEGORY_GREEN;
        }
        g_TrainingMode = T_NONE;
        g_pMatchSettings = &m_Settings;
        CrtSrand(1);
    }
    void TearDown() override
    {
        m_pMatch.reset();
        g_pMatchSettings = nullptr;
    }

    FootballMatch& StartFootball(const char* prefix = "GUI")
    {
        m_pMatch.reset();  // the old match goes first, as in the game
        m_pMatch = std::make_unique<FootballMatch>(&m_World, nullptr, prefix);
        m_pMatch->Start();
        return *m_pMatch;
    }

    SphereBody& Sphere(int i) { return m_World.m_pSpheres[i]; }

    // Plays a whole match in steps of 0.01 s; returns the steps run.
    int PlayToEnd(FootballMatch& match, int maxFrames = 40000)
    {
        int frames = 0;
        while (!match.m_bOver && frames < maxFrames)
        {
            match.Advance(0.01f);
            ++frames;
        }
        return frames;
    }

    PhysicsManager m_World;
    ControllerState m_Controllers[MAX_SIDES];
    MatchSettings m_Settings;
    std::unique_ptr<FootballMatch> m_pMatch;
};
} // namespace matchtest
