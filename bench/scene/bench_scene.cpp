// Whole frames of a running match (side 2 played by the state-machine agent) drawn by
// the game object offscreen at 1280 x 720 on Mesa's software rasterizer, on the
// fixed-function path (level 0) and on the shader path (level 2), with the heads-up
// display, and with the far wall's flash held on (walls 1) or the walls idle (walls 0).
// Only the draw (clear, scene and present, which waits for the frame before) is timed;
// the frame's update runs untimed and is reported apart as update_us. Target: 200
// frames per second or more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "CapsOverrideDevice.h"
#include "SceneRig.h"
#include "match/MatchGlobals.h"
#include "platform/gfx/EglOffscreenContext.h"
#include "platform/gfx/GlDevice.h"

namespace
{

constexpr uint32_t WIDTH = 1280, HEIGHT = 720;
constexpr uint32_t TEXTURE_SIZE = 256;
constexpr float FRAME_SECONDS = 0.01f;
// Long enough for the dropped ball to land and play to start.
constexpr int WARM_UP_FRAMES = 200;
// The wall whose glow covers most of the frame under the football camera, behind the pitch.
constexpr int FAR_WALL = 5;

void BM_MatchFrame(benchmark::State& state)
{
    std::unique_ptr<EglOffscreenContext> context = EglOffscreenContext::Create(true);
    if (!context)
    {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    GfxPresentParameters params = GfxWindowedParameters(WIDTH, HEIGHT);
    params.m_uPresentationInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
    HRESULT hr = E_FAIL;
    GlDevice* gl = GlDevice::Create(context.get(), params, GFX_DEVTYPE_REF, &hr);
    if (gl == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const uint32_t version = state.range(0) == 0 ? GfxShaderVersion(1, 1) : GfxShaderVersion(2, 0);
    const bool heldFlash = state.range(1) != 0;
    {
        CapsOverrideDevice device(gl, version, version);
        SceneRig rig;
        rig.SetOpponent(FSM3, CATEGORY_YELLOW);
        if (!rig.Start(&device, WIDTH, HEIGHT, SceneRig::DefaultColours(), TEXTURE_SIZE))
        {
            state.SkipWithError("game object did not start");
            return;
        }
        rig.Run(WARM_UP_FRAMES, FRAME_SECONDS);

        using Clock = std::chrono::steady_clock;
        double drawSeconds = 0.0, updateSeconds = 0.0;
        for (auto _ : state)
        {
            Clock::time_point t0 = Clock::now();
            rig.Run(1, FRAME_SECONDS);
            if (heldFlash)
                rig.Game().m_Physics.m_Platforms[0].m_fWallFlash[FAR_WALL] = 1.0f;
            Clock::time_point t1 = Clock::now();
            rig.DrawFrame();
            // As in the game, Present lets one frame be in flight and waits for the one before.
            gl->Present();
            Clock::time_point t2 = Clock::now();
            double draw = std::chrono::duration<double>(t2 - t1).count();
            state.SetIterationTime(draw);
            drawSeconds += draw;
            updateSeconds += std::chrono::duration<double>(t1 - t0).count();
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["fps"] = drawSeconds > 0.0 ? frames / drawSeconds : 0.0;
        state.counters["update_us"] = frames > 0.0 ? updateSeconds / frames * 1e6 : 0.0;
        rig.Stop();
    }
    gl->Release();
}

}  // namespace

BENCHMARK(BM_MatchFrame)
    ->ArgNames({"level", "walls"})
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
