// The game object: InitDeviceObjects on an offscreen OpenGL device of the software
// rasterizer (target: at most 20 ms, programs compiled included), and Update of a
// running match at 60 frames per second (the match's steps dominate).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>  // the networks echo to std::cout while they are built before main
#include <memory>

#include "RenderTestSupport.h"
#include "platform/gfx/EglOffscreenContext.h"
#include "platform/gfx/GlDevice.h"

namespace
{
using namespace rendertest;

// The first run in the process pays for the driver's cold compile of the programs;
// later runs hit its in-process cache. Register the cold one first.
void BM_InitDeviceObjects(benchmark::State& state)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::unique_ptr<EglOffscreenContext> context = EglOffscreenContext::Create(true);
    if (context == nullptr)
    {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    HRESULT hr = E_FAIL;
    GlDevice* device = GlDevice::Create(context.get(), GfxWindowedParameters(1280, 720), GFX_DEVTYPE_HAL, &hr);
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state)
    {
        RenderHarness harness;
        if (GfxFailed(harness.Init(device, 1280, 720)))
            state.SkipWithError("InitDeviceObjects failed");
        // The programs link at their first draw; a finish makes the driver's own work count.
        device->Finish();
        state.PauseTiming();
        harness.Finish();
        state.ResumeTiming();
    }
    device->Release();
}
BENCHMARK(BM_InitDeviceObjects)->Name("BM_InitDeviceObjects/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitDeviceObjects)->Unit(benchmark::kMillisecond);

void BM_UpdateRunningMatch(benchmark::State& state)
{
    RecordingDevice* device = MakeRecordingDevice();
    int64_t steps = 0;
    {
        RenderHarness harness;
        harness.Init(device, 1280, 720);
        harness.Start();
        float t = 0.0f;
        for (auto _ : state)
        {
            t += 1.0f / 60.0f;
            harness.UpdateAt(t);
            if (harness.Game().m_pMatch->m_bOver)
            {
                state.PauseTiming();
                steps += harness.Game().m_pMatch->m_llStep;
                harness.Game().StartGame(&harness.Settings());
                state.ResumeTiming();
            }
        }
        steps += harness.Game().m_pMatch->m_llStep;
    }
    device->Release();
    state.counters["steps_per_frame"] = benchmark::Counter(static_cast<double>(steps) /
                                                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_UpdateRunningMatch)->Unit(benchmark::kMicrosecond);
} // namespace
