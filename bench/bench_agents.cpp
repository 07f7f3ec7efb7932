// Cost of the agents' work: one agent step on its own, and whole headless matches
// between two study state machines.
#include "agents/FSM3Player.h"
#include "match/Dravik.h"
#include "match/MatchGlobals.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Random.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// A few observations cycled through, so the state machine passes through its cases.
Observation MakeObservation(char possession, Vec3 self, Vec3 ball, Vec3 opp)
{
    Observation obs{};
    obs.m_cPossession = possession;
    obs.m_vSelfPos = self;
    obs.m_vSelfVel = {3.0f, 0.0f, 1.0f};
    obs.m_vBallPos = ball;
    obs.m_vBallVel = {-2.0f, 0.0f, 4.0f};
    obs.m_vOppPos = opp;
    obs.m_vOppVel = {-5.0f, 0.0f, 0.5f};
    obs.m_fGoalX = 67.5f;
    return obs;
}
}  // namespace

// One agent step of the study's state machine, as the match runs it.
static void BM_FSM3ClassifyAndAct(benchmark::State& state)
{
    SetFieldConstants(3.0f, 135.0f, 90.0f);
    CrtSrand(1);
    const Observation cases[] = {
        MakeObservation(0, {-20, 3, 4}, {5, 2, 3}, {20, 3, -6}),
        MakeObservation(1, {10, 3, 4}, {12, 2, 4}, {40, 3, 3}),
        MakeObservation(1, {10, 3, 4}, {12, 2, 4}, {14, 3, 8}),
        MakeObservation(2, {-30, 3, 4}, {12, 2, 4}, {10, 3, 3}),
    };
    FSM3Player player(0, 0);
    int i = 0;
    for (auto _ : state)
    {
        Observation obs = cases[(i++ >> 6) & 3];
        float x, z;
        unsigned char kick;
        player.ClassifySituation(&obs, 0);
        player.Act(&obs, 0, &x, &z, &kick);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(z);
        benchmark::DoNotOptimize(kick);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FSM3ClassifyAndAct);

// A whole five-minute match of FSM3 against FSM3, from a fresh seed each time; the
// steps-per-second counter is the figure to compare with the 500,000 target.
static void BM_MatchFSM3VersusFSM3(benchmark::State& state)
{
    PhysicsManager world;
    ControllerState controllers[MAX_SIDES];
    MatchSettings settings;
    for (int i = 0; i < MAX_SIDES; ++i)
        settings.m_pControllers[i] = &controllers[i];
    g_pMatchSettings = &settings;
    g_AgentKind[0] = FSM3;
    g_AgentKind[1] = FSM3;
    // The match removes its log file by prefix: point that into the temporary directory.
    const std::string prefix = (std::filesystem::temp_directory_path() / "bench_agents_").string();

    unsigned int seed = 1;
    int64_t steps = 0;
    int goals = 0;
    for (auto _ : state)
    {
        CrtSrand(seed++);
        auto match = std::make_unique<FootballMatch>(&world, nullptr, prefix.c_str());
        match->Start();
        while (!match->m_bOver)
            match->Advance(0.01f);
        steps += match->m_llStep;
        goals += world.m_pSpheres[0].m_iScore + world.m_pSpheres[1].m_iScore;
        benchmark::DoNotOptimize(world.m_pSpheres[0].m_vPos);
    }
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["net_points_per_match"] = benchmark::Counter(static_cast<double>(goals) / state.iterations());

    g_AgentKind[0] = NO_AI;
    g_AgentKind[1] = NO_AI;
    g_pMatchSettings = nullptr;
}
BENCHMARK(BM_MatchFSM3VersusFSM3)->Unit(benchmark::kMillisecond);
