// Device choice and the device's life cycle: the initial picks from the catalogue, the
// presentation parameters, creation with the fall-back to the reference device, reset,
// release, the window-mode switch, the settings dialog and the reset after a resize.
#include "app/framework/GraphicsApp.h"

#include <cstdio>

#include "app/framework/CopyString.h"
#include "platform/gfx/GfxResultText.h"

namespace
{

// Turns the device catalogue into two remembered choices, one for a window and one for full
// screen, and takes a device through creation, reset and release by the current one. The picks
// fill m_DeviceSettings; opening a device copies its window flag to m_bInWindow and derives
// m_PresentParams from it. ResetDevice uses m_PresentParams as they stand, so a caller must update
// them first. m_bResourcesMade and m_bResourcesReady record which set-up hooks have succeeded, so
// that release and reset run just the matching teardown hooks. The mode switch, the dialog and the
// resize are built from these operations.
bool IsHal(const DeviceEntry* device) { return device != nullptr && device->m_DeviceType == GFX_DEVTYPE_HAL; }

const char* DeviceTypeName(GfxDeviceType type)
{
    switch (type)
    {
    case GFX_DEVTYPE_HAL: return "HAL";
    case GFX_DEVTYPE_REF: return "REF";
    case GFX_DEVTYPE_SW: return "SW";
    }
    // An unlisted type gives an empty string rather than null, because DescribeDevice hands the
    // result to snprintf for a %s.
    return "";
}

// Hardware, pure and mixed processing are marked as simulated when the device is not HAL. Software
// processing reads the same for both, so hal does not matter there.
const char* VertexProcessingNote(VertexProcessingType type, bool hal)
{
    switch (type)
    {
    case PURE_HARDWARE_VP: return hal ? " (pure hw vp)" : " (simulated pure hw vp)";
    case HARDWARE_VP: return hal ? " (hw vp)" : " (simulated hw vp)";
    case MIXED_VP: return hal ? " (mixed vp)" : " (simulated mixed vp)";
    case SOFTWARE_VP: return " (sw vp)";
    }
    return "";
}

// The first entry of a combination's list, or fallback when it is empty.
template <typename T>
T FirstOf(const GrowArray* list, T fallback)
{
    // Element 0 serves as the default, so the order in which the catalogue filled a list decides
    // what the picks prefer.
    return list->Count() > 0 ? CatalogValueAt<T>(list, 0) : fallback;
}

}  // namespace

bool AcceptDeviceCallback(const GfxCaps* caps, VertexProcessingType type, GfxFormat backBufferFormat)
{
    // Without an application object there is no hook to ask, so the combination is accepted.
    if (g_pGraphicsApp == nullptr)
        return true;
    // The hook expects device-creation flags, hence the conversion from the catalogue's type. Any
    // failure code it returns rejects the combination.
    return GfxSucceeded(g_pGraphicsApp->CheckDeviceCaps(caps, VertexProcessingFlags(type), backBufferFormat));
}

// ---------------------------------------------------------------------------------------
// The picks.

HRESULT GraphicsApp::PickInitialSettings()
{
    // The order matters: each successful pick sets m_bWindowed for its own mode, so with the
    // windowed pick last a window is the default. Both run so that SwitchWindowMode later finds a
    // choice in each half.
    bool fullscreen = PickFullscreenSettings(false, false);
    bool windowed = PickWindowedSettings(false, false);
    if (m_bStartFullscreen && fullscreen)
        m_DeviceSettings.m_bWindowed = false;
    // Without a windowed choice the application starts in full screen even if m_bStartFullscreen
    // is false. It fails only when neither pick found anything.
    if (!windowed)
    {
        if (!fullscreen)
            return APP_E_NO_COMPATIBLE_DEVICE;
        m_DeviceSettings.m_bWindowed = false;
    }
    return S_OK;
}

