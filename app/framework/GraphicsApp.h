// The base class of the graphics application: it owns the graphics system and the
// device, the catalogue of what the computer offers and the current device choice; it
// runs the message loop, steps frames, counts pauses, keeps the device alive across
// resizes, window-mode switches, the settings dialog and lost devices, and reports
// failures. A game derives from it and fills in the virtual operations.
//
// The device hooks keep one contract the game relies on:
// - CreateDeviceResources runs once per created device; DestroyDeviceResources once when
//   that device is released, or at once when the resource hook itself failed.
// - OnDeviceReady runs right after the resource hook and after every successful reset.
// - OnDeviceSuspend runs before every reset and before a release (only while the last
//   ready hook succeeded) and right after a ready hook that failed. Default-pool objects
//   live from the ready hook to the suspend hook, since a reset fails while any exists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/devices/DeviceCatalog.h"
#include "app/framework/AppClock.h"
#include "app/framework/AppResult.h"
#include "app/framework/ErrorReport.h"
#include "platform/gfx/GfxSystem.h"
#include "platform/window/DeviceWindow.h"
#include "platform/window/GameWindow.h"
#include "platform/window/WindowPainter.h"

class GraphicsApp;

// The one application object; set by the constructor.
extern GraphicsApp* g_pGraphicsApp;
// Application time in seconds without paused time, stored by every frame step.
extern float g_fAppTime;
// The counted pause of GraphicsApp::SetPaused.
extern int g_iPauseCount;

// The catalogue's acceptance callback: CheckDeviceCaps of g_pGraphicsApp with the flags
// of the vertex-processing type.
bool AcceptDeviceCallback(const GfxCaps* caps, VertexProcessingType type, GfxFormat backBufferFormat);

constexpr int APP_TEXT_SIZE = 90;

// Results of the device settings dialog.
constexpr int DEVICE_DIALOG_OK = 1;
constexpr int DEVICE_DIALOG_CANCEL = 2;
// Runs the dialog modally on a copy of the settings; returns OK or Cancel.
using DeviceDialogFn = std::function<int(DeviceSettings& settings, const DeviceCatalog& catalog)>;

class GraphicsApp : public WindowPainter
{
public:
    GraphicsApp();
    // Destroys the catalogue; closing the window releases the device and the system.
    virtual ~GraphicsApp();
    GraphicsApp(const GraphicsApp&) = delete;
    GraphicsApp& operator=(const GraphicsApp&) = delete;

    // The sixteen virtual operations, in slot order.
    // Full screen at the full-screen half's mode, or back to the window.
    virtual HRESULT ApplyWindowStyle();
    virtual void FormatFrameStats();
    virtual HRESULT CheckDeviceCaps(const GfxCaps*, uint32_t /*behaviorFlags*/, GfxFormat /*backBufferFormat*/)
    {
        return S_OK;
    }
    // Once per run, after the window exists and before the first device.
    virtual HRESULT InitOnce() { return S_OK; }
    virtual HRESULT CreateDeviceResources() { return S_OK; }
    virtual HRESULT OnDeviceReady() { return S_OK; }
    // Time in g_fAppTime, frame time in m_fFrameSeconds.
    virtual HRESULT UpdateFrame() { return S_OK; }
    virtual HRESULT DrawFrame() { return S_OK; }
    virtual HRESULT OnDeviceSuspend() { return S_OK; }
    virtual HRESULT DestroyDeviceResources() { return S_OK; }
    // After the device and the system are released, when the window closes.
    virtual HRESULT Shutdown() { return S_OK; }
    virtual HRESULT Startup();
    virtual int RunLoop();
    virtual int64_t HandleMessage(const WindowMessage& message);
    // Counted: every true must be matched by one false. The clock is frozen while paused.
    virtual void SetPaused(bool pause)
    {
        g_iPauseCount += pause ? 1 : -1;
        m_bRunning = g_iPauseCount == 0;
        if (pause && g_iPauseCount == 1)
            AppClock(CLOCK_FREEZE);
        if (g_iPauseCount == 0)
            AppClock(CLOCK_RESUME);
    }

    // Device choice and life cycle.
    HRESULT PickInitialSettings();
    bool PickWindowedSettings(bool requireHal, bool requireRef);
    bool PickFullscreenSettings(bool requireHal, bool requireRef);
    void FillPresentParameters();
    HRESULT OpenDevice();
    HRESULT ResetDevice();
    void ReleaseDevice();
    HRESULT SwitchWindowMode();
    HRESULT ChooseDeviceByDialog();
    HRESULT OnClientResize();

