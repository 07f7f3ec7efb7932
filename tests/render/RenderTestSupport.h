// Builds a game object with its device objects on the recording device or on an
// offscreen OpenGL device, with a scripted application clock, a texture lookup by name,
// and the debugger lines and assertions kept for the test to read.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "match/MatchGlobals.h"
#include "physics/ControllerState.h"
#include "physics/DebugLines.h"
#include "physics/MatchSettings.h"
#include "platform/crt/Assert.h"
#include "platform/crt/DebugOutput.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/OmbrixOut.h"

namespace rendertest
{
// What the application hooks see; one harness at a time.
struct HarnessHooks
{
    float m_fAppTime = 0.0f;
    std::map<std::string, GfxTexture*> m_Textures;
    std::vector<std::string> m_vAskedNames;
    std::vector<int> m_vAskedGroups;
    std::vector<std::string> m_vDebugLines;
    std::vector<std::string> m_vAssertions;
};
inline HarnessHooks g_Hooks;

inline float HarnessAppTime() { return g_Hooks.m_fAppTime; }

inline GfxTexture* HarnessFindTexture(const char* name, int group)
{
    g_Hooks.m_vAskedNames.push_back(name);
    g_Hooks.m_vAskedGroups.push_back(group);
    auto it = g_Hooks.m_Textures.find(name);
    return it == g_Hooks.m_Textures.end() ? nullptr : it->second;
}

inline void HarnessDebugLine(const char* line) { g_Hooks.m_vDebugLines.push_back(line); }

// An assertion handler that returns: the game's "Ignore".
inline void HarnessIgnoreAssert(const char* text, const char*, int) { g_Hooks.m_vAssertions.push_back(text); }

// A texture of A8R8G8B8 texels, top row first, in the managed pool.
inline GfxTexture* MakeTexture(GfxDevice* device, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
{
    GfxTexture* texture = nullptr;
    if (GfxFailed(device->CreateTexture(width, height, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture)))
        return nullptr;
    GfxLockedRect locked{};
    if (GfxSucceeded(texture->LockRect(0, &locked, 0)) && locked.m_pBits != nullptr)
    {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.m_pBits) + y * static_cast<uint32_t>(locked.m_iPitch),
                        argb.data() + static_cast<size_t>(y) * width, width * 4);
        texture->UnlockRect(0);
    }
    return texture;
}

inline GfxTexture* MakeSolidTexture(GfxDevice* device, uint32_t argb, uint32_t size = 4)
{
    return MakeTexture(device, size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, argb));
}

// The game object between the application's hooks: Init is the resource hook's part
// (InitDeviceObjects), Start the first match followed by the ready hook (shadow buffer,
// light), Suspend and Ready the hooks around a reset, Finish the device's release.
// Assertions are ignored and recorded while the harness lives; debugger lines are kept.
class RenderHarness
{
public:
    RenderHarness()
    {
        g_Hooks = HarnessHooks{};
        m_pfnPreviousAssert = CrtSetAssertHandler(HarnessIgnoreAssert);
        m_pfnPreviousDebug = CrtSetDebugOutputWriter(HarnessDebugLine);
        for (int i = 0; i < MAX_SIDES; ++i)
        {
            g_AgentKind[i] = NO_AI;
            g_PlayerCategory[i] = CATEGORY_GREEN;
            m_Settings.m_pControllers[i] = &m_Controllers[i];
        }
        g_TrainingMode = T_NONE;
        g_DebugLines.Clear();
        m_pGame = std::make_unique<OmbrixOut>();
    }

    ~RenderHarness()
    {
        Finish();
        for (auto& [name, texture] : m_Owned)
            GfxSafeRelease(texture);
        g_pMatchSettings = nullptr;
        CrtSetAssertHandler(m_pfnPreviousAssert);
        CrtSetDebugOutputWriter(m_pfnPreviousDebug);
    }

    RenderHarness(const RenderHarness&) = delete;
    RenderHarness& operator=(const RenderHarness&) = delete;