// The first HAL combination whose back buffer has the desktop format, else the first HAL
// combination, else the first combination; only windowed ones in adapter 0's desktop format.
bool GraphicsApp::PickWindowedSettings(bool requireHal, bool requireRef)
{
    GfxDisplayMode desktop = {};
    if (m_pDirect3D == nullptr || GfxFailed(m_pDirect3D->GetAdapterDisplayMode(0, &desktop)))
        return false;

    AdapterEntry* pickAdapter = nullptr;
    DeviceEntry* pickDevice = nullptr;
    FormatCombo* pick = nullptr;
    for (uint32_t a = 0; a < m_Catalog.AdapterCount(); ++a)
    {
        AdapterEntry* adapter = m_Catalog.AdapterAt(a);
        for (uint32_t d = 0; d < adapter->m_pDeviceEntries->Count(); ++d)
        {
            DeviceEntry* device = CatalogEntryAt<DeviceEntry>(adapter->m_pDeviceEntries.get(), d);
            // With both flags false no device type is filtered out; FallBackToReference sets
            // requireRef to get a reference device only.
            if ((requireHal && device->m_DeviceType != GFX_DEVTYPE_HAL) ||
                (requireRef && device->m_DeviceType != GFX_DEVTYPE_REF))
                continue;
            for (uint32_t c = 0; c < device->m_pFormatCombos->Count(); ++c)
            {
                FormatCombo* combo = CatalogEntryAt<FormatCombo>(device->m_pFormatCombos.get(), c);
                if (!combo->m_bWindowed || combo->m_AdapterFormat != desktop.m_Format)
                    continue;
                bool candidateHal = IsHal(device);
                bool pickHal = IsHal(pickDevice);
                // Example: for a desktop format X, a REF combination met first is taken, a HAL one
                // with back buffer Y replaces it, and a HAL one with back buffer X replaces that.
                // A later REF combination never displaces a HAL one, and among REF combinations
                // the first stays.
                if (pick == nullptr || (candidateHal && !pickHal) ||
                    (candidateHal && pickHal && combo->m_BackBufferFormat == combo->m_AdapterFormat))
                {
                    pickAdapter = adapter;
                    pickDevice = device;
                    pick = combo;
                }
                // Nothing later can beat a HAL pick whose back buffer has the desktop format, so
                // the search leaves all three loops at once.
                if (IsHal(pickDevice) && pick->m_BackBufferFormat == pick->m_AdapterFormat)
                    goto chosen;
            }
        }
    }
chosen:
    if (pick == nullptr)
        return false;

    // The windowed half is written only from here on, so a pick that finds nothing leaves the
    // earlier choice and m_bWindowed as they were.
    DeviceChoice& half = m_DeviceSettings.m_Windowed;
    half.m_pAdapterEntry = pickAdapter;
    half.m_pDeviceEntry = pickDevice;
    half.m_pFormatCombo = pick;
    half.m_DisplayMode = desktop;
    m_DeviceSettings.m_iWindowedWidth = m_rcClientArea.Width();
    m_DeviceSettings.m_iWindowedHeight = m_rcClientArea.Height();
    // The depth format is set only when the catalogue uses a depth buffer; an empty list keeps the
    // value the half already had.
    if (m_Catalog.m_bUsesDepthBuffer)
        half.m_DepthFormat = FirstOf(pick->m_pDepthFormats.get(), half.m_DepthFormat);
    half.m_MultisampleType = FirstOf<uint32_t>(pick->m_pMultisampleTypes.get(), GFX_MULTISAMPLE_NONE);
    half.m_dwMultisampleQuality = 0;
    half.m_eVertexProcessing = FirstOf(pick->m_pVertexProcessingTypes.get(), SOFTWARE_VP);
    m_DeviceSettings.m_bWindowed = true;
    return true;
}

