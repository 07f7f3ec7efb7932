// Fakes for the device tests: a window that records its window work, message boxes that
// record what they were asked to show, and an application whose hooks log their calls
// and fail on demand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/framework/GraphicsApp.h"
#include "platform/gfx/RecordingSystem.h"

class FakeDeviceWindow final : public DeviceWindow
{
public:
    struct FullscreenCall
    {
        bool m_bFullscreen;
        int m_iWidth, m_iHeight, m_iRate;
    };

    GlContext* DeviceContext() override { return nullptr; }
    bool SetFullscreen(bool fullscreen, int width, int height, int refreshRate) override
    {
        m_vFullscreen.push_back({fullscreen, width, height, refreshRate});
        if (m_fnOnFullscreen)
            m_fnOnFullscreen();
        return true;
    }
    void GetWindowArea(WindowRect* area) const override { *area = m_rcWindow; }
    void GetClientArea(WindowRect* area) const override { *area = {0, 0, m_rcWindow.Width(), m_rcWindow.Height()}; }
    void PlaceWindow(const WindowRect& area) override { m_vPlacements.push_back(area); }
    void ClipCursor(bool clip) override { m_vClips.push_back(clip); }

    WindowRect m_rcWindow = {96, 54, 96 + 1727, 54 + 971};
    std::vector<FullscreenCall> m_vFullscreen;
    std::vector<WindowRect> m_vPlacements;
    std::vector<bool> m_vClips;
    // Runs inside SetFullscreen, as the size message a real window sends would.
    std::function<void()> m_fnOnFullscreen;
};

class FakeBoxes final : public MessageBoxes
{
public:
    BoxAnswer Show(const BoxRequest& request) override
    {
        m_vShown.push_back({request.m_pszText, request.m_eIcon});
        if (m_fnOnShow)
            m_fnOnShow();
        return BOX_ANSWER_OK;
    }

    struct Shown
    {
        std::string m_sText;
        BoxIcon m_eIcon;
    };
    std::vector<Shown> m_vShown;
    std::function<void()> m_fnOnShow;
};

enum HookKind
{
    HOOK_RESOURCE,
    HOOK_READY,
    HOOK_SUSPEND,
    HOOK_DESTROY,
    HOOK_COUNT,
};

class HookLogApp : public GraphicsApp
{
public:
    HookLogApp() { m_ErrorReport.SetBoxes(&m_Boxes); }

    HRESULT CreateDeviceResources() override { return Log(HOOK_RESOURCE, "resource"); }
    HRESULT OnDeviceReady() override { return Log(HOOK_READY, "ready"); }
    HRESULT OnDeviceSuspend() override { return Log(HOOK_SUSPEND, "suspend"); }
    HRESULT DestroyDeviceResources() override { return Log(HOOK_DESTROY, "destroy"); }
    HRESULT CheckDeviceCaps(const GfxCaps* caps, uint32_t flags, GfxFormat format) override
    {
        return m_fnCheckCaps ? m_fnCheckCaps(caps, flags, format) : S_OK;
    }

    // The hooks' calls so far, joined by spaces; and cleared.
    std::string TakeLog()
    {
        std::string log;
        for (const std::string& entry : m_vLog)
            log += (log.empty() ? "" : " ") + entry;
        m_vLog.clear();
        return log;
    }

    // Makes the hook return code the next times calls (-1: from now on).
    void FailHook(HookKind hook, HRESULT code, int times = -1)
    {
        m_Failures[hook] = code;
        m_iFailTimes[hook] = times;
    }

    FakeBoxes m_Boxes;
    std::vector<std::string> m_vLog;
    HRESULT m_Failures[HOOK_COUNT] = {S_OK, S_OK, S_OK, S_OK};
    int m_iFailTimes[HOOK_COUNT] = {0, 0, 0, 0};
    std::function<HRESULT(const GfxCaps*, uint32_t, GfxFormat)> m_fnCheckCaps;

private:
    HRESULT Log(HookKind hook, const char* name)
    {
        m_vLog.push_back(name);
        if (m_iFailTimes[hook] == 0)
            return S_OK;
        if (m_iFailTimes[hook] > 0)
            --m_iFailTimes[hook];
        return m_Failures[hook];
    }
};

// An application on the recording system with the game's catalogue switches (depth
// buffer, mixed vertex processing) and a fake window, its settings picked.
class DeviceFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        g_iPauseCount = 0;
        m_pSystem = RecordingSystem::Create();
    }

    void TearDown() override
    {
        if (m_pApp)
            m_pApp->ReleaseDevice();
        m_pApp.reset();
        m_pSystem->Release();
    }

    // Builds the catalogue and makes the initial picks; the test may edit the system first.
    HRESULT Start()
    {
        m_pApp = std::make_unique<HookLogApp>();
        m_pApp->m_pDirect3D = m_pSystem;
        m_pApp->m_hWindow = &m_Window;
        m_pApp->m_Catalog.m_bUsesDepthBuffer = true;
        m_pApp->m_Catalog.m_bUsesMixedVP = true;
        m_pApp->m_Catalog.m_pDirect3D = m_pSystem;
        m_pApp->m_Catalog.m_pfnAccept = AcceptDeviceCallback;
        HRESULT hr = m_pApp->m_Catalog.Build();
        if (GfxFailed(hr))
            return hr;
        m_Window.GetWindowArea(&m_pApp->m_rcWindowArea);
        m_Window.GetClientArea(&m_pApp->m_rcClientArea);
        m_pApp->m_DeviceSettings.m_Windowed.m_dwPresentInterval = GFX_PRESENT_INTERVAL_ONE;
        m_pApp->m_DeviceSettings.m_Fullscreen.m_dwPresentInterval = GFX_PRESENT_INTERVAL_ONE;
        return m_pApp->PickInitialSettings();
    }

    // Start, open the device and clear the hook log.
    void Open()
    {
        ASSERT_EQ(Start(), S_OK);
        ASSERT_EQ(m_pApp->OpenDevice(), S_OK);
        ASSERT_NE(m_pApp->m_pDevice, nullptr);
        m_pApp->TakeLog();
        m_pApp->m_Boxes.m_vShown.clear();
        m_Window.m_vFullscreen.clear();
        m_Window.m_vPlacements.clear();
        m_Window.m_vClips.clear();
    }

    RecordingAdapter& Adapter() { return m_pSystem->Adapters()[0]; }
    RecordingDevice* Device() { return static_cast<RecordingDevice*>(m_pApp->m_pDevice); }

    RecordingSystem* m_pSystem = nullptr;
    FakeDeviceWindow m_Window;
    std::unique_ptr<HookLogApp> m_pApp;
};