    // The launch record for a back buffer of width x height on device (borrowed).
    HRESULT Init(GfxDevice* device, int width, int height)
    {
        m_pDevice = device;
        m_Launch.m_iScreenWidth = width;
        m_Launch.m_iScreenHeight = height;
        m_Launch.m_pRenderDevice = device;
        m_Launch.m_pfnGetAppTime = HarnessAppTime;
        m_Launch.m_pfnFindTexture = HarnessFindTexture;
        return m_pGame->InitDeviceObjects(&m_Launch);
    }

    // The first match, then the ready hook.
    HRESULT Start()
    {
        m_pGame->StartGame(&m_Settings);
        return Ready();
    }
    HRESULT Ready()
    {
        HRESULT hr = m_pGame->CreateShadowBuffer();
        m_pGame->SetupLight();
        return hr;
    }
    void Suspend() { m_pGame->ReleaseShadowBuffer(); }

    // The suspend hook, Shutdown and the destructor, as the device's release runs them.
    void Finish()
    {
        if (m_pGame == nullptr)
            return;
        m_pGame->ReleaseShadowBuffer();
        m_pGame->Shutdown();
        m_pGame.reset();
    }

    // One frame's update at application time t.
    void UpdateAt(float t)
    {
        g_Hooks.m_fAppTime = t;
        m_pGame->Update();
    }

    // Answers name with texture from now on; the harness owns it.
    void SetTexture(const char* name, GfxTexture* texture)
    {
        GfxSafeRelease(m_Owned[name]);
        m_Owned[name] = texture;
        g_Hooks.m_Textures[name] = texture;
    }

    // Solid textures for the names football draws ("White" stays unanswered, as in the
    // game); call before Start.
    void UseSolidTextures()
    {
        SetTexture("Sphere", MakeSolidTexture(m_pDevice, 0xFFFFFFFFu));
        SetTexture("Sphere2", MakeSolidTexture(m_pDevice, 0xFFFFFFFFu));
        SetTexture("Back", MakeSolidTexture(m_pDevice, 0xFF203040u));
        SetTexture("Pole", MakeSolidTexture(m_pDevice, 0xFFC0C0C0u));
        SetTexture("BoardSurface", MakeSolidTexture(m_pDevice, 0xFF308030u));
        SetTexture("CircleShadow", MakeSolidTexture(m_pDevice, 0x80000000u));
        SetTexture("Specular", MakeSolidTexture(m_pDevice, 0xFF000000u));
        SetTexture("ShadowText", MakeSolidTexture(m_pDevice, 0xFFFFFFFFu));
    }

    // Rebuilds what depends on the shader level as a fixed-function device would have
    // it, for devices (like the OpenGL one) that always offer shaders.
    void ForceFixedPath()
    {
        OmbrixOut& game = *m_pGame;
        game.m_iShaderLevel = 0;
        for (GfxVertexBuffer*& buffer : game.m_pCylinderVB)
            GfxSafeRelease(buffer);
        for (GfxVertexBuffer*& buffer : game.m_pDiscVB)
            GfxSafeRelease(buffer);
        game.CreateCylinder();
        game.BuildWallQuads();
    }

    OmbrixOut& Game() { return *m_pGame; }
    GameLaunchRecord& Launch() { return m_Launch; }
    MatchSettings& Settings() { return m_Settings; }

private:
    std::unique_ptr<OmbrixOut> m_pGame;
    GfxDevice* m_pDevice = nullptr;
    GameLaunchRecord m_Launch;
    MatchSettings m_Settings;
    ControllerState m_Controllers[MAX_SIDES];
    std::map<std::string, GfxTexture*> m_Owned;
    AssertHandler m_pfnPreviousAssert = nullptr;
    DebugOutputWriter m_pfnPreviousDebug = nullptr;
};

// A recording device of the default 640 x 480 back buffer with the given shader
// versions (major, minor as GfxShaderVersion builds them).
inline RecordingDevice* MakeRecordingDevice(uint32_t vertexShader = GfxShaderVersion(2, 0),
                                            uint32_t pixelShader = GfxShaderVersion(2, 0))
{
    GfxCaps caps = RecordingDevice::DefaultCaps();
    caps.m_uVertexShaderVersion = vertexShader;
    caps.m_uPixelShaderVersion = pixelShader;
    return RecordingDevice::Create(RecordingDevice::DefaultParameters(), caps);
}
} // namespace rendertest