// The best full-screen combination (HAL, in its adapter's desktop format, back buffer in
// the adapter format), then the mode: the wanted size and rate, else the last mode of the
// wanted width, else the first mode of the adapter format.
bool GraphicsApp::PickFullscreenSettings(bool requireHal, bool requireRef)
{
    if (m_pDirect3D == nullptr)
        return false;
    AdapterEntry* pickAdapter = nullptr;
    DeviceEntry* pickDevice = nullptr;
    FormatCombo* pick = nullptr;
    GfxDisplayMode wanted = {};
    for (uint32_t a = 0; a < m_Catalog.AdapterCount(); ++a)
    {
        AdapterEntry* adapter = m_Catalog.AdapterAt(a);
        GfxDisplayMode desktop = {};
        m_pDirect3D->GetAdapterDisplayMode(adapter->m_uOrdinal, &desktop);
        for (uint32_t d = 0; d < adapter->m_pDeviceEntries->Count(); ++d)
        {
            DeviceEntry* device = CatalogEntryAt<DeviceEntry>(adapter->m_pDeviceEntries.get(), d);
            if ((requireHal && device->m_DeviceType != GFX_DEVTYPE_HAL) ||
                (requireRef && device->m_DeviceType != GFX_DEVTYPE_REF))
                continue;
            for (uint32_t c = 0; c < device->m_pFormatCombos->Count(); ++c)
            {
                FormatCombo* combo = CatalogEntryAt<FormatCombo>(device->m_pFormatCombos.get(), c);
                if (combo->m_bWindowed)
                    continue;
                bool candidateHal = IsHal(device);
                bool pickHal = IsHal(pickDevice);
                bool candidateOnDesktop = combo->m_AdapterFormat == desktop.m_Format;
                // A HAL pick gives way to another HAL combination in two cases: the pick is not in
                // this adapter's desktop format but the candidate is, or the candidate is in the
                // desktop format and its back buffer matches as well.
                if (pick == nullptr || (candidateHal && !pickHal) ||
                    (candidateHal && pickHal &&
                     ((pick->m_AdapterFormat != desktop.m_Format && candidateOnDesktop) ||
                      (candidateOnDesktop && combo->m_BackBufferFormat == combo->m_AdapterFormat))))
                {
                    pickAdapter = adapter;
                    pickDevice = device;
                    pick = combo;
                    // The desktop mode is remembered together with the pick, so wanted describes
                    // the display of the picked adapter and not that of the last one visited.
                    wanted = desktop;
                }
                if (IsHal(pickDevice) && pick->m_AdapterFormat == wanted.m_Format &&
                    pick->m_BackBufferFormat == pick->m_AdapterFormat)
                    goto chosen;
            }
        }
    }
chosen:
    if (pick == nullptr)
        return false;

    // Only the size is replaced. The refresh rate still comes from the desktop mode, so an exact
    // match below needs the preferred size at the desktop's rate.
    if (m_iPreferredFullscreenWidth != 0 && m_iPreferredFullscreenHeight != 0)
    {
        wanted.m_uWidth = static_cast<uint32_t>(m_iPreferredFullscreenWidth);
        wanted.m_uHeight = static_cast<uint32_t>(m_iPreferredFullscreenHeight);
    }
    GfxDisplayMode mode = {};
    bool chosenMode = false;
    const GrowArray* modes = pickAdapter->m_pDisplayModes.get();
    for (uint32_t m = 0; m < modes->Count(); ++m)
    {
        GfxDisplayMode candidate = CatalogValueAt<GfxDisplayMode>(modes, m);
        // Modes in another format are skipped, since the mode has to agree with the adapter format
        // of the picked combination.
        if (candidate.m_Format != pick->m_AdapterFormat)
            continue;
        if (candidate.m_uWidth == wanted.m_uWidth && candidate.m_uHeight == wanted.m_uHeight &&
            candidate.m_uRefreshRate == wanted.m_uRefreshRate)
        {
            mode = candidate;
            break;
        }
        // Example: 1920x1080 at 60 is wanted and the list holds 1280x720 at 60, then 1920x1080 at
        // 50, then 1920x1080 at 75. The first is taken because nothing is chosen yet, the second
        // replaces it by its width, and the third replaces that. An entry at 60 would have ended
        // the loop.
        if (candidate.m_uWidth == wanted.m_uWidth || !chosenMode)
        {
            mode = candidate;
            chosenMode = true;
        }
    }

    DeviceChoice& half = m_DeviceSettings.m_Fullscreen;
    half.m_pAdapterEntry = pickAdapter;
    half.m_pDeviceEntry = pickDevice;
    half.m_pFormatCombo = pick;
    half.m_DisplayMode = mode;
    if (m_Catalog.m_bUsesDepthBuffer)
        half.m_DepthFormat = FirstOf(pick->m_pDepthFormats.get(), half.m_DepthFormat);
    half.m_MultisampleType = FirstOf<uint32_t>(pick->m_pMultisampleTypes.get(), GFX_MULTISAMPLE_NONE);
    half.m_dwMultisampleQuality = 0;
    half.m_eVertexProcessing = FirstOf(pick->m_pVertexProcessingTypes.get(), SOFTWARE_VP);
    m_DeviceSettings.m_bWindowed = false;
    return true;
}

