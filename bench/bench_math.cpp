// Cost of the arithmetic the physics step leans on.
#include "platform/crt/Random.h"
#include "platform/math/Math3D.h"

#include <benchmark/benchmark.h>

// Times a matrix inverse, a vector normalization and a random draw, passing each result to
// DoNotOptimize so the compiler cannot drop the work.
static void BM_MatrixInverse(benchmark::State& state)
{
    Matrix4 m = MatrixRotationY(0.7f) * MatrixTranslation(3, 4, 5);
    Matrix4 out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MatrixInverse(&out, nullptr, m));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixInverse);

static void BM_Vec3Normalize(benchmark::State& state)
{
    Vec3 v{1.5f, -2.0f, 0.25f};
    for (auto _ : state)
    {
        // Each pass feeds the next, and the factor 3 keeps the input at length 3 instead of
        // already normalized.
        v = Vec3Normalize(v) * 3.0f;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Vec3Normalize);

static void BM_CrtRand(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CrtRand());
}
BENCHMARK(BM_CrtRand);
