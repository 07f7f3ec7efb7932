// The learning agent's costs: one network evaluation, one SARSA(lambda) update and one
// softmax choice over the built-in table, one agent call, and whole matches of the
// network-driven learning agent against the hand-written state machine (the study's
// pairing), one step per frame and as the headless runner frames them. Target for the
// headless match: at least 700,000 match steps per second on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>  // the networks echo to std::cout while they are built before main
#include <memory>
#include <string>

#include "agents/DravikNeuralNet.h"
#include "agents/Player.h"
#include "agents/QLambdaTable.h"
#include "agents/QPlayer.h"
#include "match/Dravik.h"
#include "match/MatchGlobals.h"
#include "physics/MatchSettings.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Random.h"

namespace
{
Observation SamplePlay(float t)
{
    Observation obs{};
    obs.m_cPossession = 1;
    obs.m_vSelfPos = {-30.0f + t, 1.5f, 10.0f};
    obs.m_vSelfVel = {3.0f, 0.0f, -1.0f};
    obs.m_vBallPos = {-27.0f + t, 1.5f, 9.0f};
    obs.m_vBallVel = {4.0f, 0.0f, -1.0f};
    obs.m_vOppPos = {10.0f, 1.5f, -5.0f};
    obs.m_vOppVel = {-2.0f, 0.0f, 0.5f};
    obs.m_fGoalX = -67.5f;
    return obs;
}

void BM_PerformActionByNet(benchmark::State& state)
{
    const int action = static_cast<int>(state.range(0));
    float t = 0.0f;
    for (auto _ : state)
    {
        Observation obs = SamplePlay(t);
        t = t > 20.0f ? 0.0f : t + 0.01f;
        float x = 0.0f, z = 0.0f;
        unsigned char kick = 0;
        Player::PerformActionByNet(action, 1, &obs, &x, &z, &kick);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(z);
    }
}

void BM_LambdaUpdateOnBuiltInTable(benchmark::State& state)
{
    QLambdaTable table(0.05, 0.95, 0.7, 10);
    table.ReadFromString(g_strInitialQTable);
    const QState a(1, 0, 0, 0, 0, 0), b(2, 1, 0, 1, 0, 0);
    bool flip = false;
    for (auto _ : state)
    {
        table.Update(flip ? a : b, 4, flip ? b : a, 5, 1);
        flip = !flip;
    }
    benchmark::DoNotOptimize(table.GetValue(a, 4));
}

void BM_SoftmaxChoice(benchmark::State& state)
{
    QLambdaTable table(0.05, 0.95, 0.7, 10);
    table.ReadFromString(g_strInitialQTable);
    const QState s(1, 0, 0, 0, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(table.SelectAction(s, 0.5));
}

// One agent call as the match makes it, deciding every 16th time; Qn on side 2.
void BM_QPlayerAct(benchmark::State& state)
{
    SetFieldConstants(3.0f, 135.0f, 90.0f);
    const std::string prefix = (std::filesystem::temp_directory_path() / "dravik_bench_GUI").string();
    {
        QPlayer player(prefix.c_str(), 1, 1);
        float t = 0.0f;
        for (auto _ : state)
        {
            Observation obs = SamplePlay(t);
            t = t > 60.0f ? 0.0f : t + 0.05f;
            obs.m_cPossession = static_cast<char>(static_cast<int>(t) % 3);
            float x = 0.0f, z = 0.0f;
            unsigned char kick = 0;
            player.ClassifySituation(&obs, 0);
            player.m_iReward += 1;
            player.Act(&obs, 0, &x, &z, &kick);
            benchmark::DoNotOptimize(x);
        }
    }
    std::filesystem::remove(prefix + "QTable.txt");
}

void BM_MatchQnAgainstFsm3(benchmark::State& state)
{
    const int learnerSide = static_cast<int>(state.range(0));
    const int frameSteps = static_cast<int>(state.range(1));
    const auto dir = std::filesystem::temp_directory_path() / "dravik_bench_match";
    std::filesystem::create_directories(dir);
    const std::string prefix = (dir / "GUI").string();
    auto world = std::make_unique<PhysicsManager>();
    ControllerState controllers[MAX_SIDES];
    MatchSettings settings;
    for (int i = 0; i < MAX_SIDES; ++i)
        settings.m_pControllers[i] = &controllers[i];
    g_pMatchSettings = &settings;
    g_AgentKind[learnerSide] = Qn;
    g_AgentKind[1 - learnerSide] = FSM3;
    int64_t steps = 0;
    unsigned int seed = 1;
    for (auto _ : state)
    {
        CrtSrand(seed++);
        FootballMatch match(world.get(), nullptr, prefix.c_str());
        match.Start();
        while (!match.m_bOver)
            match.AdvanceSteps(frameSteps);
        steps += match.m_llStep;
        benchmark::DoNotOptimize(world->m_pSpheres[0].m_iScore);
    }
    state.SetItemsProcessed(steps);
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    g_AgentKind[0] = g_AgentKind[1] = NO_AI;
    g_pMatchSettings = nullptr;
    std::filesystem::remove_all(dir);
}
}  // namespace

BENCHMARK(BM_PerformActionByNet)->Arg(Intercept)->Arg(Defend)->Arg(AimZPos);
BENCHMARK(BM_LambdaUpdateOnBuiltInTable);
BENCHMARK(BM_SoftmaxChoice);
BENCHMARK(BM_QPlayerAct);
// Side index 1 is the study's: the learner plays side 2, mirrored. The second argument
// is the steps per frame: 1000 as tools/simulate runs, 1 as the game's worst case.
BENCHMARK(BM_MatchQnAgainstFsm3)
    ->Args({1, 1000})
    ->Args({0, 1000})
    ->Args({1, 1})
    ->ArgNames({"learner", "frame_steps"})
    ->Unit(benchmark::kMillisecond);