void GraphicsApp::FillPresentParameters()
{
    const DeviceChoice& half = m_DeviceSettings.Current();
    GfxPresentParameters& params = m_PresentParams;
    // Clearing first matters because the fields below are set conditionally: after a switch from
    // full screen to a window the old refresh rate must not remain, and without a depth buffer no
    // depth format may be left over.
    params = {};
    if (m_DeviceSettings.m_bWindowed)
    {
        // A windowed back buffer takes the size last stored in m_rcClientArea, so that rectangle
        // has to be up to date before this runs.
        params.m_uBackBufferWidth = static_cast<uint32_t>(m_rcClientArea.Width());
        params.m_uBackBufferHeight = static_cast<uint32_t>(m_rcClientArea.Height());
    }
    else
    {
        params.m_uBackBufferWidth = half.m_DisplayMode.m_uWidth;
        params.m_uBackBufferHeight = half.m_DisplayMode.m_uHeight;
        params.m_uFullScreenRefreshRateInHz = half.m_DisplayMode.m_uRefreshRate;
    }
    params.m_BackBufferFormat = half.m_pFormatCombo != nullptr ? half.m_pFormatCombo->m_BackBufferFormat
                                                                : GFX_FMT_UNKNOWN;
    params.m_uBackBufferCount = 1;
    params.m_uMultiSampleType = half.m_MultisampleType;
    params.m_uMultiSampleQuality = half.m_dwMultisampleQuality;
    params.m_bWindowed = m_DeviceSettings.m_bWindowed;
    params.m_bEnableAutoDepthStencil = m_Catalog.m_bUsesDepthBuffer;
    if (m_Catalog.m_bUsesDepthBuffer)
        params.m_AutoDepthStencilFormat = half.m_DepthFormat;
    params.m_uPresentationInterval = half.m_dwPresentInterval;
}

// ---------------------------------------------------------------------------------------
// The window.

HRESULT GraphicsApp::ApplyWindowStyle()
{
    if (m_hWindow == nullptr)
        return S_OK;
    // The mode is read from the full-screen half directly, whichever half is current; it is used
    // only when the window goes full screen.
    const GfxDisplayMode& mode = m_DeviceSettings.m_Fullscreen.m_DisplayMode;
    if (m_bInWindow)
        m_hWindow->SetFullscreen(false, 0, 0, 0);
    else
        m_hWindow->SetFullscreen(true, static_cast<int>(mode.m_uWidth), static_cast<int>(mode.m_uHeight),
                                 static_cast<int>(mode.m_uRefreshRate));
    return S_OK;
}

void GraphicsApp::ApplyCursorClip()
{
    // Confines the mouse in full screen and frees it in a window. With m_bClipCursor off the
    // window's clipping is left untouched.
    if (m_bClipCursor && m_hWindow != nullptr)
        m_hWindow->ClipCursor(!m_bInWindow);
}

// ---------------------------------------------------------------------------------------
// The device's life.

