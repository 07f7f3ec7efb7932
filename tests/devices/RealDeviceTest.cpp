// The catalogue and the device life cycle on the real display and OpenGL: needs a display
// (scripts/test starts a virtual one); without one the tests are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "DeviceTestSupport.h"
#include "PngWriter.h"
#include "platform/gfx/GlDevice.h"
#include "platform/window/GlSystem.h"

namespace
{

// The tests take a GlSystem that its deleter hands back through Release, and skip when there is
// none or it has no adapter. One builds a catalogue and compares it with the desktop mode; the
// other builds one inside a HookLogApp, then opens, draws, resizes, switches to fullscreen and
// back and releases, each stage relying on the state the last one left. After a change of back
// buffer the test clears it to a new colour and reads one pixel back, so a stale picture cannot
// pass for a fresh one.
struct SystemRelease
{
    void operator()(GlSystem* system) const { system->Release(); }
};
using SystemHandle = std::unique_ptr<GlSystem, SystemRelease>;

// Polls without sleeping for up to two seconds. Messages of another type or size are dropped on
// the way, so an intermediate size does not end the wait.
bool WaitForSize(GameWindow& window, int width, int height)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
    {
        WindowMessage message;
        while (window.PollMessage(&message))
        {
            if (message.m_Type == WINDOW_MSG_SIZE && message.m_iWidth == width && message.m_iHeight == height)
                return true;
        }
    }
    return false;
}

// Clears the back buffer, presents, reads it back and saves it under the build folder.
uint32_t ClearPresentAndRead(GfxDevice* device, GfxColor color, const char* file, uint32_t* width, uint32_t* height)
{
    device->BeginScene();
    device->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, color, 1.0f, 0);
    device->EndScene();
    EXPECT_EQ(device->Present(), S_OK);
    GfxSurfaceDesc desc = {};
    device->GetBackBufferDesc(&desc);
    *width = desc.m_uWidth;
    *height = desc.m_uHeight;
    std::vector<uint32_t> texels;
    // A failed or empty read gives 0, which matches none of the colours the tests clear to, so the
    // caller's comparison fails. The size has already been handed out by then.
    if (!static_cast<GlDevice*>(device)->ReadBackBuffer(&texels) || texels.empty())
        return 0;
    WritePng(file, desc.m_uWidth, desc.m_uHeight, texels);
    // With rows packed one after another, 320x180 gives index 28800, the start of row 90, and
    // 400x225 gives 45000, the middle of row 112.
    return texels[texels.size() / 2];
}

}  // namespace

TEST(RealDeviceTest, CatalogueOfTheDisplayHasTheDesktopModeAndAWindowedCombination)
{
    SystemHandle system(GlSystem::Create());
    if (!system || system->GetAdapterCount() == 0)
        GTEST_SKIP() << "no display";
    DeviceCatalog catalog;
    catalog.m_pDirect3D = system.get();
    catalog.m_bUsesDepthBuffer = true;
    catalog.m_bUsesMixedVP = true;
    ASSERT_EQ(catalog.Build(), S_OK);
    ASSERT_GE(catalog.AdapterCount(), 1u);

    GfxDisplayMode desktop = {};
    ASSERT_EQ(system->GetAdapterDisplayMode(0, &desktop), S_OK);
    const AdapterEntry* adapter = catalog.AdapterAt(0);
    bool desktopListed = false;
    for (uint32_t i = 0; i < adapter->m_pDisplayModes->Count(); ++i)
    {
        GfxDisplayMode mode = CatalogValueAt<GfxDisplayMode>(adapter->m_pDisplayModes.get(), i);
        // Size and format decide the match; a listed mode that differs in anything else still
        // counts.
        desktopListed = desktopListed || (mode.m_uWidth == desktop.m_uWidth && mode.m_uHeight == desktop.m_uHeight &&
                                          mode.m_Format == desktop.m_Format);
    }
    EXPECT_TRUE(desktopListed) << desktop.m_uWidth << "x" << desktop.m_uHeight;

    // The order of the list matters here: entry 0 has to be the HAL device.
    const DeviceEntry* hal = CatalogEntryAt<DeviceEntry>(adapter->m_pDeviceEntries.get(), 0);
    EXPECT_EQ(hal->m_DeviceType, GFX_DEVTYPE_HAL);
    EXPECT_TRUE(hal->m_Caps.m_uDevCaps & GFX_DEVCAPS_HWTRANSFORMANDLIGHT);
    // Masking and then comparing with both bits demands both kinds of light; a plain truth test
    // would pass with just one.
    EXPECT_EQ(hal->m_Caps.m_uVertexProcessingCaps & (GFX_VTXPCAPS_DIRECTIONALLIGHTS | GFX_VTXPCAPS_POSITIONALLIGHTS),
              GFX_VTXPCAPS_DIRECTIONALLIGHTS | GFX_VTXPCAPS_POSITIONALLIGHTS);
    bool windowed = false;
    for (uint32_t i = 0; i < hal->m_pFormatCombos->Count(); ++i)
    {
        const FormatCombo* combo = CatalogEntryAt<FormatCombo>(hal->m_pFormatCombos.get(), i);
        // One windowed combination in the desktop's format is enough, while the counts below must
        // hold for every combination.
        windowed = windowed || (combo->m_bWindowed && combo->m_AdapterFormat == desktop.m_Format);
        // One multisample type and the three depth formats of an OpenGL device.
        EXPECT_EQ(combo->m_pMultisampleTypes->Count(), 1u);
        EXPECT_EQ(combo->m_pDepthFormats->Count(), 3u);
    }
    EXPECT_TRUE(windowed);
    EXPECT_STRNE(adapter->m_Identifier.m_szDescription, "");
}

