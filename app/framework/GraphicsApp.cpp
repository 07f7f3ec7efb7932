// The application framework's start-up, message loop, frame step, window messages and
// frame statistics.
#include "app/framework/GraphicsApp.h"

#include <cstdio>

#include "app/devices/DeviceSettingsDialog.h"
#include "app/framework/FrameText.h"
#include "app/framework/WindowLayout.h"
#include "platform/crt/TimeSource.h"
#include "platform/dialogs/ImGuiSettingsFormView.h"
#include "platform/window/GlSystem.h"

GraphicsApp* g_pGraphicsApp = nullptr;
float g_fAppTime = 0.0f;
int g_iPauseCount = 0;

namespace
{

static_assert(SETTINGS_ID_OK == DEVICE_DIALOG_OK && SETTINGS_ID_CANCEL == DEVICE_DIALOG_CANCEL);

// While the device is lost, each idle pass waits this long before testing it again.
constexpr uint32_t LOST_DEVICE_SLEEP_MS = 100;
// What a window shows where nothing is drawn yet: white, as its class's brush.
constexpr GfxColor WINDOW_BACKGROUND = 0xFFFFFFFF;

}  // namespace

GraphicsApp::GraphicsApp()
{
    m_fnCreateSystem = [] { return static_cast<GfxSystem*>(GlSystem::Create()); };
    m_fnRunDeviceDialog = [](DeviceSettings& settings, const DeviceCatalog& catalog) {
        ImGuiSettingsFormView view;
        return DeviceSettingsDialog::Edit(&settings, &catalog, &view);
    };
    m_ErrorReport.SetTitle(m_pszTitle);
    // A fatal report must not close the window from inside the failing call: the loop
    // closes it at the end of the pass.
    m_ErrorReport.SetCloseHandler([this] { m_bCloseRequested = true; });
    g_fAppTime = 0.0f;
    g_pGraphicsApp = this;
    // Starts paused; the last step of start-up releases this pause.
    GraphicsApp::SetPaused(true);
}

GraphicsApp::~GraphicsApp()
{
    if (g_pGraphicsApp == this)
        g_pGraphicsApp = nullptr;
}

HRESULT GraphicsApp::FailStartup(HRESULT hr)
{
    ReleaseSystem();
    return ReportError(hr, REPORT_FATAL);
}

void GraphicsApp::ReleaseSystem()
{
    if (m_pDirect3D != nullptr)
        m_pDirect3D->Release();
    m_pDirect3D = nullptr;
    // The catalogue only borrowed it.
    m_Catalog.m_pDirect3D = nullptr;
}

HRESULT GraphicsApp::Startup()
{
    // The title may have been set by the derived class after construction.
    m_ErrorReport.SetTitle(m_pszTitle);

    m_pDirect3D = m_fnCreateSystem ? m_fnCreateSystem() : nullptr;
    if (m_pDirect3D == nullptr)
        return ReportError(APP_E_DIRECT3D_UNAVAILABLE, REPORT_FATAL);

    m_Catalog.m_pDirect3D = m_pDirect3D;
    m_Catalog.m_pfnAccept = &AcceptDeviceCallback;
    HRESULT hr = m_Catalog.Build();
    if (GfxFailed(hr))
        return FailStartup(hr);

    if (m_hWindow == nullptr)
    {
        ComputeWindowRect();
        m_pOwnedWindow = GameWindow::Create(m_pszTitle, m_iInitialWidth, m_iInitialHeight);
        if (m_pOwnedWindow == nullptr)
        {
            m_ErrorReport.SetDetail("The game window could not be created.");
            return FailStartup(E_FAIL);
        }
        m_pOwnedWindow->SetPosition(m_iInitialX, m_iInitialY);
        m_pOwnedWindow->SetPainter(this);
        m_hWindow = m_pOwnedWindow.get();
        m_pMessageWindow = m_pOwnedWindow.get();
    }
    if (m_hFocusWindow == nullptr)
        m_hFocusWindow = m_hWindow;
    m_hWindow->GetWindowArea(&m_rcWindowArea);
    m_hWindow->GetClientArea(&m_rcClientArea);

    hr = PickInitialSettings();
    if (GfxFailed(hr))
        return FailStartup(hr);
    AppClock(CLOCK_RESUME);
    hr = InitOnce();
    if (GfxFailed(hr))
        return FailStartup(hr);
    hr = OpenDevice();
    if (GfxFailed(hr))
        return FailStartup(hr);
    SetPaused(false);
    return S_OK;
}

