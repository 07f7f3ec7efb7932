// The device's life on the recording system: which hooks run around creation, reset,
// release and re-creation, the reference fall-back, the window work of the switches and
// the failures that end the program.
#include "DeviceTestSupport.h"

#include <cstring>

#include "platform/gfx/GfxResultText.h"

namespace
{

using DeviceLifeTest = DeviceFixture;

// The full-screen reference combination matching the windowed HAL pick's formats.
void UseReferenceForFullScreen(GraphicsApp& app)
{
    // Expects the catalog to be built already: adapter 0 must hold a second device entry, and the
    // assertion checks that it is the reference type. A failed ASSERT returns from this helper
    // alone, so the calling test goes on with its settings unchanged.
    AdapterEntry* adapter = app.m_Catalog.AdapterAt(0);
    DeviceEntry* ref = CatalogEntryAt<DeviceEntry>(adapter->m_pDeviceEntries.get(), 1);
    ASSERT_EQ(ref->m_DeviceType, GFX_DEVTYPE_REF);
    for (uint32_t i = 0; i < ref->m_pFormatCombos->Count(); ++i)
    {
        FormatCombo* combo = CatalogEntryAt<FormatCombo>(ref->m_pFormatCombos.get(), i);
        if (!combo->m_bWindowed && combo->m_BackBufferFormat == GFX_FMT_X8R8G8B8)
        {
            // Device entry and format combination are set together because the combination belongs
            // to that entry's own list. Just the full-screen half changes; m_bWindowed stays as it
            // was, so a caller must still switch modes or clear that flag before the reference
            // pick takes effect.
            app.m_DeviceSettings.m_Fullscreen.m_pDeviceEntry = ref;
            app.m_DeviceSettings.m_Fullscreen.m_pFormatCombo = combo;
            return;
        }
    }
    FAIL() << "no full-screen reference combination";
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// Which hooks each operation runs, in order, on an open windowed HAL device.
TEST_F(DeviceLifeTest, HookOrderByOperation)
{
    // One operation and the trace it must leave. m_fnBeforeStart runs before Open(), m_fnAction
    // after it, and m_pszHooks is the hook log of the action. m_uResets is compared only when the
    // action leaves the same device pointer in place.
    struct Case
    {
        const char* m_pszName;
        std::function<void(DeviceLifeTest&)> m_fnBeforeStart;
        std::function<HRESULT(DeviceLifeTest&)> m_fnAction;
        const char* m_pszHooks;
        HRESULT m_Result;
        uint32_t m_uResets;
    };
    auto none = [](DeviceLifeTest&) {};
    // Without a reference device a failed hook cannot lead to a second attempt, so the log of the
    // failure cases shows one device's hooks and the hook's own error comes back.
    auto noReference = [](DeviceLifeTest& t) { t.Adapter().m_bHasRef = false; };
    const Case cases[] = {
        {"same-size resize", none, [](DeviceLifeTest& t) { return t.m_pApp->OnClientResize(); }, "", S_OK, 0},
        {"resize", none,
         [](DeviceLifeTest& t) {
             // Moving the right edge by 100 makes the size differ from the one the device was
             // opened with. The case before leaves the rectangle alone and expects neither a hook
             // nor a reset.
             t.m_Window.m_rcWindow.m_iRight -= 100;
             return t.m_pApp->OnClientResize();
         },
         "suspend ready", S_OK, 1},
        {"Alt+Enter, same adapter and type", none, [](DeviceLifeTest& t) { return t.m_pApp->SwitchWindowMode(); },
         "suspend ready", S_OK, 1},
        {"Alt+Enter, other type", none,
         [](DeviceLifeTest& t) {
             // The full-screen half now names a reference device while the open one is HAL. A
             // reset cannot change the device type, so the switch makes a new device: destroy and
             // resource join the log and no reset is counted.
             UseReferenceForFullScreen(*t.m_pApp);
             return t.m_pApp->SwitchWindowMode();
         },
         "suspend destroy resource ready", S_OK, 0},
        {"dialog accepted unchanged", none,
         [](DeviceLifeTest& t) {
             // Accepting the dialog builds a new device even when the settings are untouched,
             // hence the full chain of four hooks instead of the suspend and ready of a reset.
             t.m_pApp->m_fnRunDeviceDialog = [](DeviceSettings&, const DeviceCatalog&) { return DEVICE_DIALOG_OK; };
             return t.m_pApp->ChooseDeviceByDialog();
         },
         "suspend destroy resource ready", S_OK, 0},
        {"dialog cancelled", none,
         [](DeviceLifeTest& t) {
             t.m_pApp->m_fnRunDeviceDialog = [](DeviceSettings&, const DeviceCatalog&) {
                 return DEVICE_DIALOG_CANCEL;
             };
             return t.m_pApp->ChooseDeviceByDialog();
         },
         "", S_OK, 0},
        {"release", none,
         [](DeviceLifeTest& t) {
             t.m_pApp->ReleaseDevice();
             return S_OK;
         },
         "suspend destroy", S_OK, 0},
        {"failed resource hook", noReference,
         [](DeviceLifeTest& t) {
             // Open() has already made a device, so it is released first, and TakeLog() empties
             // the log of that release. What is compared afterwards comes from the failing
             // OpenDevice() alone.
             t.m_pApp->ReleaseDevice();
             t.m_pApp->TakeLog();
             // The ready hook is not reached when the resource hook fails, so there is nothing to
             // suspend, but destroy still runs to clear up what the resource hook may have half
             // made.
             t.m_pApp->FailHook(HOOK_RESOURCE, E_OUTOFMEMORY);
             return t.m_pApp->OpenDevice();
         },
         "resource destroy", E_OUTOFMEMORY, 0},
        {"failed ready hook", noReference,
         [](DeviceLifeTest& t) {
             t.m_pApp->ReleaseDevice();
             t.m_pApp->TakeLog();
             // A ready hook that fails may have made part of its resources, so suspend runs for it
             // as well, followed by destroy: the clean-up mirrors both hooks that were entered.
             t.m_pApp->FailHook(HOOK_READY, E_OUTOFMEMORY);
             return t.m_pApp->OpenDevice();
         },
         "resource ready suspend destroy", E_OUTOFMEMORY, 0},
        // A reset that fails leaves the device suspended: the next one must not suspend again.
        {"reset of a lost device, then once it can be reset", none,
         [](DeviceLifeTest& t) {
             // The first call marks the device lost and not yet resettable, the later one lost but
             // resettable. The first reset runs suspend and fails; the second finds
             // m_bResourcesReady false, skips suspend and ends with ready. Two attempts thus log
             // one "suspend ready" and count one reset.
             t.Device()->SetLost(true, false);
             t.m_pApp->FillPresentParameters();
             EXPECT_EQ(t.m_pApp->ResetDevice(), GFXERR_DEVICELOST);
             EXPECT_FALSE(t.m_pApp->m_bResourcesReady);
             t.Device()->SetLost(true, true);
             return t.m_pApp->ResetDevice();
         },
         "suspend ready", S_OK, 1},
        {"failed ready hook after a reset", none,
         [](DeviceLifeTest& t) {
             // The reset itself succeeds and is counted, then ready fails and suspend runs a
             // second time to undo it. Destroy is absent from the log: this failure does not tear
             // down the resources that outlive a reset.
             t.m_pApp->FailHook(HOOK_READY, E_OUTOFMEMORY);
             t.m_pApp->FillPresentParameters();
             return t.m_pApp->ResetDevice();
         },
         "suspend ready suspend", E_OUTOFMEMORY, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The test framework runs SetUp and TearDown once per test, not per table row, so the loop
        // calls them itself. The window is replaced too, so that a rectangle shrunk by one row is
        // not the starting size of the next.
        TearDown();
        SetUp();
        m_Window = FakeDeviceWindow();
        c.m_fnBeforeStart(*this);
        Open();
        // Kept to tell a reset from a re-creation. After the action the old pointer may refer to a
        // device that is gone, so it is used only once the comparison below has shown that it is
        // still the current one.
        RecordingDevice* device = Device();
        EXPECT_EQ(c.m_fnAction(*this), c.m_Result);
        EXPECT_EQ(m_pApp->TakeLog(), c.m_pszHooks);
        if (m_pApp->m_pDevice == device)
        {
            EXPECT_EQ(device->ResetCount(), c.m_uResets);
        }
        // Holds for the failing rows as well: OpenDevice() and ResetDevice() hand back their error
        // here without a message, and reporting is left to their callers.
        EXPECT_TRUE(m_pApp->m_Boxes.m_vShown.empty());
    }
}

TEST_F(DeviceLifeTest, OpeningDescribesTheDeviceAndPlacesTheWindow)
{
    // Longer than the device text can hold, to force truncation. The prefix takes 13 characters
    // and the whole text stops at 89, so 76 of the 120 letters survive.
    Adapter().m_sDescription = std::string(120, 'x');
    Open();
    // Opening a second time shows that the text and the window work are done afresh by
    // OpenDevice(): the records below hold one placement and one mouse call, both from this second
    // open.
    m_pApp->ReleaseDevice();
    ASSERT_EQ(m_pApp->OpenDevice(), S_OK);
    EXPECT_TRUE(m_pApp->m_bInWindow);
    EXPECT_EQ(m_pSystem->LastBehaviorFlags(), GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_MULTITHREADED);
    EXPECT_EQ(std::strlen(m_pApp->m_szDeviceText), 89u);
    EXPECT_EQ(std::string(m_pApp->m_szDeviceText, 13), "HAL (hw vp): ");
    // In a window the back buffer takes its size from the client area, 1727 by 971, not from the
    // desktop mode.
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_uWidth, 1727u);
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_uHeight, 971u);
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_Format, GFX_FMT_X8R8G8B8);
    EXPECT_EQ(m_pApp->m_DeviceCaps.m_DeviceType, GFX_DEVTYPE_HAL);
    ASSERT_EQ(m_Window.m_vPlacements.size(), 1u);
    EXPECT_EQ(m_Window.m_vPlacements[0].m_iLeft, 96);
    EXPECT_EQ(m_Window.m_vPlacements[0].Width(), 1727);
    // In a window the mouse is set free.
    EXPECT_EQ(m_Window.m_vClips, std::vector<bool>{false});
    ASSERT_FALSE(m_Window.m_vFullscreen.empty());
    EXPECT_FALSE(m_Window.m_vFullscreen.back().m_bFullscreen);
}

