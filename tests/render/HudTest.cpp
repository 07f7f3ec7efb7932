// The heads-up display on the recording device: the glyph quads it writes (text, place,
// texture rectangle, colour), its one draw, the clock and the frame-rate text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "render/HudFrameRate.h"

namespace
{

using rendertest::RenderHarness;

constexpr int WIDTH = 1280;

// One glyph quad read back from the text buffer, with the character its cell holds.
struct Glyph
{
    char m_cCode;
    float m_fX0, m_fX1, m_fY0, m_fY1;
    float m_fUL, m_fUR, m_fVT, m_fVB;
    uint32_t m_uColour;
};

class HudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetHudFrameRate();
        m_pDevice = RecordingDevice::Create(RecordingDevice::DefaultParameters());
        ASSERT_EQ(m_Harness.Init(m_pDevice, WIDTH, 720), S_OK);
        ASSERT_EQ(m_Harness.Start(), S_OK);
        OmbrixOut& game = m_Harness.Game();
        game.m_fLastTime = 0.5f;  // before the first frame-rate update
        game.m_pMatch->m_llStep = 0;
        Sphere(0).m_iScore = 0;
        Sphere(1).m_iScore = 0;
        Sphere(0).m_Colour.Set(0.3f, 1.0f, 0.3f, 1.0f);
        Sphere(1).m_Colour.Set(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void TearDown() override
    {
        m_Harness.Finish();
        m_pDevice->Release();
        ResetHudFrameRate();
    }

    SphereBody& Sphere(int i) { return m_Harness.Game().m_Physics.m_pSpheres[i]; }

    // Draws the display and reads back the glyphs its one draw covers.
    std::vector<Glyph> Draw()
    {
        // The display pass's states, as the scene sets them.
        OmbrixOut& game = m_Harness.Game();
        m_pDevice->BeginScene();
        m_pDevice->SetStreamSource(0, game.m_pTextVB, 0, sizeof(ScreenVertex));
        m_pDevice->SetFVF(SCREEN_VERTEX_FVF);
        m_pDevice->SetPixelShader(nullptr);
        m_pDevice->SetIndices(game.m_pShadowIB);
        m_pDevice->ClearRecords();
        game.DrawHud();
        m_pDevice->EndScene();
        std::vector<Glyph> glyphs;
        const std::vector<GfxDrawRecord>& draws = m_pDevice->Draws();
        if (draws.empty())
            return glyphs;
        EXPECT_EQ(draws.size(), 1u);
        const GfxDrawCall& call = draws[0].m_Call;
        EXPECT_TRUE(call.m_bIndexed);
        EXPECT_EQ(call.m_Type, GFX_PT_TRIANGLELIST);
        EXPECT_EQ(call.m_iBaseVertex, 0);
        EXPECT_EQ(call.m_uMinIndex, 0u);
        EXPECT_EQ(call.m_uStartIndex, 0u);
        EXPECT_EQ(call.m_uVertexCount, 2 * call.m_uPrimitiveCount);
        m_uVertexCount = call.m_uVertexCount;
        m_uTriangleCount = call.m_uPrimitiveCount;

        void* data = nullptr;
        EXPECT_EQ(game.m_pTextVB->Lock(0, 0, &data, GFX_LOCK_READONLY), S_OK);
        const ScreenVertex* v = static_cast<const ScreenVertex*>(data);
        for (uint32_t q = 0; q < call.m_uVertexCount / 4; ++q)
        {
            // Bottom left, top left, bottom right, top right.
            const ScreenVertex* quad = v + 4 * q;
            Glyph g{};
            g.m_fX0 = quad[0].x;
            g.m_fY1 = quad[0].y;
            g.m_fY0 = quad[1].y;
            g.m_fX1 = quad[2].x;
            g.m_fUL = quad[0].u;
            g.m_fVB = quad[0].v;
            g.m_fVT = quad[1].v;
            g.m_fUR = quad[2].u;
            g.m_uColour = quad[0].color;
            EXPECT_EQ(quad[1].x, g.m_fX0);
            EXPECT_EQ(quad[3].x, g.m_fX1);
            EXPECT_EQ(quad[2].y, g.m_fY1);
            EXPECT_EQ(quad[3].y, g.m_fY0);
            EXPECT_EQ(quad[1].u, g.m_fUL);
            EXPECT_EQ(quad[3].u, g.m_fUR);
            EXPECT_EQ(quad[2].v, g.m_fVB);
            EXPECT_EQ(quad[3].v, g.m_fVT);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_EQ(quad[k].z, 0.0f);
                EXPECT_EQ(quad[k].rhw, 1.0f);
                EXPECT_EQ(quad[k].color, g.m_uColour);
            }
            // The cell from the texture rectangle: uL = (12 col - 1) / 256, vT = 17 row / 256.
            int col = static_cast<int>((g.m_fUL * 256.0f + 1.0f) / 12.0f + 0.5f);
            int row = static_cast<int>(g.m_fVT * 256.0f / 17.0f + 0.5f);
            g.m_cCode = static_cast<char>(32 + 21 * row + col);
            glyphs.push_back(g);
        }
        game.m_pTextVB->Unlock();
        return glyphs;
    }

