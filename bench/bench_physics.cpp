// Cost of one world step of the football scene: the integration alone, and the
// integration with the platform refresh and the collision pass, with the ball in play.
#include <benchmark/benchmark.h>

#include "match/MatchGlobals.h"
#include "physics/MatchSettings.h"
#include "physics/PitchScene.h"

namespace
{
MatchSettings g_BenchSettings;

// Both players chase the ball, so contacts, possession and wall bounces keep happening.
void ChaseBall(PhysicsManager& world)
{
    const Vec3& ball = world.m_pSpheres[g_iActiveBall].m_vPos;
    for (int i = 0; i < 2; ++i)
    {
        Vec3 d = ball - world.m_pSpheres[i].m_vPos;
        d.y = 0.0f;
        world.m_vInputForce[i] = Vec3Normalize(d) * 40.0f;
    }
}

void BM_IntegrationStep(benchmark::State& state)
{
    g_pMatchSettings = &g_BenchSettings;
    PhysicsManager world;
    PitchScene scene(&world);
    scene.BuildKickOff();
    // Let the ball settle, so the integration alone keeps the scene on the floor.
    for (int i = 0; i < 3000; ++i)
        scene.Step();
    for (auto _ : state)
    {
        world.Step();
        benchmark::DoNotOptimize(world.m_pSpheres[2].m_vPos);
    }
}
BENCHMARK(BM_IntegrationStep);

void BM_StepWithCollision(benchmark::State& state)
{
    g_pMatchSettings = &g_BenchSettings;
    PhysicsManager world;
    PitchScene scene(&world);
    scene.BuildKickOff();
    for (auto _ : state)
    {
        ChaseBall(world);
        scene.Step();
        benchmark::DoNotOptimize(world.m_pSpheres[2].m_vPos);
    }
}
BENCHMARK(BM_StepWithCollision);

void BM_CollisionPass(benchmark::State& state)
{
    g_pMatchSettings = &g_BenchSettings;
    PhysicsManager world;
    PitchScene scene(&world);
    scene.BuildKickOff();
    for (int i = 0; i < 200; ++i)
    {
        ChaseBall(world);
        scene.Step();
    }
    for (auto _ : state)
    {
        scene.m_Collision.Update();
        benchmark::DoNotOptimize(world.m_pSpheres[2].m_vPos);
    }
}
BENCHMARK(BM_CollisionPass);
}  // namespace