void GraphicsApp::DescribeDevice()
{
    const DeviceChoice& half = m_DeviceSettings.Current();
    GfxDeviceType type = half.m_pDeviceEntry->m_DeviceType;
    bool hal = type == GFX_DEVTYPE_HAL;
    // Example: a HAL device with hardware processing gives "HAL (hw vp): ", 13 characters, which
    // leaves 77 of the 90 bytes for the adapter's description. Other device types get neither the
    // colon nor a description.
    int length = std::snprintf(m_szDeviceText, sizeof(m_szDeviceText), "%s%s%s", DeviceTypeName(type),
                               VertexProcessingNote(half.m_eVertexProcessing, hal), hal ? ": " : "");
    // The adapter's description is cut so the whole text stays within 89 characters.
    if (hal && length > 0 && length < APP_TEXT_SIZE)
        CopyString(m_szDeviceText + length, half.m_pAdapterEntry->m_Identifier.m_szDescription,
                   APP_TEXT_SIZE - length);
}

HRESULT GraphicsApp::CreateAndPrepareDevice()
{
    const DeviceChoice& half = m_DeviceSettings.Current();
    if (m_pDirect3D == nullptr || half.m_pFormatCombo == nullptr)
        return APP_E_NO_COMPATIBLE_DEVICE;
    // The window flag and style follow the settings before the device is created, so m_bInWindow
    // is already right for the placement and the cursor clip below.
    m_bInWindow = m_DeviceSettings.m_bWindowed;
    ApplyWindowStyle();
    FillPresentParameters();

    // This is only a warning: creation goes on whatever the report says.
    if (half.m_pDeviceEntry->m_Caps.m_uPrimitiveMiscCaps & GFX_PMISCCAPS_NULLREFERENCE)
        ReportError(APP_E_NULL_REFERENCE_DEVICE, REPORT_WARNING);

    uint32_t flags = VertexProcessingFlags(half.m_eVertexProcessing) | GFX_CREATE_MULTITHREADED;
    // A separate focus window is optional; without one the device window takes its place, and with
    // neither a null context is passed.
    DeviceWindow* focus = m_hFocusWindow != nullptr ? m_hFocusWindow : m_hWindow;
    HRESULT hr = m_pDirect3D->CreateDevice(half.m_pFormatCombo->m_uAdapterOrdinal, half.m_pDeviceEntry->m_DeviceType,
                                           focus != nullptr ? focus->DeviceContext() : nullptr, flags,
                                           &m_PresentParams, &m_pDevice);
    if (GfxFailed(hr))
    {
        // Failure leaves no device pointer behind, so ReleaseDevice and ResetDevice see that there
        // is nothing to work on.
        m_pDevice = nullptr;
        return hr;
    }
    if (m_bInWindow && m_hWindow != nullptr)
        m_hWindow->PlaceWindow(m_rcWindowArea);

    m_pDevice->GetDeviceCaps(&m_DeviceCaps);
    DescribeDevice();
    m_pDevice->GetBackBufferDesc(&m_BackBufferDesc);
    ApplyCursorClip();

    hr = CreateDeviceResources();
    if (GfxFailed(hr))
    {
        // The destroy hook must take resources that were only partly created.
        DestroyDeviceResources();
        // m_bResourcesMade is still false here, so ReleaseDevice does not run the destroy hook a
        // second time.
        ReleaseDevice();
        return hr;
    }
    m_bResourcesMade = true;
    hr = OnDeviceReady();
    if (GfxFailed(hr))
    {
        // Called directly because m_bResourcesReady is not yet set and ReleaseDevice would skip
        // it. The destroy hook does follow from ReleaseDevice, since m_bResourcesMade is already
        // true.
        OnDeviceSuspend();
        ReleaseDevice();
        return hr;
    }
    m_bResourcesReady = true;
    return S_OK;
}

// Once: a HAL device that could not be made is replaced by a windowed reference device,
// unless the failure was missing media, which no device type can mend.
HRESULT GraphicsApp::FallBackToReference(HRESULT hr)
{
    const DeviceEntry* failed = m_DeviceSettings.Current().m_pDeviceEntry;
    if (hr == APP_E_MEDIA_MISSING || hr == GFX_E_FILENOTFOUND || !IsHal(failed))
        return hr;
    // On success this also makes the windowed half current, so the OpenDevice call below uses the
    // reference device.
    if (!PickWindowedSettings(false, true))
        return hr;
    m_bInWindow = true;
    ApplyWindowStyle();
    if (m_hWindow != nullptr)
        m_hWindow->PlaceWindow(m_rcWindowArea);
    ReportError(hr, REPORT_SWITCH_TO_REF);
    // The recursion ends after one round: if the reference device fails too, IsHal is false for it
    // and its failure code is returned.
    return OpenDevice();
}