TEST(RealDeviceTest, DeviceOpensDrawsResetsAfterAResizeAndReleasesCompletely)
{
    // Locals are destroyed in reverse order, so the system, declared first, outlives the window
    // and the app that are given its raw pointer.
    SystemHandle system(GlSystem::Create());
    if (!system || system->GetAdapterCount() == 0)
        GTEST_SKIP() << "no display";
    std::unique_ptr<GameWindow> window = GameWindow::Create("Dravik", 320, 180);
    ASSERT_NE(window, nullptr);

    // The counter is global, so it is reset in case another test in the same process left it
    // raised.
    g_iPauseCount = 0;
    HookLogApp app;
    app.m_pDirect3D = system.get();
    app.m_hWindow = window.get();
    app.m_Catalog.m_pDirect3D = system.get();
    app.m_Catalog.m_bUsesDepthBuffer = true;
    app.m_Catalog.m_bUsesMixedVP = true;
    ASSERT_EQ(app.m_Catalog.Build(), S_OK);
    // The test makes the window itself, so it fills in the app's two rectangles before settings
    // are picked.
    window->GetWindowArea(&app.m_rcWindowArea);
    window->GetClientArea(&app.m_rcClientArea);
    ASSERT_EQ(app.PickInitialSettings(), S_OK);
    ASSERT_EQ(app.OpenDevice(), S_OK);
    ASSERT_NE(app.m_pDevice, nullptr);
    EXPECT_TRUE(app.m_bInWindow);
    // TakeLog gives the hooks logged since the last call, so the later checks do not see these
    // words again. Opening logs "resource ready", a reset "suspend ready".
    EXPECT_EQ(app.TakeLog(), "resource ready");
    EXPECT_EQ(std::string(app.m_szDeviceText).substr(0, 4), "HAL ");

    uint32_t width = 0, height = 0;
    // The mask drops the top byte, so the alpha read back does not matter: 0xFF2080C0 is compared
    // as 0x2080C0.
    EXPECT_EQ(ClearPresentAndRead(app.m_pDevice, 0xFF2080C0u, "device_window_320x180.png", &width, &height) &
                  0xFFFFFFu,
              0x2080C0u);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 180u);

    window->SetClientSize(400, 225);
    // The new size takes effect only once the window system reports it. Calling OnClientResize
    // earlier could reset the device to the old 320x180.
    ASSERT_TRUE(WaitForSize(*window, 400, 225));
    ASSERT_EQ(app.OnClientResize(), S_OK);
    EXPECT_EQ(app.TakeLog(), "suspend ready");
    EXPECT_EQ(app.m_BackBufferDesc.m_uWidth, 400u);
    EXPECT_EQ(app.m_BackBufferDesc.m_uHeight, 225u);
    EXPECT_EQ(ClearPresentAndRead(app.m_pDevice, 0xFFC06020u, "device_window_400x225.png", &width, &height) &
                  0xFFFFFFu,
              0xC06020u);
    EXPECT_EQ(width, 400u);

    // Alt+Enter and back on the same adapter and type: two resets, the window returns to
    // where it was.
    WindowRect before = app.m_rcWindowArea;
    ASSERT_EQ(app.SwitchWindowMode(), S_OK);
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_EQ(app.m_BackBufferDesc.m_uWidth, app.m_DeviceSettings.m_Fullscreen.m_DisplayMode.m_uWidth);
    EXPECT_EQ(ClearPresentAndRead(app.m_pDevice, 0xFF20C060u, "device_fullscreen.png", &width, &height) & 0xFFFFFFu,
              0x20C060u);
    ASSERT_EQ(app.SwitchWindowMode(), S_OK);
    EXPECT_FALSE(window->IsFullscreen());
    // Each switch logs one pair. A device made anew would log "resource" as it did on opening, so
    // its absence shows the same device was kept.
    EXPECT_EQ(app.TakeLog(), "suspend ready suspend ready");
    EXPECT_EQ(app.m_BackBufferDesc.m_uWidth, 400u);
    WindowRect after = {};
    window->GetWindowArea(&after);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());

    // Released by hand while the app is still alive, so its pointer, boxes and error report can be
    // inspected afterwards.
    app.ReleaseDevice();
    EXPECT_EQ(app.m_pDevice, nullptr);
    EXPECT_TRUE(app.m_Boxes.m_vShown.empty()) << "no leak report: the device went to 0 references";
    EXPECT_FALSE(app.m_ErrorReport.FatalShown());
}