void GraphicsApp::ComputeWindowRect()
{
    GameWindow::GetDesktopSize(&m_iDesktopWidth, &m_iDesktopHeight);
    WindowLayout layout = ComputeWindowLayout(m_iDesktopWidth, m_iDesktopHeight);
    m_iClientWidth = layout.m_iClientWidth;
    m_iClientHeight = layout.m_iClientHeight;
    m_iInitialX = layout.m_iX;
    m_iInitialY = layout.m_iY;
    m_iInitialWidth = layout.m_iClientWidth;
    m_iInitialHeight = layout.m_iClientHeight;
}

int GraphicsApp::RunLoop()
{
    // A close asked for before the loop must not wait for a message first.
    if (m_bCloseRequested)
        CloseWindow();
    while (!m_bQuit)
    {
        if (m_pMessageWindow == nullptr)
        {
            // Nothing can deliver messages any more: end as a closed window would.
            CloseWindow();
            break;
        }
        WindowMessage message;
        bool taken = m_bRunning ? m_pMessageWindow->PollMessage(&message) : m_pMessageWindow->WaitMessage(&message);
        if (taken)
        {
            HandleMessage(message);
        }
        else if (!m_bRunning)
        {
            std::fprintf(stderr, "%s: waiting for window messages failed; closing.\n", m_pszTitle);
            CloseWindow();
        }
        else
        {
            if (m_bLost)
                CrtTimeSource()->Sleep(LOST_DEVICE_SLEEP_MS);
            if (m_bRunning)
            {
                HRESULT hr = StepFrame();
                if (GfxFailed(hr))
                {
                    // No box for a failed frame, but the reason is not lost.
                    std::fprintf(stderr, "%s: a frame step failed (0x%08X); closing.\n", m_pszTitle,
                                 static_cast<unsigned>(hr));
                    CloseWindow();
                }
            }
        }
        if (m_bCloseRequested)
            CloseWindow();
        UpdateCursor();
    }
    return m_iQuitCode;
}

HRESULT GraphicsApp::StepFrame()
{
    if (m_bLost)
    {
        HRESULT hr = m_pDevice != nullptr ? m_pDevice->TestCooperativeLevel() : GFXERR_INVALIDCALL;
        if (hr == GFXERR_DEVICELOST)
            return S_OK;
        if (hr == GFXERR_DEVICENOTRESET)
        {
            if (m_bInWindow)
            {
                // The desktop may have changed format while the device was lost.
                const AdapterEntry* adapter = m_DeviceSettings.m_Windowed.m_pAdapterEntry;
                uint32_t ordinal = adapter != nullptr ? adapter->m_uOrdinal : 0;
                GfxDisplayMode& mode = m_DeviceSettings.m_Windowed.m_DisplayMode;
                m_pDirect3D->GetAdapterDisplayMode(ordinal, &mode);
                m_PresentParams.m_BackBufferFormat = mode.m_Format;
            }
            return ResetDevice();
        }
        if (GfxFailed(hr))
            return hr;
        m_bLost = false;
    }

    double appTime = AppClock(CLOCK_APP_TIME);
    double elapsed = AppClock(CLOCK_DELTA);
    if (elapsed == 0.0)
        return S_OK;
    g_fAppTime = static_cast<float>(appTime);
    m_fFrameSeconds = static_cast<float>(elapsed);

    HRESULT hr = UpdateFrame();
    if (GfxFailed(hr))
        return hr;
    m_bDrawing = true;
    hr = DrawFrame();
    m_bDrawing = false;
    if (GfxFailed(hr))
        return hr;
    FormatFrameStats();
    if (m_pDevice != nullptr && m_pDevice->Present() == GFXERR_DEVICELOST)
        m_bLost = true;
    return S_OK;
}

