// The real displays as adapters, under the display scripts/test provides.
#include <gtest/gtest.h>

#include "platform/window/GameWindow.h"
#include "platform/window/GlSystem.h"

// Checks the adapter list and device creation against a real display. Each test takes a GlSystem
// from Create, skips itself when that returns null, and ends by releasing it with an expected
// count of zero, so a reference left behind fails the test.
TEST(GlSystemTest, DisplayIsAnAdapterWithItsDesktopModeAmongItsModes)
{
    GlSystem* system = GlSystem::Create();
    if (system == nullptr)
        GTEST_SKIP() << "no display";
    // The calls below use adapter 0, so the test stops here if there is none.
    ASSERT_GE(system->GetAdapterCount(), 1u);
    GfxDisplayMode desktop;
    ASSERT_EQ(system->GetAdapterDisplayMode(0, &desktop), S_OK);
    EXPECT_GT(desktop.m_uWidth, 0u);
    ASSERT_NE(desktop.m_Format, GFX_FMT_UNKNOWN);
    bool found = false;
    // Modes are counted and listed per format, so the desktop's own format is the one to search
    // under.
    uint32_t count = system->GetAdapterModeCount(0, desktop.m_Format);
    for (uint32_t i = 0; i < count; ++i)
    {
        GfxDisplayMode mode;
        ASSERT_EQ(system->EnumAdapterModes(0, desktop.m_Format, i, &mode), S_OK);
        // Only width and height are compared; a mode of the same size that differs otherwise still
        // counts.
        found = found || (mode.m_uWidth == desktop.m_uWidth && mode.m_uHeight == desktop.m_uHeight);
    }
    EXPECT_TRUE(found);
    GfxAdapterIdentifier identifier;
    EXPECT_EQ(system->GetAdapterIdentifier(0, 0, &identifier), S_OK);
    EXPECT_EQ(system->Release(), 0u);
}

TEST(GlSystemTest, DeviceIsCreatedOnTheGameWindowOnly)
{
    GlSystem* system = GlSystem::Create();
    if (system == nullptr)
        GTEST_SKIP() << "no display";
    std::unique_ptr<GameWindow> window = GameWindow::Create("Dravik", 128, 72);
    ASSERT_NE(window, nullptr);
    GfxPresentParameters params{};
    params.m_uBackBufferWidth = 128;
    params.m_uBackBufferHeight = 72;
    params.m_BackBufferFormat = GFX_FMT_X8R8G8B8;
    params.m_bWindowed = true;
    params.m_bEnableAutoDepthStencil = true;
    params.m_AutoDepthStencilFormat = GFX_FMT_D24S8;
    GfxDevice* device = nullptr;
    // This call differs from the next one only in its null window, so the window alone explains
    // the refusal.
    EXPECT_EQ(system->CreateDevice(0, GFX_DEVTYPE_HAL, nullptr, GFX_CREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              GFXERR_INVALIDCALL);
    ASSERT_EQ(system->CreateDevice(0, GFX_DEVTYPE_HAL, window.get(), GFX_CREATE_HARDWARE_VERTEXPROCESSING, &params,
                                   &device),
              S_OK);
    GfxSurfaceDesc desc;
    ASSERT_EQ(device->GetBackBufferDesc(&desc), S_OK);
    EXPECT_EQ(desc.m_uWidth, 128u);
    // The device goes before the system that made it.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(system->Release(), 0u);
}