TEST_F(DeviceLifeTest, DeviceTextByTypeAndVertexProcessing)
{
    // The flags are the processing type plus the multithreaded bit 0x04: pure hardware is 0x40 +
    // 0x10 + 0x04 = 0x54, mixed 0x80 + 0x04 = 0x84, software 0x20 + 0x04 = 0x24. A HAL text ends
    // with the adapter's description, a REF text does not, and software processing on REF is not
    // called simulated.
    struct Case
    {
        GfxDeviceType m_Type;
        VertexProcessingType m_eProcessing;
        uint32_t m_uFlags;
        const char* m_pszText;
    };
    const Case cases[] = {
        {GFX_DEVTYPE_HAL, PURE_HARDWARE_VP, 0x54, "HAL (pure hw vp): Recording adapter"},
        {GFX_DEVTYPE_HAL, MIXED_VP, 0x84, "HAL (mixed vp): Recording adapter"},
        {GFX_DEVTYPE_HAL, SOFTWARE_VP, 0x24, "HAL (sw vp): Recording adapter"},
        {GFX_DEVTYPE_REF, PURE_HARDWARE_VP, 0x54, "REF (simulated pure hw vp)"},
        {GFX_DEVTYPE_REF, HARDWARE_VP, 0x44, "REF (simulated hw vp)"},
        {GFX_DEVTYPE_REF, MIXED_VP, 0x84, "REF (simulated mixed vp)"},
        {GFX_DEVTYPE_REF, SOFTWARE_VP, 0x24, "REF (sw vp)"},
    };
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszText);
        m_pApp->ReleaseDevice();
        // The full-screen half is used for every row because that is the half the reference helper
        // fills in.
        m_pApp->m_DeviceSettings.m_bWindowed = false;
        // The pick stays in the settings for the rows that follow, so the HAL rows must come
        // before the REF rows. A HAL row placed after them would open a reference device.
        if (c.m_Type == GFX_DEVTYPE_REF)
            UseReferenceForFullScreen(*m_pApp);
        m_pApp->m_DeviceSettings.m_Fullscreen.m_eVertexProcessing = c.m_eProcessing;
        ASSERT_EQ(m_pApp->OpenDevice(), S_OK);
        EXPECT_STREQ(m_pApp->m_szDeviceText, c.m_pszText);
        EXPECT_EQ(m_pSystem->LastBehaviorFlags(), c.m_uFlags);
    }
}