void GraphicsApp::PaintWindow()
{
    if (m_bDrawing || m_pDevice == nullptr)
        return;
    if (!m_bResourcesMade || !m_bResourcesReady)
    {
        // The game cannot draw yet (the resource hook's boxes come up before the ready
        // hook): what a box uncovers shows the window's background, not the box's remains.
        m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET, WINDOW_BACKGROUND, 1.0f, 0);
        m_pDevice->Present();
        return;
    }
    m_bDrawing = true;
    DrawFrame();
    m_bDrawing = false;
    m_pDevice->Present();
}

void GraphicsApp::FormatFrameStats()
{
    ++m_uStatsFrames;
    double now = AppClock(CLOCK_ABSOLUTE);
    if (now - m_dStatsTime <= 1.0)
        return;
    m_fFramesPerSecond = static_cast<float>(m_uStatsFrames / (now - m_dStatsTime));
    m_uStatsFrames = 0;
    m_dStatsTime = now;

    const DeviceChoice& half = m_DeviceSettings.Current();
    FrameTextInput input;
    input.m_fFramesPerSecond = m_fFramesPerSecond;
    input.m_uWidth = m_BackBufferDesc.m_uWidth;
    input.m_uHeight = m_BackBufferDesc.m_uHeight;
    input.m_BackBufferFormat = m_BackBufferDesc.m_Format;
    input.m_AdapterFormat = half.m_DisplayMode.m_Format;
    input.m_bUsesDepthBuffer = m_Catalog.m_bUsesDepthBuffer;
    input.m_DepthFormat = half.m_DepthFormat;
    input.m_uMultisampleType = half.m_MultisampleType;
    FormatFrameText(m_szFrameText, sizeof(m_szFrameText), input);
}

int64_t GraphicsApp::HandleMessage(const WindowMessage& message)
{
    switch (message.m_Type)
    {
    case WINDOW_MSG_CLOSE:
        CloseWindow();
        return 0;
    case WINDOW_MSG_PAINT:
        // A paused window keeps showing its last frame; full screen is a window too.
        if (!m_bRunning)
            PaintWindow();
        return 0;
    case WINDOW_MSG_SIZE:
        // Each size message is a finished resize; full-screen sizes follow the mode.
        if (m_bInWindow)
            OnClientResize();
        return 0;
    case WINDOW_MSG_MINIMIZED:
        if (!m_bIconic)
        {
            if (m_bClipCursor && !m_bInWindow && m_hWindow != nullptr)
                m_hWindow->ClipCursor(false);
            SetPaused(true);
        }
        m_bIconic = true;
        m_bZoomed = false;
        return 0;
    case WINDOW_MSG_MAXIMIZED:
        if (m_bIconic)
            SetPaused(false);
        m_bIconic = false;
        m_bZoomed = true;
        OnClientResize();
        return 0;
    case WINDOW_MSG_RESTORED:
        if (m_bZoomed)
        {
            m_bZoomed = false;
            OnClientResize();
        }
        else if (m_bIconic)
        {
            SetPaused(false);
            m_bIconic = false;
            OnClientResize();
        }
        return 0;
    case WINDOW_MSG_COMMAND:
        if (message.m_uCommand == WINDOW_CMD_TOGGLE_FULLSCREEN)
        {
            SetPaused(true);
            if (GfxFailed(SwitchWindowMode()))
                ReportError(APP_E_DEVICE_RESET_FAILED, REPORT_FATAL);
            SetPaused(false);
        }
        return 0;
    default:
        return 0;
    }
}

void GraphicsApp::CloseWindow()
{
    m_bCloseRequested = false;
    if (m_bClosed)
        return;
    m_bClosed = true;
    ReleaseDevice();
    ReleaseSystem();
    Shutdown();
    if (m_bCursorHidden && m_pMessageWindow != nullptr)
        m_pMessageWindow->ShowCursor(true);
    m_bCursorHidden = false;
    m_hWindow = nullptr;
    m_hFocusWindow = nullptr;
    m_pMessageWindow = nullptr;
    m_pOwnedWindow.reset();
    m_bQuit = true;
    m_iQuitCode = 0;
}

void GraphicsApp::UpdateCursor()
{
    if (m_pMessageWindow == nullptr)
        return;
    bool hide = m_bRunning && !m_bInWindow;
    if (hide != m_bCursorHidden)
    {
        m_pMessageWindow->ShowCursor(!hide);
        m_bCursorHidden = hide;
    }
}