    // The characters of the glyphs of one colour, in buffer order.
    static std::string TextOf(const std::vector<Glyph>& glyphs, uint32_t colour, float y)
    {
        std::string text;
        for (const Glyph& g : glyphs)
        {
            if (g.m_uColour == colour && g.m_fY0 == y - 0.5f)
                text += g.m_cCode;
        }
        return text;
    }

    RecordingDevice* m_pDevice = nullptr;
    RenderHarness m_Harness;
    uint32_t m_uVertexCount = 0;
    uint32_t m_uTriangleCount = 0;
};

constexpr uint32_t YELLOW = 0xFFFFFF00u;
constexpr uint32_t GREEN = 0xFF4CFF4Cu;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

}  // namespace

TEST_F(HudTest, KickOffDrawsElevenGlyphsInOneList)
{
    std::vector<Glyph> glyphs = Draw();
    ASSERT_EQ(glyphs.size(), 11u);  // "0:00", "Score" (the blank writes nothing), "0", "0"
    EXPECT_EQ(m_uVertexCount, 44u);
    EXPECT_EQ(m_uTriangleCount, 22u);
    EXPECT_EQ(TextOf(glyphs, YELLOW, 20.0f), "0:00Score");
    EXPECT_EQ(TextOf(glyphs, GREEN, 60.0f), "0");
    EXPECT_EQ(TextOf(glyphs, WHITE, 60.0f), "0");
    EXPECT_EQ(m_Harness.Game().m_szFps[0], '\0');
}

TEST_F(HudTest, ClockShowsWholeSecondsOfMatchTimeCentred)
{
    struct Case
    {
        int64_t m_llStep;
        const char* m_szText;
    } cases[] = {
        {0, "0:00"}, {99, "0:00"}, {100, "0:01"}, {6000, "1:00"}, {30000, "5:00"},
        // Far past any match: the minutes must still be read as the 64-bit count says.
        {60LL * 100 * 50000000, "50000000:00"},
        // Past 2^31 minutes, where a count cut to int turns negative.
        {20000000000000LL, "3333333333:20"},
        {INT64_MAX, "1537228672809129:18"},
    };
    for (const Case& c : cases)
    {
        m_Harness.Game().m_pMatch->m_llStep = c.m_llStep;
        std::vector<Glyph> glyphs = Draw();
        std::string text = TextOf(glyphs, YELLOW, 20.0f);
        std::string expected = c.m_szText;
        ASSERT_EQ(text.substr(0, expected.size()), expected) << c.m_llStep;
        float x = static_cast<float>((WIDTH - 12 * static_cast<int>(expected.size())) / 2);
        EXPECT_EQ(glyphs[0].m_fX0, x - 0.5f) << c.m_llStep;
        EXPECT_EQ(glyphs[0].m_fX1, x + 11.5f) << c.m_llStep;
        EXPECT_EQ(glyphs[0].m_fY0, 19.5f);
        EXPECT_EQ(glyphs[0].m_fY1, 36.5f);
    }
    m_Harness.Game().m_pMatch->m_llStep = 0;
    EXPECT_EQ(Draw()[0].m_fX0, 615.5f);
}

TEST_F(HudTest, GlyphsSampleTheirCellFromOneTexelLeft)
{
    Sphere(0).m_iScore = 5;
    std::vector<Glyph> glyphs = Draw();
    const Glyph* s = nullptr;
    const Glyph* five = nullptr;
    for (const Glyph& g : glyphs)
    {
        if (g.m_cCode == 'S')
            s = &g;
        if (g.m_cCode == '5')
            five = &g;
    }
    ASSERT_NE(s, nullptr);
    // Scale 2 at (20, 20): 24 x 34 pixels; cell 51 is column 9 of row 2.
    EXPECT_EQ(s->m_fX0, 19.5f);
    EXPECT_EQ(s->m_fX1, 43.5f);
    EXPECT_EQ(s->m_fY0, 19.5f);
    EXPECT_EQ(s->m_fY1, 53.5f);
    EXPECT_EQ(s->m_fUL, 107.0f / 256.0f);
    EXPECT_EQ(s->m_fUR, 119.0f / 256.0f);
    EXPECT_EQ(s->m_fVT, 34.0f / 256.0f);
    EXPECT_EQ(s->m_fVB, 51.0f / 256.0f);
    // '5' opens row 1: its rectangle starts left of the texture.
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->m_fUL, -1.0f / 256.0f);
    EXPECT_EQ(five->m_fUR, 11.0f / 256.0f);
    EXPECT_EQ(five->m_fVT, 17.0f / 256.0f);
    EXPECT_EQ(five->m_uColour, GREEN);
}

