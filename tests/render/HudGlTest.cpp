// The heads-up display drawn offscreen with the committed font image: every glyph inked
// in its item's colour inside its own cell, nothing drawn between or around the cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RenderGlSupport.h"
#include "platform/gfx/TextureLoader.h"
#include "render/HudFrameRate.h"

namespace
{

using rendertest::RenderGlFixture;

// Opaque and dark in the three colour channels (16, 32, 48), so the bright text colours set below
// stand well clear of it in Distance.
constexpr uint32_t BACKGROUND = 0xFF102030u;

// Returns an empty vector when the file cannot be opened as well as when it holds no bytes; SetUp
// stops on either.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

struct GlyphBox
{
    int m_iX0, m_iY0, m_iX1, m_iY1;  // pixels covered, inclusive-exclusive
    uint32_t m_uColour;
    char m_cCode;
};

class HudGlTest : public RenderGlFixture
{
protected:
    void SetUp() override
    {
        // The frame-rate counters live outside the game object, so they are cleared before the
        // game exists and again in TearDown, or one test's frames would count in the next.
        ResetHudFrameRate();
        CreateGame(640, 160);
        std::vector<uint8_t> dds = ReadFile(std::string(DRAVIK_TEXTURE_DIR) + "/TEXT_TEXTURE.dds");
        ASSERT_FALSE(dds.empty());
        GfxTexture* font = nullptr;
        ASSERT_EQ(TextureLoader::CreateFromDds(m_pDevice, dds.data(), dds.size(), GFX_FMT_UNKNOWN, GFX_POOL_MANAGED,
                                               &font),
                  S_OK);
        m_pHarness->SetTexture("ShadowText", font);
        ASSERT_EQ(m_pHarness->Start(), S_OK);
    }

    void TearDown() override
    {
        RenderGlFixture::TearDown();
        ResetHudFrameRate();
    }

    // The display pass alone, with the states the scene gives it.
    void DrawHudOnly()
    {
        OmbrixOut& game = Game();
        Begin(BACKGROUND);
        // Texture times vertex colour, in colour and in alpha: a white texel takes its item's
        // colour, and a texel with zero alpha leaves the background unchanged under the blend
        // below.
        m_pDevice->SetTexture(0, game.m_pTextures[TEX_SHADOW_TEXT]);
        m_pDevice->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        m_pDevice->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        m_pDevice->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        m_pDevice->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
        m_pDevice->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        m_pDevice->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
        for (GfxSamplerStateType filter : {GFX_SAMP_MINFILTER, GFX_SAMP_MAGFILTER, GFX_SAMP_MIPFILTER})
            m_pDevice->SetSamplerState(0, filter, GFX_TEXF_LINEAR);
        // A glyph in column 0 has its left edge at u = -1/256. Clamping repeats the edge texel
        // there; wrapping would bring in the opposite side of the font image.
        m_pDevice->SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
        m_pDevice->SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
        m_pDevice->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
        m_pDevice->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        m_pDevice->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        m_pDevice->SetStreamSource(0, game.m_pTextVB, 0, sizeof(ScreenVertex));
        m_pDevice->SetIndices(game.m_pShadowIB);
        m_pDevice->SetFVF(SCREEN_VERTEX_FVF);
        // With no pixel shader bound, the texture stage states above decide the colour.
        m_pDevice->SetPixelShader(nullptr);
        game.DrawHud();
        End();
    }