HRESULT GraphicsApp::OpenDevice()
{
    HRESULT hr = CreateAndPrepareDevice();
    return GfxFailed(hr) ? FallBackToReference(hr) : S_OK;
}

HRESULT GraphicsApp::ResetDevice()
{
    if (m_pDevice == nullptr)
        return GFXERR_INVALIDCALL;
    if (m_bResourcesReady)
    {
        // The flag is cleared before the hook runs. If the reset then fails it stays false, so
        // another attempt goes straight to Reset without suspending twice.
        m_bResourcesReady = false;
        OnDeviceSuspend();
    }
    HRESULT hr = m_pDevice->Reset(&m_PresentParams);
    if (GfxFailed(hr))
        return hr;
    // The back buffer may have a new size or format after a reset, so its description is read
    // again before the ready hook can use it.
    m_pDevice->GetBackBufferDesc(&m_BackBufferDesc);
    ApplyCursorClip();
    hr = OnDeviceReady();
    if (GfxFailed(hr))
    {
        // The device itself is kept after a failed ready hook. Only the default-pool objects are
        // given up, and m_bResourcesMade still holds.
        OnDeviceSuspend();
        return hr;
    }
    m_bResourcesReady = true;
    return S_OK;
}

void GraphicsApp::ReleaseDevice()
{
    if (m_pDevice == nullptr)
        return;
    // Teardown runs in the reverse order of set-up: suspend first, then destroy, then the device
    // itself. Each flag is cleared before its hook, so a nested release does not run that hook
    // again.
    if (m_bResourcesReady)
    {
        m_bResourcesReady = false;
        OnDeviceSuspend();
    }
    if (m_bResourcesMade)
    {
        m_bResourcesMade = false;
        DestroyDeviceResources();
    }
    // Cleared before the report: a fatal report starts the close path, which releases
    // the device again and must find none.
    GfxDevice* device = m_pDevice;
    m_pDevice = nullptr;
    // Release returns the number of references still held. Anything above zero means that some
    // object made from the device is still alive.
    if (device->Release() > 0)
        ReportError(APP_E_OBJECTS_LEAKED, REPORT_FATAL);
}

// ---------------------------------------------------------------------------------------
// Switches.

// Back to a window when the failure left full screen, then the one fatal report. The
// caller's pause stays: the window is closing.
HRESULT GraphicsApp::RecoverFromFailedSwitch(HRESULT hr)
{
    // Running out of video memory keeps its own code; every other failure is reported, and
    // returned, as a failed reset.
    if (hr != GFXERR_OUTOFVIDEOMEMORY)
        hr = APP_E_DEVICE_RESET_FAILED;
    m_bHoldSize = false;
    if (!m_bInWindow)
    {
        // Both flags change together, because one steers the window style and the other selects
        // the current half of the settings.
        m_bInWindow = true;
        m_DeviceSettings.m_bWindowed = true;
        ApplyWindowStyle();
        if (m_hWindow != nullptr)
            m_hWindow->PlaceWindow(m_rcWindowArea);
    }
    return ReportError(hr, REPORT_FATAL);
}

