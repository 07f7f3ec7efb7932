// Cost of the agents' per-step work: classifying the play and acting on it.
#include "agents/FSM3Player.h"
#include "match/MatchGlobals.h"
#include "platform/crt/Random.h"

#include <benchmark/benchmark.h>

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