    // Shows the report and returns code unchanged.
    HRESULT ReportError(HRESULT code, ErrorReportKind kind) { return m_ErrorReport.Report(code, kind); }

    // Draws the frame and presents it once the device is made and ready, also while a box
    // runs inside a frame or the window is full screen; before that a device shows the
    // window's background. The paint message and the loops of the boxes over the window
    // call it when the window is uncovered.
    void PaintWindow() override;

    // Start-up and the loop.
    HRESULT StepFrame();
    void ComputeWindowRect();

    DeviceCatalog m_Catalog;
    DeviceSettings m_DeviceSettings;
    // The device runs in a window (false: full screen); follows the settings at every open.
    bool m_bInWindow = true;
    // Frames are stepped: exactly while g_iPauseCount is 0.
    bool m_bRunning = false;
    // Present reported the device lost and it is not usable again yet.
    bool m_bLost = false;
    bool m_bIconic = false;
    bool m_bZoomed = false;
    // Size changes are ignored (only inside SwitchWindowMode).
    bool m_bHoldSize = false;
    // The resource hook succeeded for the current device.
    bool m_bResourcesMade = false;
    // The ready hook succeeded and no suspend hook has run since.
    bool m_bResourcesReady = false;
    // Set by the application to make the loop close the window.
    bool m_bCloseRequested = false;
    GfxPresentParameters m_PresentParams = {};
    // The device window and the window given to device creation; borrowed.
    DeviceWindow* m_hWindow = nullptr;
    DeviceWindow* m_hFocusWindow = nullptr;
    GfxSystem* m_pDirect3D = nullptr;
    GfxDevice* m_pDevice = nullptr;
    GfxCaps m_DeviceCaps = {};
    GfxSurfaceDesc m_BackBufferDesc = {};
    // Where the window goes when it returns from full screen; the client rectangle.
    WindowRect m_rcWindowArea = {};
    WindowRect m_rcClientArea = {};
    float m_fFrameSeconds = 0.0f;
    float m_fFramesPerSecond = 0.0f;
    char m_szDeviceText[APP_TEXT_SIZE] = {};
    char m_szFrameText[APP_TEXT_SIZE] = {};
    // Window title and caption of every message box.
    const char* m_pszTitle = "D3D9 Application";
    int m_iClientWidth = 400;
    int m_iClientHeight = 300;
    // In full screen, confine the mouse to the window.
    bool m_bClipCursor = true;
    bool m_bStartFullscreen = false;
    int m_iDesktopWidth = 0;
    int m_iDesktopHeight = 0;
    int m_iInitialX = 0;
    int m_iInitialY = 0;
    int m_iInitialWidth = 0;
    int m_iInitialHeight = 0;
    // Used only when both are non-zero.
    int m_iPreferredFullscreenWidth = 0;
    int m_iPreferredFullscreenHeight = 0;
    // The reporter keeps the fatal flag and the detail text a failing step leaves.
    ErrorReport m_ErrorReport;
    // The device settings dialog; without one the dialog answers Cancel.
    DeviceDialogFn m_fnRunDeviceDialog;
    // Makes the graphics system at start-up (the real displays unless a test says otherwise).
    std::function<GfxSystem*()> m_fnCreateSystem;
    // Where the loop takes its messages from; set with m_hWindow when a derived class
    // brings its own window, else start-up creates the game window for both.
    MessageWindow* m_pMessageWindow = nullptr;

    // The close path: device and system released, Shutdown, window destroyed, loop ended.
    // Runs once; the entry point also calls it after a failed start-up.
    void CloseWindow();

private:
    HRESULT FailStartup(HRESULT hr);
    void ReleaseSystem();
    // Hides the mouse cursor while running full screen.
    void UpdateCursor();

    std::unique_ptr<GameWindow> m_pOwnedWindow;
    bool m_bClosed = false;
    bool m_bQuit = false;
    int m_iQuitCode = 0;
    bool m_bCursorHidden = false;
    // A frame is being drawn: a box shown from inside the draw must not draw again.
    bool m_bDrawing = false;
    // Frames counted since the last statistics time (seconds of the live clock).
    uint32_t m_uStatsFrames = 0;
    double m_dStatsTime = 0.0;

    // The device-creation half of OpenDevice; returns the failure for the fall-back.
    HRESULT CreateAndPrepareDevice();
    HRESULT FallBackToReference(HRESULT hr);
    void ApplyCursorClip();
    void DescribeDevice();
    HRESULT RecoverFromFailedSwitch(HRESULT hr);
};