    // The pixel boxes of the glyphs written, read back from the text buffer.
    std::vector<GlyphBox> GlyphBoxes()
    {
        std::vector<GlyphBox> boxes;
        void* data = nullptr;
        EXPECT_EQ(Game().m_pTextVB->Lock(0, 0, &data, GFX_LOCK_READONLY), S_OK);
        const ScreenVertex* v = static_cast<const ScreenVertex*>(data);
        // No draw count is consulted: the scan ends at the first quad whose first vertex lacks rhw
        // 1, or after 40 quads.
        for (int q = 0; q < 40 && v[4 * q].rhw == 1.0f; ++q)
        {
            const ScreenVertex* quad = v + 4 * q;
            // Inverts u = (12 col - 1) / 256 and v = 17 row / 256, with 0.5 added to round. For
            // 'S', u = 107/256 gives column 9 and v = 34/256 gives row 2, so the code is 32 + 42 +
            // 9 = 83.
            int col = static_cast<int>((quad[0].u * 256.0f + 1.0f) / 12.0f + 0.5f);
            int row = static_cast<int>(quad[1].v * 256.0f / 17.0f + 0.5f);
            // Vertex 1 is the top left corner and vertex 2 the bottom right. Corners lie half a
            // pixel before the pixel edge, so x from 19.5 to 43.5 becomes columns 20 up to, not
            // including, 44.
            boxes.push_back({static_cast<int>(quad[1].x + 0.5f), static_cast<int>(quad[1].y + 0.5f),
                             static_cast<int>(quad[2].x + 0.5f), static_cast<int>(quad[2].y + 0.5f), quad[0].color,
                             static_cast<char>(32 + 21 * row + col)});
        }
        Game().m_pTextVB->Unlock();
        return boxes;
    }
};

// Channel distance between two colours.
int Distance(uint32_t a, uint32_t b)
{
    // The largest difference among the low three bytes; alpha is ignored. Yellow against
    // BACKGROUND differs by 239, 223 and 48, giving 239.
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}

}  // namespace

TEST_F(HudGlTest, TextIsWholeInItsColoursAndNothingLeaksOutsideTheGlyphCells)
{
    OmbrixOut& game = Game();
    game.m_Physics.m_pSpheres[0].m_Colour.Set(0.3f, 1.0f, 0.3f, 1.0f);
    game.m_Physics.m_pSpheres[1].m_Colour.Set(1.0f, 0.3f, 0.3f, 1.0f);
    game.m_Physics.m_pSpheres[0].m_iScore = 10;
    game.m_Physics.m_pSpheres[1].m_iScore = -2;
    // At 100 steps a second this is 234 whole seconds.
    game.m_pMatch->m_llStep = 23456;  // 3:54
    std::strcpy(game.m_szFps, "59.8 fps");
    // Under one second after the counter reset, DrawHud does not yet refresh the frame rate, so
    // the text copied in above is what gets drawn.
    game.m_fLastTime = 0.5f;
    DrawHudOnly();
    std::vector<GlyphBox> boxes = GlyphBoxes();
    // 7 + 4 + 5 + 2 + 2: blanks advance the position but write no quad.
    ASSERT_EQ(boxes.size(), 20u);  // "59.8fps", "3:54", "Score", "10", "-2"

    std::vector<uint8_t> covered(static_cast<size_t>(m_uWidth) * m_uHeight, 0);
    for (const GlyphBox& b : boxes)
    {
        int inked = 0;
        for (int y = b.m_iY0; y < b.m_iY1; ++y)
        {
            for (int x = b.m_iX0; x < b.m_iX1; ++x)
            {
                // The whole cell is marked, inked or not, so the last pass looks only at pixels
                // outside the cells.
                covered[static_cast<size_t>(y) * m_uWidth + x] = 1;
                // Well away from the background and nearer the item's colour than it.
                uint32_t p = Pixel(x, y);
                int fromBackground = Distance(p, BACKGROUND);
                // Both conditions must hold. For yellow the full distance is 239, so a plain blend
                // with the background counts only when more than half of it is ink.
                inked += fromBackground >= 80 && Distance(p, b.m_uColour) < fromBackground ? 1 : 0;
            }
        }
        EXPECT_GE(inked, 2) << "glyph '" << b.m_cCode << "' at " << b.m_iX0 << ", " << b.m_iY0;
        // The pixels that sample the texel left of the cell stay clear.
        int scale = (b.m_iX1 - b.m_iX0) / 12;
        for (int y = b.m_iY0; y < b.m_iY1; ++y)
        {
            for (int s = 0; s < scale; ++s)
                EXPECT_LE(Distance(Pixel(b.m_iX0 + s, y), BACKGROUND), 8)
                    << "left column of '" << b.m_cCode << "' at " << b.m_iX0 + s << ", " << y;
        }
    }
    int stray = 0;
    for (uint32_t y = 0; y < m_uHeight; ++y)
    {
        for (uint32_t x = 0; x < m_uWidth; ++x)
        {
            // Outside the cells nothing is blended, so the match must be exact. Strays are counted
            // and reported once rather than pixel by pixel.
            if (!covered[static_cast<size_t>(y) * m_uWidth + x] && Pixel(x, y) != (BACKGROUND | 0xFF000000u))
                ++stray;
        }
    }
    EXPECT_EQ(stray, 0) << "pixels drawn outside every glyph cell";
}
