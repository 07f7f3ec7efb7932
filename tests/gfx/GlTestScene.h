// A fixture that draws small scenes through the OpenGL device on an offscreen context,
// reads the back buffer back, and saves it as a PNG under the build folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "platform/gfx/EglOffscreenContext.h"
#include "platform/gfx/GlDevice.h"

// In a namespace of their own, so a test may also include the renderer's vertex records.
namespace gltest
{
// Renders test scenes into a 64 by 64 back buffer and hands the pixels to the test. The suite
// shares one offscreen context, while each test gets a device of its own. A test calls Begin,
// draws through DrawVertices or DrawScreenQuad, then calls End, which fills m_vPixels for Pixel to
// read. TearDown saves those pixels as a picture and checks that nothing still holds the device.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
// DrawVertices copies these records as raw bytes and passes sizeof as the stride, so padding would
// shift every field after it: 4 floats, 1 colour and 2 floats make 28 bytes.
static_assert(sizeof(ScreenVertex) == 28);

struct MeshVertex
{
    float x, y, z, nx, ny, nz, u, v;
};
static_assert(sizeof(MeshVertex) == 32);
} // namespace gltest

struct Rgb
{
    int r, g, b;
};

// Drops the alpha byte: 0xFF336699 gives (51, 102, 153).
inline Rgb RgbOf(uint32_t argb)
{
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

// The tolerance is inclusive and applies to each channel alone: 128 with a tolerance of 2 accepts
// 126 to 130.
inline ::testing::AssertionResult NearRgb(uint32_t actual, Rgb expected, int tolerance)
{
    Rgb a = RgbOf(actual);
    if (std::abs(a.r - expected.r) <= tolerance && std::abs(a.g - expected.g) <= tolerance &&
        std::abs(a.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << a.r << ", " << a.g << ", " << a.b << "), expected ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ") +- "
                                         << tolerance;
}

class GlSceneTest : public ::testing::Test
{
protected:
    static constexpr uint32_t SIZE = 64;

    // The pointer is static, so a later suite on this fixture finds the context already made. If
    // creation failed it stays null, and CreateDevice reports that.
    static void SetUpTestSuite()
    {
        if (s_pContext == nullptr)
            s_pContext = EglOffscreenContext::Create(true).release();
    }

    void SetUp() override { CreateDevice(GlDevice::Options()); }

    // A test may call this again to go on with other options; the device from SetUp is released
    // first.
    void CreateDevice(const GlDevice::Options& options)
    {
        ASSERT_NE(s_pContext, nullptr) << "no offscreen OpenGL context (EGL surfaceless, Mesa)";
        if (m_pDevice != nullptr)
            m_pDevice->Release();
        GfxPresentParameters params = GfxWindowedParameters(SIZE, SIZE);
        HRESULT hr = E_FAIL;
        m_pDevice = GlDevice::Create(s_pContext, params, GFX_DEVTYPE_HAL, &hr, options);
        ASSERT_NE(m_pDevice, nullptr) << std::hex << hr;
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp failed, and then there may be no device.
        if (m_pDevice == nullptr)
            return;
        // Only End fills the pixels, so a test that never reads back saves no picture.
        if (!m_vPixels.empty())
        {
            const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "_" + info->name();
            // Names of parameterised tests contain slashes, which would be taken for folders:
            // "Blend/2" becomes "Blend_2".
            for (char& c : name)
                c = (c == '/' ? '_' : c);
            WritePng(name + ".png", SIZE, SIZE, m_vPixels);
        }
        EXPECT_EQ(m_pDevice->Release(), 0u) << "objects left alive";
        m_pDevice = nullptr;
        s_pContext->ReleaseCurrent();  // the window tests in this program use another kind of context
    }

    void Begin(uint32_t clear = 0xFF000000u, uint32_t stencil = 0)
    {
        ASSERT_EQ(m_pDevice->BeginScene(), S_OK);
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, clear, 1.0f,
                                   stencil),
                  S_OK);
    }

    // Pixel has nothing to read until this has run.
    void End()
    {
        ASSERT_EQ(m_pDevice->EndScene(), S_OK);
        ASSERT_EQ(m_pDevice->Present(), S_OK);
        ASSERT_TRUE(m_pDevice->ReadBackBuffer(&m_vPixels));
    }

    // Rows follow one another without gaps, so (3, 2) is element 2 * 64 + 3 = 131. Both
    // coordinates must be below SIZE.
    uint32_t Pixel(uint32_t x, uint32_t y) const { return m_vPixels[static_cast<size_t>(y) * SIZE + x]; }

    // Draws from a temporary buffer that lives for this one call. The result is that of the
    // creation if it failed, otherwise that of the draw.
    template <typename Vertex>
    HRESULT DrawVertices(const std::vector<Vertex>& vertices, uint32_t fvf, GfxPrimitiveType type,
                         uint32_t primitives)
    {
        GfxVertexBuffer* vb = nullptr;
        uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
        HRESULT hr = m_pDevice->CreateVertexBuffer(bytes, 0, 0, GFX_POOL_MANAGED, &vb);
        if (GfxFailed(hr))
            return hr;
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), bytes);
        vb->Unlock();
        // Zero leaves the vertex format as the test has set it.
        if (fvf != 0)
            m_pDevice->SetFVF(fvf);
        m_pDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
        hr = m_pDevice->DrawPrimitive(type, 0, primitives);
        // Unbound before the release, so no later draw can read from this buffer.
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
        return hr;
    }

    // A screen quad covering pixels x0..x1-1 and y0..y1-1, in the renderer's corner order
    // (bottom left, top left, bottom right, top right), drawn as a two-triangle strip.
    HRESULT DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.0f, float u0 = 0.0f,
                           float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
    {
        // Pixel centres lie on whole coordinates here, so the half-pixel shift puts the edges
        // between pixels: 0 to 64 becomes -0.5 to 63.5, which takes in centres 0 to 63.
        std::vector<gltest::ScreenVertex> quad = {{x0 - 0.5f, y1 - 0.5f, z, 1.0f, color, u0, v1},
                                          {x0 - 0.5f, y0 - 0.5f, z, 1.0f, color, u0, v0},
                                          {x1 - 0.5f, y1 - 0.5f, z, 1.0f, color, u1, v1},
                                          {x1 - 0.5f, y0 - 0.5f, z, 1.0f, color, u1, v0}};
        return DrawVertices(quad, GFX_FVF_SCREEN, GFX_PT_TRIANGLESTRIP, 2);
    }

    // Makes a texture with a single level, which the test must release before TearDown. The vector
    // must hold width * height texels.
    GfxTexture* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
    {
        GfxTexture* texture = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(width, height, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), S_OK);
        if (texture == nullptr)
            return nullptr;
        GfxLockedRect locked;
        texture->LockRect(0, &locked, 0);
        // Copied row by row because the pitch may be larger than width * 4.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.m_pBits) + y * static_cast<uint32_t>(locked.m_iPitch),
                        argb.data() + static_cast<size_t>(y) * width, width * 4);
        texture->UnlockRect(0);
        return texture;
    }

    static inline EglOffscreenContext* s_pContext = nullptr;
    GlDevice* m_pDevice = nullptr;
    std::vector<uint32_t> m_vPixels;
};