// Full screen: the window takes the half's mode, the mouse is confined, and the window is
// not placed; without the clip switch the mouse is left alone.
TEST_F(DeviceLifeTest, FullScreenOpenTakesTheModeAndConfinesTheMouse)
{
    for (bool clip : {true, false})
    {
        SCOPED_TRACE(clip ? "clip" : "no clip");
        Open();
        m_pApp->ReleaseDevice();
        // Cleared so that the check for no placement below speaks of the full-screen open alone.
        m_Window.m_vPlacements.clear();
        m_pApp->m_bClipCursor = clip;
        m_pApp->m_DeviceSettings.m_bWindowed = false;
        ASSERT_EQ(m_pApp->OpenDevice(), S_OK);
        EXPECT_FALSE(m_pApp->m_bInWindow);
        ASSERT_EQ(m_Window.m_vFullscreen.size(), 1u);
        EXPECT_TRUE(m_Window.m_vFullscreen[0].m_bFullscreen);
        EXPECT_EQ(m_Window.m_vFullscreen[0].m_iWidth, 1920);
        EXPECT_EQ(m_Window.m_vFullscreen[0].m_iHeight, 1080);
        EXPECT_EQ(m_Window.m_vFullscreen[0].m_iRate, 60);
        EXPECT_TRUE(m_Window.m_vPlacements.empty());
        // With the clip switch off the list must be empty: no call at all, which differs from the
        // single false that a windowed open records.
        EXPECT_EQ(m_Window.m_vClips, clip ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(Device()->PresentParameters().m_uFullScreenRefreshRateInHz, 60u);
        // Leaves no device behind, so the second pass can call Open() from a clean start.
        m_pApp->ReleaseDevice();
    }
}

TEST_F(DeviceLifeTest, NullReferenceDeviceWarnsAndIsUsed)
{
    // Set before Start() so the capability is in place when the application first looks at the
    // adapter.
    Adapter().m_HalCaps.m_uPrimitiveMiscCaps = GFX_PMISCCAPS_NULLREFERENCE;
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(m_pApp->OpenDevice(), S_OK);
    ASSERT_EQ(m_pApp->m_Boxes.m_vShown.size(), 1u);
    EXPECT_TRUE(Contains(m_pApp->m_Boxes.m_vShown[0].m_sText, "Nothing will be rendered"));
    EXPECT_EQ(m_pApp->m_Boxes.m_vShown[0].m_eIcon, BOX_ICON_WARNING);
    EXPECT_NE(m_pApp->m_pDevice, nullptr);
    // The warning does not count as a fatal report, so the program carries on with the device it
    // got.
    EXPECT_FALSE(m_pApp->m_ErrorReport.FatalShown());
}

// A HAL device that cannot be made: one warning with the reference note, then a windowed
// reference device, even when full screen was wanted.
TEST_F(DeviceLifeTest, FailedHalCreationFallsBackToAWindowedReferenceDevice)
{
    ASSERT_EQ(Start(), S_OK);
    m_pApp->m_DeviceSettings.m_bWindowed = false;
    // Armed between Start() and OpenDevice(), so start-up succeeds and the first HAL creation is
    // what fails.
    m_pSystem->FailCreateDevice(GFX_DEVTYPE_HAL, GFXERR_NOTAVAILABLE);
    ASSERT_EQ(m_pApp->OpenDevice(), S_OK);
    ASSERT_EQ(m_pApp->m_Boxes.m_vShown.size(), 1u);
    EXPECT_EQ(m_pApp->m_Boxes.m_vShown[0].m_eIcon, BOX_ICON_WARNING);
    EXPECT_TRUE(Contains(m_pApp->m_Boxes.m_vShown[0].m_sText, "GFXERR_NOTAVAILABLE"));
    EXPECT_TRUE(Contains(m_pApp->m_Boxes.m_vShown[0].m_sText, "Switching to the reference rasterizer"));
    EXPECT_TRUE(m_pApp->m_bInWindow);
    EXPECT_TRUE(m_pApp->m_DeviceSettings.m_bWindowed);
    EXPECT_EQ(m_pApp->m_DeviceCaps.m_DeviceType, GFX_DEVTYPE_REF);
    EXPECT_STREQ(m_pApp->m_szDeviceText, "REF (simulated hw vp)");
    // The HAL device failed before any hook ran, so the log holds just the reference device's
    // hooks, with no suspend or destroy in front.
    EXPECT_EQ(m_pApp->TakeLog(), "resource ready");
    // Only the last mode call is checked, since what counts is the state the window ends in.
    ASSERT_FALSE(m_Window.m_vFullscreen.empty());
    EXPECT_FALSE(m_Window.m_vFullscreen.back().m_bFullscreen);
    EXPECT_FALSE(m_Window.m_vPlacements.empty());
    EXPECT_TRUE(Device()->PresentParameters().m_bWindowed);
}

// A failed ready hook on the HAL device falls back too, so the person meets the resource
// hook twice with the warning between.
TEST_F(DeviceLifeTest, FailedHalReadyHookRunsTheResourceHookAgainOnTheReferenceDevice)
{
    ASSERT_EQ(Start(), S_OK);
    // The last argument limits the failure to one call. The HAL device's ready hook uses it up,
    // and the reference device's ready hook then succeeds.
    m_pApp->FailHook(HOOK_READY, E_FAIL, 1);
    // Writing into the hook log from the message box puts the warning in sequence with the hooks.
    // It shows that the HAL device is fully cleaned up before the message appears.
    m_pApp->m_Boxes.m_fnOnShow = [this] { m_pApp->m_vLog.push_back("warning"); };
    ASSERT_EQ(m_pApp->OpenDevice(), S_OK);
    EXPECT_EQ(m_pApp->TakeLog(), "resource ready suspend destroy warning resource ready");
    EXPECT_EQ(m_pApp->m_DeviceCaps.m_DeviceType, GFX_DEVTYPE_REF);
}

TEST_F(DeviceLifeTest, FallBackHappensAtMostOnceAndNeverForMissingMedia)
{
    struct Case
    {
        const char* m_pszName;
        std::function<void(DeviceLifeTest&)> m_fnFail;
        HRESULT m_Result;
        size_t m_uBoxes;
        // Compared with the count of reference devices the system made. It is 0 in the first row
        // although one was asked for, because a refused creation does not add to the count; the
        // reference device's own error code and the one warning show the attempt there.
        uint32_t m_uReferenceTries;
    };
    const Case cases[] = {
        {"reference fails too",
         [](DeviceLifeTest& t) {
             t.m_pSystem->FailCreateDevice(GFX_DEVTYPE_HAL, GFXERR_NOTAVAILABLE);
             t.m_pSystem->FailCreateDevice(GFX_DEVTYPE_REF, GFXERR_OUTOFVIDEOMEMORY);
         },
         GFXERR_OUTOFVIDEOMEMORY, 1, 0},
        {"media missing", [](DeviceLifeTest& t) { t.m_pApp->FailHook(HOOK_RESOURCE, APP_E_MEDIA_MISSING); },
         APP_E_MEDIA_MISSING, 0, 0},
        {"file not found", [](DeviceLifeTest& t) { t.m_pApp->FailHook(HOOK_RESOURCE, GFX_E_FILENOTFOUND); },
         GFX_E_FILENOTFOUND, 0, 0},
        {"no reference device", [](DeviceLifeTest& t) {
             t.m_pSystem->FailCreateDevice(GFX_DEVTYPE_HAL, E_OUTOFMEMORY);
             // The desktop format is changed after Start(), so the search for a windowed reference
             // pick finds none that matches. The HAL error is returned, and no box announces a
             // switch that cannot happen.
             t.Adapter().m_DesktopMode.m_Format = GFX_FMT_R5G6B5;
         },
         E_OUTOFMEMORY, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        TearDown();
        SetUp();
        ASSERT_EQ(Start(), S_OK);
        c.m_fnFail(*this);
        EXPECT_EQ(m_pApp->OpenDevice(), c.m_Result);
        EXPECT_EQ(m_pApp->m_pDevice, nullptr);
        EXPECT_EQ(m_pApp->m_Boxes.m_vShown.size(), c.m_uBoxes);
        EXPECT_EQ(m_pSystem->CreateDeviceCount(GFX_DEVTYPE_REF), c.m_uReferenceTries);
        EXPECT_FALSE(m_pApp->m_bResourcesMade);
    }
}

// A device that keeps references after its release is reported fatally, once, after the
// framework has let go of it: the close path that follows finds no device.
TEST_F(DeviceLifeTest, LeakedObjectIsFatalAndTheDeviceReleasedOnce)
{
    Open();
    GfxVertexBuffer* leaked = nullptr;
    // A resource holds a reference on its device, so keeping this buffer makes the device's count
    // stay above zero when the framework releases it.
    ASSERT_EQ(m_pApp->m_pDevice->CreateVertexBuffer(64, 0, 0, GFX_POOL_MANAGED, &leaked), S_OK);
    // A non-null starting value: the null check below can pass only if the box was shown and the
    // callback ran.
    GfxDevice* deviceAtReport = reinterpret_cast<GfxDevice*>(0x1);
    m_pApp->m_Boxes.m_fnOnShow = [&] {
        deviceAtReport = m_pApp->m_pDevice;
        // Calls back into the release while the report is on screen, as a closing window would.
        // The device pointer is already null, so this inner call adds neither hooks nor a second
        // box.
        m_pApp->ReleaseDevice();
    };
    m_pApp->ReleaseDevice();
    EXPECT_EQ(deviceAtReport, nullptr);
    ASSERT_EQ(m_pApp->m_Boxes.m_vShown.size(), 1u);
    EXPECT_EQ(m_pApp->m_Boxes.m_vShown[0].m_eIcon, BOX_ICON_ERROR);
    EXPECT_TRUE(Contains(m_pApp->m_Boxes.m_vShown[0].m_sText, "non-zero reference"));
    EXPECT_TRUE(m_pApp->m_ErrorReport.FatalShown());
    EXPECT_EQ(m_pApp->TakeLog(), "suspend destroy");
    // The buffer held the last reference: the device goes with it.
    EXPECT_EQ(leaked->Release(), 0u);
}

TEST_F(DeviceLifeTest, SwitchTakesTheWindowToFullScreenAndBack)
{
    Open();
    ASSERT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    EXPECT_FALSE(m_pApp->m_bInWindow);
    EXPECT_FALSE(m_pApp->m_DeviceSettings.m_bWindowed);
    ASSERT_EQ(m_Window.m_vFullscreen.size(), 1u);
    EXPECT_TRUE(m_Window.m_vFullscreen[0].m_bFullscreen);
    EXPECT_EQ(m_Window.m_vFullscreen[0].m_iWidth, 1920);
    EXPECT_FALSE(Device()->PresentParameters().m_bWindowed);
    EXPECT_EQ(Device()->PresentParameters().m_uBackBufferHeight, 1080u);
    EXPECT_EQ(m_Window.m_vClips, std::vector<bool>{true});
    EXPECT_TRUE(m_Window.m_vPlacements.empty());

    // Cleared so that the single false expected below can come only from the switch back.
    m_Window.m_vClips.clear();
    ASSERT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    EXPECT_TRUE(m_pApp->m_bInWindow);
    EXPECT_FALSE(m_Window.m_vFullscreen.back().m_bFullscreen);
    EXPECT_EQ(Device()->PresentParameters().m_uBackBufferWidth, 1727u);
    EXPECT_EQ(m_Window.m_vClips, std::vector<bool>{false});
    ASSERT_EQ(m_Window.m_vPlacements.size(), 1u);
    EXPECT_EQ(m_Window.m_vPlacements[0].m_iTop, 54);
    EXPECT_EQ(g_iPauseCount, 1) << "only the constructor's pause is left";
    // Both switches stay on the same adapter and device type, so one device is reset twice and not
    // replaced.
    EXPECT_EQ(Device()->ResetCount(), 2u);
}

// The size message a full-screen switch provokes is ignored while the switch runs.
TEST_F(DeviceLifeTest, SwitchHoldsTheSize)
{
    Open();
    // Runs inside the switch, when the window takes its new mode, and plays the size message that
    // arrives then. Were it acted on, a second reset would nest in the first and the log would
    // hold two suspend and ready pairs.
    m_Window.m_fnOnFullscreen = [this] {
        m_Window.m_rcWindow = {0, 0, 1920, 1080};
        EXPECT_EQ(m_pApp->OnClientResize(), S_OK);
    };
    ASSERT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    EXPECT_FALSE(m_pApp->m_bHoldSize);
    EXPECT_EQ(m_pApp->TakeLog(), "suspend ready");
    EXPECT_EQ(Device()->ResetCount(), 1u);
    // The stored client area keeps the windowed size, which the way back needs for its back
    // buffer.
    EXPECT_EQ(m_pApp->m_rcClientArea.Width(), 1727);
}

// Size changes of a full-screen window come from its mode; the ones a switch provokes
// may arrive after it and must not become the window's size.
TEST_F(DeviceLifeTest, FullScreenSizeChangesAreNotTheWindowsSize)
{
    Open();
    ASSERT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    m_pApp->TakeLog();
    // By now the switch is over and its hold on the size is off, so it is the full-screen state
    // itself that must make this resize do nothing.
    m_Window.m_rcWindow = {0, 0, 1920, 1080};
    EXPECT_EQ(m_pApp->OnClientResize(), S_OK);
    EXPECT_EQ(m_pApp->TakeLog(), "");
    m_Window.m_rcWindow = {96, 54, 96 + 1727, 54 + 971};
    ASSERT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    EXPECT_EQ(m_Window.m_vPlacements.back().m_iLeft, 96);
    EXPECT_EQ(Device()->PresentParameters().m_uBackBufferWidth, 1727u);
    // A late size message after the return reports 1727 by 971, the size the device was just reset
    // to, so it adds no second pair to the log.
    EXPECT_EQ(m_pApp->OnClientResize(), S_OK);
    EXPECT_EQ(m_pApp->TakeLog(), "suspend ready") << "only the switch back resets";
}

TEST_F(DeviceLifeTest, SwitchWithoutTheOtherHalfDoesNothing)
{
    Open();
    // An empty choice has no device or format to switch to. The switch counts this as success and
    // leaves window, device and hooks untouched.
    m_pApp->m_DeviceSettings.m_Fullscreen = DeviceChoice();
    EXPECT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    EXPECT_TRUE(m_pApp->m_bInWindow);
    EXPECT_EQ(m_pApp->TakeLog(), "");
    EXPECT_TRUE(m_Window.m_vFullscreen.empty());
}

// A failed switch goes back to a window and ends the program with one fatal report; the
// switch's pause stays, as the window is closing.
TEST_F(DeviceLifeTest, FailedSwitchReturnsToAWindowAndIsFatal)
{
    // m_ResetCode is what the device returns and m_Reported what the switch hands back. General
    // failures and a lost device become the reset error, while lack of video memory keeps its own
    // code and so its own message.
    struct Case
    {
        HRESULT m_ResetCode;
        HRESULT m_Reported;
        const char* m_pszText;
    };
    const Case cases[] = {
        {E_FAIL, APP_E_DEVICE_RESET_FAILED, "Could not reset the Direct3D device."},
        {GFXERR_DEVICELOST, APP_E_DEVICE_RESET_FAILED, "Could not reset the Direct3D device."},
        {GFXERR_OUTOFVIDEOMEMORY, GFXERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszText);
        TearDown();
        SetUp();
        m_Window = FakeDeviceWindow();
        Open();
        Device()->FailCall(GFX_CALL_RESET, c.m_ResetCode);
        // Read after Open(), so the comparison below measures the switch alone.
        int pauses = g_iPauseCount;
        EXPECT_EQ(m_pApp->SwitchWindowMode(), c.m_Reported);
        EXPECT_TRUE(m_pApp->m_bInWindow);
        EXPECT_TRUE(m_pApp->m_DeviceSettings.m_bWindowed);
        EXPECT_FALSE(m_pApp->m_bHoldSize);
        // Entry 0 is the attempt at full screen, entry 1 the return to a window; the single
        // placement belongs to that return.
        ASSERT_EQ(m_Window.m_vFullscreen.size(), 2u);
        EXPECT_FALSE(m_Window.m_vFullscreen[1].m_bFullscreen);
        EXPECT_EQ(m_Window.m_vPlacements.size(), 1u);
        ASSERT_EQ(m_pApp->m_Boxes.m_vShown.size(), 1u);
        EXPECT_EQ(m_pApp->m_Boxes.m_vShown[0].m_eIcon, BOX_ICON_ERROR);
        EXPECT_TRUE(Contains(m_pApp->m_Boxes.m_vShown[0].m_sText, c.m_pszText));
        EXPECT_TRUE(m_pApp->m_ErrorReport.CloseRequested());
        EXPECT_EQ(g_iPauseCount, pauses + 1);
        // The failed reset had already suspended the resources, and ready is not run without a
        // working device. Destroy is not logged either, so releasing the device is left to the
        // close path.
        EXPECT_EQ(m_pApp->TakeLog(), "suspend");
    }
}

TEST_F(DeviceLifeTest, FailedResetAfterResizeIsFatalAndReleasesItsPause)
{
    Open();
    Device()->FailCall(GFX_CALL_RESET, E_FAIL);
    int pauses = g_iPauseCount;
    m_Window.m_rcWindow.m_iBottom -= 50;
    // Unlike the window switch, a resize returns the device's own code unchanged, while the
    // message box shows the general reset text.
    EXPECT_EQ(m_pApp->OnClientResize(), E_FAIL);
    ASSERT_EQ(m_pApp->m_Boxes.m_vShown.size(), 1u);
    EXPECT_TRUE(Contains(m_pApp->m_Boxes.m_vShown[0].m_sText, "Could not reset the Direct3D device."));
    EXPECT_TRUE(m_pApp->m_ErrorReport.FatalShown());
    EXPECT_EQ(g_iPauseCount, pauses);
    // The present parameters are filled in before the reset is tried, so they keep the new height,
    // 971 - 50 = 921, even though it failed.
    EXPECT_EQ(m_pApp->m_PresentParams.m_uBackBufferHeight, 921u);
}

// From full screen the dialog first returns to a window; what it edits is applied to a
// new device.
TEST_F(DeviceLifeTest, DialogLeavesFullScreenFirstAndAppliesTheEditedCopy)
{
    Open();
    ASSERT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    m_pApp->TakeLog();
    bool windowedWhenShown = false;
    m_pApp->m_fnRunDeviceDialog = [&](DeviceSettings& settings, const DeviceCatalog& catalog) {
        // Sampled while the dialog is open: both the settings passed in and the application's own
        // state must say windowed by then.
        windowedWhenShown = settings.m_bWindowed && m_pApp->m_bInWindow;
        DeviceEntry* ref = CatalogEntryAt<DeviceEntry>(catalog.AdapterAt(0)->m_pDeviceEntries.get(), 1);
        settings.m_Windowed.m_pDeviceEntry = ref;
        // The combination must be taken from the same device entry that was just chosen, since the
        // two are used as a pair when the device is made.
        settings.m_Windowed.m_pFormatCombo = CatalogEntryAt<FormatCombo>(ref->m_pFormatCombos.get(), 1);
        settings.m_Windowed.m_eVertexProcessing = SOFTWARE_VP;
        return DEVICE_DIALOG_OK;
    };
    ASSERT_EQ(m_pApp->ChooseDeviceByDialog(), S_OK);
    EXPECT_TRUE(windowedWhenShown);
    // The first pair is the reset that leaves full screen; the four hooks after it are the old
    // device going and the reference device being made.
    EXPECT_EQ(m_pApp->TakeLog(), "suspend ready suspend destroy resource ready");
    EXPECT_EQ(m_pApp->m_DeviceCaps.m_DeviceType, GFX_DEVTYPE_REF);
    EXPECT_STREQ(m_pApp->m_szDeviceText, "REF (sw vp)");
    EXPECT_EQ(m_pSystem->LastBehaviorFlags(), GFX_CREATE_SOFTWARE_VERTEXPROCESSING | GFX_CREATE_MULTITHREADED);
}

TEST_F(DeviceLifeTest, DialogIsNotShownWhenLeavingFullScreenFails)
{
    Open();
    ASSERT_EQ(m_pApp->SwitchWindowMode(), S_OK);
    bool shown = false;
    m_pApp->m_fnRunDeviceDialog = [&](DeviceSettings&, const DeviceCatalog&) {
        shown = true;
        return DEVICE_DIALOG_OK;
    };
    // Armed after the switch to full screen, so the reset that fails is the one on the way back to
    // a window, ahead of the dialog.
    Device()->FailCall(GFX_CALL_RESET, E_FAIL);
    EXPECT_EQ(m_pApp->ChooseDeviceByDialog(), E_FAIL);
    EXPECT_FALSE(shown);
    EXPECT_EQ(m_pApp->m_Boxes.m_vShown.size(), 1u) << "the second fatal report is silent";
    EXPECT_TRUE(m_pApp->m_bInWindow);
}

TEST_F(DeviceLifeTest, FailedDeviceAfterTheDialogIsFatal)
{
    Open();
    // Accepting without a change is enough here, because every accepted dialog makes a new device
    // and so meets the failures armed below.
    m_pApp->m_fnRunDeviceDialog = [](DeviceSettings&, const DeviceCatalog&) { return DEVICE_DIALOG_OK; };
    m_pSystem->FailCreateDevice(GFX_DEVTYPE_HAL, GFXERR_NOTAVAILABLE);
    m_pSystem->FailCreateDevice(GFX_DEVTYPE_REF, GFXERR_NOTAVAILABLE);
    EXPECT_EQ(m_pApp->ChooseDeviceByDialog(), APP_E_DEVICE_RESET_FAILED);
    // The warning announces the fall-back to the reference device; the error follows when that one
    // fails too. The caller gets the general reset error instead of the creation code.
    ASSERT_EQ(m_pApp->m_Boxes.m_vShown.size(), 2u);
    EXPECT_EQ(m_pApp->m_Boxes.m_vShown[0].m_eIcon, BOX_ICON_WARNING);
    EXPECT_EQ(m_pApp->m_Boxes.m_vShown[1].m_eIcon, BOX_ICON_ERROR);
    EXPECT_EQ(m_pApp->m_pDevice, nullptr);
}

TEST_F(DeviceLifeTest, AcceptanceCallbackSeesTheFlagsOfEachType)
{
    std::vector<uint32_t> asked;
    ASSERT_EQ(Start(), S_OK);
    // Installed after Start(), so the list begins with the questions asked by the catalog built
    // below.
    m_pApp->m_fnCheckCaps = [&](const GfxCaps*, uint32_t flags, GfxFormat) {
        asked.push_back(flags);
        // The game's kind of test: no pure device.
        return flags == (GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_PUREDEVICE) ? E_FAIL : S_OK;
    };
    Adapter().m_HalCaps.m_uDevCaps |= GFX_DEVCAPS_PUREDEVICE;
    DeviceCatalog catalog;
    catalog.m_pDirect3D = m_pSystem;
    catalog.m_bUsesMixedVP = true;
    // The catalog takes a plain function pointer; the calls made through it arrive at the
    // m_fnCheckCaps set above.
    catalog.m_pfnAccept = AcceptDeviceCallback;
    ASSERT_EQ(catalog.Build(), S_OK);
    // Guards the range below, which would run past the end with fewer than four entries. Only the
    // first four are compared, as further combinations may add more questions.
    ASSERT_GE(asked.size(), 4u);
    // The order is pure hardware (0x40 + 0x10), hardware, mixed, software. The multithreaded bit
    // 0x04 is not part of the question, though it is added when a device is created.
    EXPECT_EQ(std::vector<uint32_t>(asked.begin(), asked.begin() + 4), (std::vector<uint32_t>{0x50, 0x40, 0x80, 0x20}));
    DeviceEntry* hal = CatalogEntryAt<DeviceEntry>(catalog.AdapterAt(0)->m_pDeviceEntries.get(), 0);
    FormatCombo* combo = CatalogEntryAt<FormatCombo>(hal->m_pFormatCombos.get(), 0);
    // The callback refused 0x50, so the pure type is left out and plain hardware processing moves
    // to the front of the list.
    EXPECT_EQ(CatalogValueAt<VertexProcessingType>(combo->m_pVertexProcessingTypes.get(), 0), HARDWARE_VP);
}
