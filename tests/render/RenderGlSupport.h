// A fixture that runs the game object on an OpenGL device drawing offscreen (software
// rasterizer), reads the frame back and saves it as a PNG under the build folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "RenderTestSupport.h"
#include "platform/gfx/EglOffscreenContext.h"
#include "platform/gfx/GlDevice.h"

namespace rendertest
{
class RenderGlFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (s_pContext == nullptr)
            s_pContext = EglOffscreenContext::Create(true).release();
    }

    // A device of width x height with a 24-bit depth and 8-bit stencil buffer, and a
    // harness whose game object has its device objects on it.
    void CreateGame(uint32_t width, uint32_t height)
    {
        ASSERT_NE(s_pContext, nullptr) << "no offscreen OpenGL context (EGL surfaceless, Mesa)";
        ASSERT_TRUE(s_pContext->MakeCurrent());
        GfxPresentParameters params = GfxWindowedParameters(width, height);
        HRESULT hr = E_FAIL;
        m_pDevice = GlDevice::Create(s_pContext, params, GFX_DEVTYPE_HAL, &hr);
        ASSERT_NE(m_pDevice, nullptr) << std::hex << hr;
        m_uWidth = width;
        m_uHeight = height;
        m_pHarness = std::make_unique<RenderHarness>();
        ASSERT_EQ(m_pHarness->Init(m_pDevice, static_cast<int>(width), static_cast<int>(height)), S_OK);
    }

    void TearDown() override
    {
        if (!m_vPixels.empty())
        {
            const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "_" + info->name();
            for (char& c : name)
                c = (c == '/' ? '_' : c);
            WritePng(name + ".png", m_uWidth, m_uHeight, m_vPixels);
        }
        m_pHarness.reset();
        if (m_pDevice != nullptr)
        {
            EXPECT_EQ(m_pDevice->Release(), 0u) << "objects left alive";
        }
        m_pDevice = nullptr;
    }

    void Begin(uint32_t clear = 0xFF000000u)
    {
        ASSERT_EQ(m_pDevice->BeginScene(), S_OK);
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, clear, 1.0f, 0),
                  S_OK);
    }

    void End()
    {
        ASSERT_EQ(m_pDevice->EndScene(), S_OK);
        ASSERT_EQ(m_pDevice->Present(), S_OK);
        ASSERT_TRUE(m_pDevice->ReadBackBuffer(&m_vPixels));
    }

    uint32_t Pixel(uint32_t x, uint32_t y) const { return m_vPixels[static_cast<size_t>(y) * m_uWidth + x]; }

    OmbrixOut& Game() { return m_pHarness->Game(); }

    static inline EglOffscreenContext* s_pContext = nullptr;
    GlDevice* m_pDevice = nullptr;
    std::unique_ptr<RenderHarness> m_pHarness;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    std::vector<uint32_t> m_vPixels;
};
} // namespace rendertest
