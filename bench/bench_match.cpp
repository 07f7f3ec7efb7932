// Whole headless football matches: 30001 clock steps each, one step per frame (the
// worst case for the per-frame refresh) and at 60 frames per second. Target: at least
// 500,000 match steps per second on one core, a five-minute match in at most 60 ms.
#include <benchmark/benchmark.h>

#include <iostream>  // the networks echo to std::cout while they are built before main
#include <memory>

#include "match/Dravik.h"
#include "match/MatchGlobals.h"
#include "physics/MatchSettings.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Random.h"

namespace
{
// Runs at the ball with the kick button held, as tools/simulate's --script does.
void SteerByScript(const PhysicsManager& world, int activeBall, int side, ControllerState* c)
{
    const Vec3& ball = world.m_pSpheres[activeBall].m_vPos;
    const Vec3& self = world.m_pSpheres[side].m_vPos;
    Vec3 d = Vec3Normalize({ball.x - self.x, 0.0f, ball.z - self.z});
    c->m_fStickX = d.x;
    c->m_fStickZ = d.z;
    c->m_iKickButton = 255;
}

// side kinds: NO_AI sides are scripted chasers.
void PlayMatches(benchmark::State& state, int kind1, int kind2, float frameSeconds)
{
    auto world = std::make_unique<PhysicsManager>();
    ControllerState controllers[MAX_SIDES];
    MatchSettings settings;
    for (int i = 0; i < MAX_SIDES; ++i)
        settings.m_pControllers[i] = &controllers[i];
    g_pMatchSettings = &settings;
    g_AgentKind[0] = kind1;
    g_AgentKind[1] = kind2;
    int64_t steps = 0;
    unsigned int seed = 1;
    for (auto _ : state)
    {
        for (ControllerState& c : controllers)
            c = ControllerState{};
        CrtSrand(seed++);
        FootballMatch match(world.get(), nullptr, "GUI");
        match.Start();
        while (!match.m_bOver)
        {
            if (kind1 == NO_AI)
                SteerByScript(*world, match.m_iActiveBall, 0, &controllers[0]);
            if (kind2 == NO_AI)
                SteerByScript(*world, match.m_iActiveBall, 1, &controllers[1]);
            match.Advance(frameSeconds);
        }
        steps += match.m_llStep;
        benchmark::DoNotOptimize(world->m_pSpheres[0].m_iScore);
    }
    state.SetItemsProcessed(steps);
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    g_pMatchSettings = nullptr;
}

void BM_ScriptedMatchStepPerFrame(benchmark::State& state) { PlayMatches(state, NO_AI, NO_AI, 0.01f); }
void BM_ScriptedMatch60Fps(benchmark::State& state) { PlayMatches(state, NO_AI, NO_AI, 1.0f / 60.0f); }
void BM_StudyMatchFsm3(benchmark::State& state) { PlayMatches(state, NO_AI, FSM3, 0.01f); }
void BM_StudyMatchQn(benchmark::State& state) { PlayMatches(state, NO_AI, Qn, 0.01f); }
} // namespace

BENCHMARK(BM_ScriptedMatchStepPerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptedMatch60Fps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyMatchFsm3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyMatchQn)->Unit(benchmark::kMillisecond);
