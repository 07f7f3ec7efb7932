// The framework on the real display: start-up makes the game window at its computed size
// and place, the loop steps frames through an OpenGL device on it, and closing releases
// everything. Needs a display (scripts/test provides one); skipped without.
#include <gtest/gtest.h>

#include <vector>

#include "PngWriter.h"
#include "app/framework/GraphicsApp.h"
#include "app/framework/WindowLayout.h"
#include "platform/gfx/GlDevice.h"

namespace
{

class ClearingApp final : public GraphicsApp
{
public:
    ClearingApp()
    {
        m_pszTitle = "Dravik";
        m_Catalog.m_bUsesDepthBuffer = true;
        m_DeviceSettings.m_Windowed.m_dwPresentInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
    }

    HRESULT UpdateFrame() override
    {
        if (++m_iFrames == 5)
            m_bCloseRequested = true;
        return S_OK;
    }
    HRESULT DrawFrame() override
    {
        m_pDevice->BeginScene();
        m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFF2E7D32u, 1.0f, 0);
        m_pDevice->EndScene();
        if (m_iFrames == 4)
            m_bRead = static_cast<GlDevice*>(m_pDevice)->ReadBackBuffer(&m_vPixels);
        return S_OK;
    }
    HRESULT Shutdown() override
    {
        ++m_iShutdowns;
        return S_OK;
    }

    int m_iFrames = 0;
    int m_iShutdowns = 0;
    bool m_bRead = false;
    std::vector<uint32_t> m_vPixels;
};

}  // namespace

TEST(GraphicsAppWindowTest, StartsInACentredWindowAndStepsFramesUntilClosed)
{
    int desktopWidth = 0, desktopHeight = 0;
    GameWindow::GetDesktopSize(&desktopWidth, &desktopHeight);
    if (desktopWidth == 0)
        GTEST_SKIP() << "no display";
    g_iPauseCount = 0;
    ClearingApp app;
    ASSERT_EQ(app.Startup(), S_OK);
    WindowLayout layout = ComputeWindowLayout(desktopWidth, desktopHeight);
    EXPECT_EQ(app.m_iClientWidth, layout.m_iClientWidth);
    EXPECT_EQ(app.m_iClientHeight, layout.m_iClientHeight);
    // No menu bar to allow for: the client area, and so the back buffer, is the computed size.
    EXPECT_EQ(app.m_rcClientArea.Width(), layout.m_iClientWidth);
    EXPECT_EQ(app.m_rcClientArea.Height(), layout.m_iClientHeight);
    EXPECT_EQ(app.m_BackBufferDesc.m_uWidth, static_cast<uint32_t>(layout.m_iClientWidth));
    EXPECT_EQ(app.m_BackBufferDesc.m_uHeight, static_cast<uint32_t>(layout.m_iClientHeight));
    EXPECT_EQ(app.m_rcWindowArea.m_iLeft, layout.m_iX);
    EXPECT_EQ(app.m_rcWindowArea.m_iTop, layout.m_iY);

    EXPECT_EQ(app.RunLoop(), 0);
    EXPECT_EQ(app.m_iFrames, 5);
    EXPECT_EQ(app.m_iShutdowns, 1);
    EXPECT_EQ(app.m_pDevice, nullptr);
    EXPECT_EQ(app.m_hWindow, nullptr);

    ASSERT_TRUE(app.m_bRead);
    uint32_t width = static_cast<uint32_t>(layout.m_iClientWidth);
    uint32_t height = static_cast<uint32_t>(layout.m_iClientHeight);
    ASSERT_EQ(app.m_vPixels.size(), static_cast<size_t>(width) * height);
    WritePng("framework_window.png", width, height, app.m_vPixels);
    // The whole client area is the back buffer: corners and centre alike.
    for (size_t index : {size_t{0}, static_cast<size_t>(width) * height - 1, (height / 2) * size_t{width} + width / 2})
        EXPECT_EQ(app.m_vPixels[index] & 0xFFFFFFu, 0x2E7D32u) << index;
    g_iPauseCount = 0;
}