TEST_F(HudTest, SecondScoreFollowsTheFirstAfterABlankCell)
{
    struct Case
    {
        int m_iScore0, m_iScore1;
        const char* m_szFirst;
        char m_cSecond;
        float m_fSecondX0;  // the second score's digit
    } cases[] = {
        {0, 0, "0", '0', 67.5f},
        {-1, 0, "-1", '0', 91.5f},  // an own goal shows its minus sign
        {12, 3, "12", '3', 91.5f},
    };
    for (const Case& c : cases)
    {
        Sphere(0).m_iScore = c.m_iScore0;
        Sphere(1).m_iScore = c.m_iScore1;
        std::vector<Glyph> glyphs = Draw();
        EXPECT_EQ(TextOf(glyphs, GREEN, 60.0f), c.m_szFirst);
        ASSERT_EQ(TextOf(glyphs, WHITE, 60.0f), std::string(1, c.m_cSecond));
        const Glyph& second = glyphs.back();
        EXPECT_EQ(second.m_fX0, c.m_fSecondX0) << c.m_iScore0;
        EXPECT_EQ(second.m_fY0, 59.5f);
        EXPECT_EQ(second.m_fY1, 93.5f);
    }
    Sphere(0).m_iScore = -1;
    Sphere(1).m_iScore = 0;
    Glyph zero = Draw().back();
    EXPECT_EQ(zero.m_fUL, 191.0f / 256.0f);
    EXPECT_EQ(zero.m_fUR, 203.0f / 256.0f);
}

// A player's colour is 255 times each component, truncated; a fade can carry a component
// out of range, which must not wrap round in the byte.
TEST_F(HudTest, ScoreColoursAreThePlayersTruncatedAndKeptInAByte)
{
    struct Case
    {
        float m_fR, m_fG, m_fB;
        uint32_t m_uColour;
    } cases[] = {
        {0.3f, 1.0f, 0.3f, GREEN},
        {1.0f, 1.0f, 1.0f, WHITE},
        {0.5f, 0.0f, 0.999f, 0xFF7F00FEu},
        {1.5f, -0.2f, 2.0f, 0xFFFF00FFu},
    };
    for (const Case& c : cases)
    {
        Sphere(0).m_Colour.Set(c.m_fR, c.m_fG, c.m_fB, 0.2f);
        std::vector<Glyph> glyphs = Draw();
        ASSERT_EQ(glyphs.size(), 11u);
        EXPECT_EQ(glyphs[9].m_uColour, c.m_uColour) << c.m_fR << ", " << c.m_fG << ", " << c.m_fB;
    }
}

TEST_F(HudTest, FrameRateAppearsAfterTheFirstSecondAtTheRightEdge)
{
    OmbrixOut& game = m_Harness.Game();
    std::string text;
    int firstShown = 0;
    for (int k = 1; k <= 61 && firstShown == 0; ++k)
    {
        game.m_fLastTime = static_cast<float>(k) / 60.0f;
        std::vector<Glyph> glyphs = Draw();
        if (game.m_szFps[0] != '\0')
        {
            firstShown = k;
            text = TextOf(glyphs, YELLOW, 20.0f);
            // "60.0 fps" is 8 cells, ending one cell before the edge.
            EXPECT_EQ(glyphs[0].m_fX0, WIDTH - 108 - 0.5f);
        }
    }
    EXPECT_EQ(firstShown, 61);
    EXPECT_STREQ(game.m_szFps, "60.0 fps");
    EXPECT_EQ(text.substr(0, 6), "60.0fp");  // the blank writes nothing

    // Refreshed once more than a second has passed since: the 23rd frame, 1.035 s on.
    for (int k = 1; k <= 30; ++k)
    {
        game.m_fLastTime = 61.0f / 60.0f + 0.045f * static_cast<float>(k);
        Draw();
        if (k < 23)
        {
            EXPECT_STREQ(game.m_szFps, "60.0 fps") << k;
        }
    }
    EXPECT_STREQ(game.m_szFps, "22.2 fps");
}

// The counters outlive the game object: a new object continues them, but starts with
// an empty text of its own.
TEST_F(HudTest, FrameCountersOutliveTheGameObject)
{
    m_Harness.Game().m_fLastTime = 0.9f;
    Draw();
    Draw();
    m_Harness.Finish();
    RenderHarness second;
    ASSERT_EQ(second.Init(m_pDevice, WIDTH, 720), S_OK);
    ASSERT_EQ(second.Start(), S_OK);
    second.Game().m_fLastTime = 1.25f;
    EXPECT_EQ(second.Game().m_szFps[0], '\0');
    second.Game().DrawHud();
    EXPECT_STREQ(second.Game().m_szFps, "2.4 fps");  // three frames over 1.25 s
    second.Finish();
}

// Characters the font has no cell for take their place and draw nothing.
TEST_F(HudTest, CodesOutsideTheFontAreSkipped)
{
    OmbrixOut& game = m_Harness.Game();
    std::strcpy(game.m_szFps, "a\x01\x7F\xC3z");
    std::vector<Glyph> glyphs = Draw();
    std::string text = TextOf(glyphs, YELLOW, 20.0f);
    ASSERT_EQ(text.substr(0, 2), "az");
    float x = static_cast<float>(WIDTH - 12 * 6);
    EXPECT_EQ(glyphs[0].m_fX0, x - 0.5f);
    EXPECT_EQ(glyphs[1].m_fX0, x + 4 * 12 - 0.5f);
}