HRESULT GraphicsApp::SwitchWindowMode()
{
    const FormatCombo* before = m_DeviceSettings.Current().m_pFormatCombo;
    const DeviceChoice& other = m_bInWindow ? m_DeviceSettings.m_Fullscreen : m_DeviceSettings.m_Windowed;
    // Nothing to switch to: the catalogue offered no choice for the other half.
    if (other.m_pFormatCombo == nullptr || before == nullptr)
        return S_OK;
    // The adapter and type are noted before the flags flip, because Current() refers to the other
    // half afterwards.
    uint32_t ordinal = before->m_uAdapterOrdinal;
    GfxDeviceType type = before->m_DeviceType;

    SetPaused(true);
    // The hold makes OnClientResize return at once, so a size change reported during the switch
    // neither resets the device in the middle nor overwrites the remembered window area.
    m_bHoldSize = true;
    m_bInWindow = !m_bInWindow;
    m_DeviceSettings.m_bWindowed = m_bInWindow;
    ApplyWindowStyle();

    const FormatCombo* now = m_DeviceSettings.Current().m_pFormatCombo;
    HRESULT hr;
    if (now->m_uAdapterOrdinal == ordinal && now->m_DeviceType == type)
    {
        // Same adapter and type: a reset keeps the application's resources.
        FillPresentParameters();
        hr = ResetDevice();
    }
    else
    {
        // Another adapter or device type cannot be reached by a reset, so the device is released
        // with all its resources and a new one is opened.
        ReleaseDevice();
        hr = OpenDevice();
    }
    if (GfxFailed(hr))
        return RecoverFromFailedSwitch(hr);

    m_bHoldSize = false;
    // Returning to a window restores the area saved before full screen; OnClientResize does not
    // touch that area while the window is full screen.
    if (m_bInWindow && m_hWindow != nullptr)
        m_hWindow->PlaceWindow(m_rcWindowArea);
    // Matches the pause at the start of the switch, so a pause set by someone else stays counted
    // and the clock remains frozen for it.
    SetPaused(false);
    return S_OK;
}

HRESULT GraphicsApp::ChooseDeviceByDialog()
{
    if (!m_bInWindow && GfxFailed(SwitchWindowMode()))
    {
        ReportError(APP_E_DEVICE_RESET_FAILED, REPORT_FATAL);
        return E_FAIL;
    }
    // The dialog edits a copy, so Cancel, or having no dialog, leaves the settings and the device
    // alone.
    DeviceSettings edited = m_DeviceSettings;
    int result = m_fnRunDeviceDialog ? m_fnRunDeviceDialog(edited, m_Catalog) : DEVICE_DIALOG_CANCEL;
    if (result != DEVICE_DIALOG_OK)
        return S_OK;

    // Even an unchanged choice makes a new device, so the resources are made anew.
    m_DeviceSettings = edited;
    m_bInWindow = m_DeviceSettings.m_bWindowed;
    // The old device goes first, while its hooks can still run against it; OpenDevice then
    // overwrites m_pDevice.
    ReleaseDevice();
    HRESULT hr = OpenDevice();
    return GfxFailed(hr) ? RecoverFromFailedSwitch(hr) : S_OK;
}

HRESULT GraphicsApp::OnClientResize()
{
    // A full-screen window's size follows its mode. The window reports size changes after
    // the fact, so those of a switch arrive once the hold has ended, and taking them would
    // bring the window back from full screen at the size of the screen.
    if (m_bHoldSize || !m_bInWindow || m_hWindow == nullptr)
        return S_OK;
    WindowRect client = {};
    // The window area is stored before the size comparison, so a move without a resize still
    // updates the place the window returns to.
    m_hWindow->GetWindowArea(&m_rcWindowArea);
    m_hWindow->GetClientArea(&client);
    bool unchanged = client.Width() == m_rcClientArea.Width() && client.Height() == m_rcClientArea.Height();
    m_rcClientArea = client;
    if (unchanged)
        return S_OK;

    // Unlike in SwitchWindowMode, this pause is undone on failure too, so the count is balanced on
    // both paths.
    SetPaused(true);
    // Only the size changes; the other presentation parameters stay as the last
    // FillPresentParameters left them. With no device the new size is simply kept in
    // m_rcClientArea for the next open.
    m_PresentParams.m_uBackBufferWidth = static_cast<uint32_t>(client.Width());
    m_PresentParams.m_uBackBufferHeight = static_cast<uint32_t>(client.Height());
    HRESULT hr = S_OK;
    if (m_pDevice != nullptr)
    {
        hr = ResetDevice();
        if (GfxFailed(hr))
            ReportError(hr == GFXERR_OUTOFVIDEOMEMORY ? hr : APP_E_DEVICE_RESET_FAILED, REPORT_FATAL);
    }
    SetPaused(false);
    return hr;
}
