// The window path: a device on a real window's context presents to it, and a resize of
// the client area comes back as a size message. Needs a display (scripts/test starts a
// virtual one); without one the tests are skipped, the offscreen scenes cover the device.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/gfx/GlDevice.h"
#include "platform/window/GameWindow.h"

namespace
{

std::unique_ptr<GameWindow> OpenWindow(int width, int height)
{
    return GameWindow::Create("Dravik", width, height);
}

// Pumps messages until one of the type arrives or a second passes.
bool WaitFor(GameWindow& window, WindowMessageType type, WindowMessage* out)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end)
    {
        WindowMessage message;
        while (window.PollMessage(&message))
        {
            if (message.m_Type == type)
            {
                *out = message;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(GameWindowTest, DeviceOnTheWindowClearsAndPresents)
{
    std::unique_ptr<GameWindow> window = OpenWindow(160, 120);
    if (!window)
        GTEST_SKIP() << "no display";
    uint32_t width = 0, height = 0;
    window->GetDrawableSize(&width, &height);
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 120u);

    GfxPresentParameters params = GfxWindowedParameters(160, 120);
    params.m_uPresentationInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
    HRESULT hr = E_FAIL;
    GlDevice* device = GlDevice::Create(window.get(), params, GFX_DEVTYPE_HAL, &hr);
    ASSERT_NE(device, nullptr) << std::hex << hr;
    for (int frame = 0; frame < 3; ++frame)
    {
        ASSERT_EQ(device->BeginScene(), S_OK);
        ASSERT_EQ(device->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF3060C0u, 1.0f, 0), S_OK);
        ASSERT_EQ(device->EndScene(), S_OK);
        ASSERT_EQ(device->Present(), S_OK);
    }
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(device->ReadBackBuffer(&pixels));
    EXPECT_EQ(pixels[60 * 160 + 80] & 0xFFFFFFu, 0x3060C0u);
    EXPECT_EQ(device->Release(), 0u);
}

TEST(GameWindowTest, ClientResizeArrivesAsASizeMessage)
{
    std::unique_ptr<GameWindow> window = OpenWindow(160, 90);
    if (!window)
        GTEST_SKIP() << "no display";
    window->SetClientSize(240, 135);
    WindowMessage message;
    ASSERT_TRUE(WaitFor(*window, WINDOW_MSG_SIZE, &message));
    EXPECT_EQ(message.m_iWidth, 240);
    EXPECT_EQ(message.m_iHeight, 135);
    int width = 0, height = 0;
    window->GetClientSize(&width, &height);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 135);
}

TEST(GameWindowTest, ClientAreaNeverShrinksBelowTheMinimum)
{
    std::unique_ptr<GameWindow> window = OpenWindow(160, 90);
    if (!window)
        GTEST_SKIP() << "no display";
    int minWidth = 0, minHeight = 0;
    window->GetMinimumSize(&minWidth, &minHeight);
    EXPECT_EQ(minWidth, 100);
    EXPECT_EQ(minHeight, 100);
    window->SetClientSize(40, 30);
    int width = 0, height = 0;
    window->GetClientSize(&width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 100);
}
