// The initial windowed and full-screen choices made from the catalogue, and the
// presentation parameters filled from the current half.
#include "DeviceTestSupport.h"

namespace
{

using PickTest = DeviceFixture;

}  // namespace

// Preferred 1280 x 720 on a desktop at 60 Hz: an exact match ends the search, otherwise the
// last listed mode of the wanted width wins, and without that width the first mode.
TEST_F(PickTest, FullScreenModeByPreferredSize)
{
    // Each row replaces the adapter's modes and sets the preferred size; 0 stands for a dimension
    // that is not set.
    struct Case
    {
        const char* m_pszName;
        int m_iPreferredWidth, m_iPreferredHeight;
        std::vector<GfxDisplayMode> m_vModes;
        GfxDisplayMode m_Expected;
    };
    const GfxFormat X8 = GFX_FMT_X8R8G8B8;
    // The wanted rate is the desktop's 60 Hz. In the first row 1280 x 720 exists only at 75 Hz, so
    // nothing matches exactly and the last mode of width 1280 wins, 1280 x 1024. In the third row
    // 800 x 600 is written second but expected as the first mode: the order that counts is the
    // catalogue's, not the one written here. In the last row a height of 0 discards the width of
    // 1280 too.
    const Case cases[] = {
        {"no exact match", 1280, 720, {{1280, 720, 75, X8}, {1280, 768, 60, X8}, {1280, 1024, 60, X8}},
         {1280, 1024, 60, X8}},
        {"exact match", 1280, 720, {{1280, 1024, 60, X8}, {1280, 720, 75, X8}, {1280, 720, 60, X8}},
         {1280, 720, 60, X8}},
        {"no mode of the width", 1280, 720, {{1024, 768, 60, X8}, {800, 600, 60, X8}}, {800, 600, 60, X8}},
        {"no preference: the desktop's", 0, 0, {{1024, 768, 60, X8}, {1920, 1080, 75, X8}, {1920, 1080, 60, X8}},
         {1920, 1080, 60, X8}},
        {"one of two set: the desktop's", 1280, 0, {{1280, 720, 60, X8}, {1920, 1080, 60, X8}}, {1920, 1080, 60, X8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Has to precede Start, which builds the catalogue from the adapter.
        Adapter().m_vModes = c.m_vModes;
        ASSERT_EQ(Start(), S_OK);
        // Start creates a new application, so a preferred size set earlier would be lost. The
        // full-screen pick is therefore repeated once the size is in place.
        m_pApp->m_iPreferredFullscreenWidth = c.m_iPreferredWidth;
        m_pApp->m_iPreferredFullscreenHeight = c.m_iPreferredHeight;
        ASSERT_TRUE(m_pApp->PickFullscreenSettings(false, false));
        const GfxDisplayMode& mode = m_pApp->m_DeviceSettings.m_Fullscreen.m_DisplayMode;
        EXPECT_EQ(mode.m_uWidth, c.m_Expected.m_uWidth);
        EXPECT_EQ(mode.m_uHeight, c.m_Expected.m_uHeight);
        EXPECT_EQ(mode.m_uRefreshRate, c.m_Expected.m_uRefreshRate);
        // The pick also makes full screen the current half.
        EXPECT_FALSE(m_pApp->m_DeviceSettings.m_bWindowed);
    }
}

TEST_F(PickTest, WindowedPickIsTheHalCombinationInTheDesktopFormat)
{
    ASSERT_EQ(Start(), S_OK);
    const DeviceSettings& settings = m_pApp->m_DeviceSettings;
    EXPECT_TRUE(settings.m_bWindowed);
    const DeviceChoice& half = settings.m_Windowed;
    ASSERT_NE(half.m_pFormatCombo, nullptr);
    EXPECT_EQ(half.m_pDeviceEntry->m_DeviceType, GFX_DEVTYPE_HAL);
    EXPECT_TRUE(half.m_pFormatCombo->m_bWindowed);
    EXPECT_EQ(half.m_pFormatCombo->m_AdapterFormat, GFX_FMT_X8R8G8B8);
    // Not the first windowed combination (A8R8G8B8): the one whose back buffer matches.
    EXPECT_EQ(half.m_pFormatCombo->m_BackBufferFormat, GFX_FMT_X8R8G8B8);
    // A window has no mode of its own, so the half stores the desktop's, 1920 wide at 60 Hz.
    EXPECT_EQ(half.m_DisplayMode.m_uWidth, 1920u);
    EXPECT_EQ(half.m_DisplayMode.m_uRefreshRate, 60u);
    // The fake window spans 96 to 96 + 1727 and 54 to 54 + 971, and its client area has the same
    // size.
    EXPECT_EQ(settings.m_iWindowedWidth, 1727);
    EXPECT_EQ(settings.m_iWindowedHeight, 971);
    EXPECT_EQ(half.m_DepthFormat, GFX_FMT_D24S8);
    EXPECT_EQ(half.m_MultisampleType, GFX_MULTISAMPLE_NONE);
    EXPECT_EQ(half.m_eVertexProcessing, HARDWARE_VP);
    // The application's interval is kept.
    EXPECT_EQ(half.m_dwPresentInterval, GFX_PRESENT_INTERVAL_ONE);
    // The full-screen half was picked too, the same way.
    EXPECT_EQ(settings.m_Fullscreen.m_pDeviceEntry->m_DeviceType, GFX_DEVTYPE_HAL);
    EXPECT_FALSE(settings.m_Fullscreen.m_pFormatCombo->m_bWindowed);
    EXPECT_EQ(settings.m_Fullscreen.m_pFormatCombo->m_BackBufferFormat, GFX_FMT_X8R8G8B8);
}

TEST_F(PickTest, WithoutHalTheFirstReferenceCombinationAndRequireFlagsFilterTypes)
{
    // Set before Start, because the device list is fixed when the catalogue is built.
    Adapter().m_bHasHal = false;
    ASSERT_EQ(Start(), S_OK);
    const DeviceChoice& half = m_pApp->m_DeviceSettings.m_Windowed;
    EXPECT_EQ(half.m_pDeviceEntry->m_DeviceType, GFX_DEVTYPE_REF);
    // The first counted one: no HAL ever replaces it.
    EXPECT_EQ(half.m_pFormatCombo->m_BackBufferFormat, GFX_FMT_A8R8G8B8);
    // The first argument demands a HAL device, the second a reference device. With HAL switched
    // off only the second demand can be met.
    EXPECT_FALSE(m_pApp->PickWindowedSettings(true, false));
    EXPECT_TRUE(m_pApp->PickWindowedSettings(false, true));
}

// The full-screen pick wants its adapter's desktop format and a matching back buffer.
TEST_F(PickTest, FullScreenPickFollowsTheDesktopFormat)
{
    // The desktop's new format needs a listed mode as well, or no combination would exist in it.
    // Both edits must come before Start builds the catalogue.
    Adapter().m_vModes.push_back({1024, 768, 60, GFX_FMT_R5G6B5});
    Adapter().m_DesktopMode = {1024, 768, 60, GFX_FMT_R5G6B5};
    ASSERT_EQ(Start(), S_OK);
    const DeviceChoice& half = m_pApp->m_DeviceSettings.m_Fullscreen;
    EXPECT_EQ(half.m_pFormatCombo->m_AdapterFormat, GFX_FMT_R5G6B5);
    EXPECT_EQ(half.m_pFormatCombo->m_BackBufferFormat, GFX_FMT_R5G6B5);
    EXPECT_EQ(half.m_DisplayMode.m_uWidth, 1024u);
    EXPECT_EQ(half.m_DisplayMode.m_Format, GFX_FMT_R5G6B5);
}

TEST_F(PickTest, InitialChoiceByWhatExists)
{
    struct Case
    {
        const char* m_pszName;
        GfxFormat m_DesktopFormat;
        bool m_bStartFullscreen;
        bool m_bRequiresWindowed;
        HRESULT m_Result;
        bool m_bWindowed;
    };
    // The third row still succeeds in full screen, so the desktop's format is a preference for
    // that half but a condition for the windowed one. The last row differs from it only in
    // requiring a window, which turns the fallback into an error.
    const Case cases[] = {
        {"both halves: windowed", GFX_FMT_X8R8G8B8, false, false, S_OK, true},
        {"start full screen asked", GFX_FMT_X8R8G8B8, true, false, S_OK, false},
        // No mode lists the desktop's format, so no windowed combination matches it.
        {"no windowed combination", GFX_FMT_X1R5G5B5, false, false, S_OK, false},
        {"neither", GFX_FMT_X1R5G5B5, false, true, APP_E_NO_COMPATIBLE_DEVICE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        Adapter().m_DesktopMode.m_Format = c.m_DesktopFormat;
        // Set up by hand and not through Start, because the switches have to be on the new
        // application before the catalogue is built and the pick is made.
        m_pApp = std::make_unique<HookLogApp>();
        m_pApp->m_bStartFullscreen = c.m_bStartFullscreen;
        m_pApp->m_pDirect3D = m_pSystem;
        m_pApp->m_Catalog.m_pDirect3D = m_pSystem;
        m_pApp->m_Catalog.m_bRequiresWindowed = c.m_bRequiresWindowed;
        ASSERT_EQ(m_pApp->m_Catalog.Build(), S_OK);
        EXPECT_EQ(m_pApp->PickInitialSettings(), c.m_Result);
        // When the pick fails, the row's window flag is only a filler and is not compared.
        if (GfxSucceeded(c.m_Result))
        {
            EXPECT_EQ(m_pApp->m_DeviceSettings.m_bWindowed, c.m_bWindowed);
        }
    }
}

TEST_F(PickTest, PresentParametersFromTheCurrentHalf)
{
    // Gives the preferred size one more rate, so size alone does not decide the mode.
    Adapter().m_vModes.push_back({1280, 720, 50, GFX_FMT_X8R8G8B8});
    ASSERT_EQ(Start(), S_OK);
    // Set after Start, which replaces the application, and followed by a new full-screen pick that
    // uses the size.
    m_pApp->m_iPreferredFullscreenWidth = 1280;
    m_pApp->m_iPreferredFullscreenHeight = 720;
    ASSERT_TRUE(m_pApp->PickFullscreenSettings(false, false));
    // The halves now have different intervals, so parameters read from the wrong half are noticed.
    m_pApp->m_DeviceSettings.m_Fullscreen.m_dwPresentInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;

    struct Case
    {
        bool m_bWindowed;
        uint32_t m_uWidth, m_uHeight, m_uRate, m_uInterval;
    };
    // The window's size is that of the client area, and its rate is 0, as Direct3D requires for
    // windowed presentation.
    const Case cases[] = {
        {true, 1727, 971, 0, GFX_PRESENT_INTERVAL_ONE},
        // The modes of 1280 are 720 at 50 (last), 60 and 75: the desktop's 60 matches.
        {false, 1280, 720, 60, GFX_PRESENT_INTERVAL_IMMEDIATE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_bWindowed ? "windowed" : "full screen");
        // Only this flag changes between the rows; both halves keep their picks, and the next call
        // refills the parameters from the half it selects.
        m_pApp->m_DeviceSettings.m_bWindowed = c.m_bWindowed;
        m_pApp->FillPresentParameters();
        const GfxPresentParameters& p = m_pApp->m_PresentParams;
        EXPECT_EQ(p.m_uBackBufferWidth, c.m_uWidth);
        EXPECT_EQ(p.m_uBackBufferHeight, c.m_uHeight);
        EXPECT_EQ(p.m_uFullScreenRefreshRateInHz, c.m_uRate);
        EXPECT_EQ(p.m_uPresentationInterval, c.m_uInterval);
        EXPECT_EQ(p.m_bWindowed, c.m_bWindowed);
        // From here on the expected values are the same for both halves.
        EXPECT_EQ(p.m_BackBufferFormat, GFX_FMT_X8R8G8B8);
        EXPECT_EQ(p.m_uBackBufferCount, 1u);
        EXPECT_EQ(p.m_uMultiSampleType, GFX_MULTISAMPLE_NONE);
        EXPECT_TRUE(p.m_bEnableAutoDepthStencil);
        EXPECT_EQ(p.m_AutoDepthStencilFormat, GFX_FMT_D24S8);
    }
}
