// The wall flashes in whole frames drawn offscreen on both paths, against a dark
// backdrop: each glow compared with the same frame without it, where it must show and
// where the stencil must keep it off (the pitch, the goal openings).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CapsOverrideDevice.h"
#include "OffscreenGlDevice.h"
#include "PngWriter.h"
#include "SceneRig.h"

namespace
{

constexpr int WIDTH = 640, HEIGHT = 360;

struct Rgb
{
    int r, g, b;
};

Rgb RgbOf(uint32_t c)
{
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// What a glow added to a pixel: frame with it minus frame without.
::testing::AssertionResult Added(uint32_t lit, uint32_t unlit, Rgb low, Rgb high)
{
    Rgb a = RgbOf(lit), b = RgbOf(unlit);
    Rgb d = {a.r - b.r, a.g - b.g, a.b - b.b};
    if (d.r >= low.r && d.r <= high.r && d.g >= low.g && d.g <= high.g && d.b >= low.b && d.b <= high.b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "added (" << d.r << ", " << d.g << ", " << d.b << ") to (" << b.r << ", "
                                         << b.g << ", " << b.b << ")";
}

const Rgb NOTHING = {0, 0, 0};
const Rgb YELLOW_LOW = {76, 76, 0}, YELLOW_HIGH = {77, 77, 0};  // 0.3 of full red and green

class WallsOffscreenTest : public ::testing::TestWithParam<int>  // the shader level
{
protected:
    void SetUp() override
    {
        m_pGl = CreateOffscreenGlDevice(WIDTH, HEIGHT);
        ASSERT_NE(m_pGl, nullptr) << "no offscreen OpenGL device (EGL surfaceless, Mesa)";
        uint32_t version = GetParam() == 0 ? GfxShaderVersion(1, 1) : GfxShaderVersion(2, 0);
        m_pDevice = std::make_unique<CapsOverrideDevice>(m_pGl, version, version);
        SceneRig::TextureColours colours = SceneRig::DefaultColours();
        colours["Back"] = 0xFF101418u;  // dark, so a glow cannot saturate
        ASSERT_TRUE(m_Rig.Start(m_pDevice.get(), WIDTH, HEIGHT, colours));
        ASSERT_EQ(m_Rig.Game().m_iShaderLevel, GetParam());
        m_Rig.Run(1);  // the first frame sets the camera's matrices
        // Bodies out of the way of the probed pixels.
        OmbrixOut& game = m_Rig.Game();
        for (int i = 0; i < game.m_Physics.m_iSphereCount; ++i)
            game.m_Physics.m_pSpheres[i].m_bFrozen = 1;
        g_WallOrder[0] = 2;
        g_WallOrder[1] = 3;
        g_WallOrder[2] = 4;
        g_WallOrder[3] = 5;
        SetFlashes(-5.0f);
        m_vUnlit = Draw("unlit");
    }

    void TearDown() override
    {
        m_Rig.Stop();
        m_pDevice.reset();
        if (m_pGl != nullptr)
        {
            EXPECT_EQ(m_pGl->Release(), 0u) << "objects left alive";
        }
    }

    Platform& Pitch() { return m_Rig.Game().m_Physics.m_Platforms[0]; }

    void SetFlashes(float value)
    {
        for (int k = 2; k <= 5; ++k)
            Pitch().m_fWallFlash[k] = Pitch().m_fMouthFlash[k] = value;
    }

    std::vector<uint32_t> Draw(const char* name)
    {
        std::vector<uint32_t> pixels;
        m_Rig.DrawFrame();
        m_pGl->Present();
        EXPECT_TRUE(m_pGl->ReadBackBuffer(&pixels));
        std::string path = std::string("WallsOffscreen_") + name + (GetParam() == 0 ? "_fixed" : "_shader") + ".png";
        WritePng(path, WIDTH, HEIGHT, pixels);
        return pixels;
    }

    // The lit and unlit pixels where a world point lands.
    void Probe(const std::vector<uint32_t>& lit, const Vec3& p, uint32_t* litPixel, uint32_t* unlitPixel)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(m_Rig.Project(p, WIDTH, HEIGHT, &x, &y)) << p.x << ", " << p.y << ", " << p.z;
        // Clear of the heads-up display: score at the top left, clock at the top centre.
        ASSERT_FALSE(x < 150 && y < 100) << "under the score";
        ASSERT_FALSE(x > WIDTH / 2 - 40 && x < WIDTH / 2 + 40 && y < 40) << "under the clock";
        *litPixel = lit[static_cast<size_t>(y) * WIDTH + x];
        *unlitPixel = m_vUnlit[static_cast<size_t>(y) * WIDTH + x];
    }

    GlDevice* m_pGl = nullptr;
    std::unique_ptr<CapsOverrideDevice> m_pDevice;
    SceneRig m_Rig;
    std::vector<uint32_t> m_vUnlit;
};

}  // namespace

// The far wall (face 5, first under the football camera) glows above the far end of the
// pitch but never over the pitch.
TEST_P(WallsOffscreenTest, FarWallGlowsYellowAboveTheFarEndButNotOnThePitch)
{
    Pitch().m_fWallFlash[5] = 1.0f;
    std::vector<uint32_t> lit = Draw("far_wall");
    uint32_t a = 0, b = 0;
    Probe(lit, {30.0f, 30.0f, 45.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, YELLOW_LOW, YELLOW_HIGH)) << "above the far end";
    Probe(lit, {20.0f, 0.0f, 20.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, NOTHING, NOTHING)) << "on the pitch";
}

// The near wall (face 4) lies between the camera and the pitch and covers it too.
TEST_P(WallsOffscreenTest, NearWallGlowsOverThePitchToo)
{
    Pitch().m_fWallFlash[4] = 1.0f;
    std::vector<uint32_t> lit = Draw("near_wall");
    uint32_t a = 0, b = 0;
    Probe(lit, {20.0f, 0.0f, 20.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, YELLOW_LOW, YELLOW_HIGH)) << "on the pitch";
    Probe(lit, {-30.0f, 0.0f, -30.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, YELLOW_LOW, YELLOW_HIGH)) << "on the near half of the pitch";
}

// An end wall glows beside its goal but leaves the goal opening clear.
TEST_P(WallsOffscreenTest, EndWallLeavesTheGoalOpeningClear)
{
    Pitch().m_fWallFlash[2] = 1.0f;
    std::vector<uint32_t> lit = Draw("end_wall");
    uint32_t a = 0, b = 0;
    Probe(lit, {-67.5f, 20.0f, -30.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, YELLOW_LOW, YELLOW_HIGH)) << "beside the goal, above the opening's height";
    Probe(lit, {-67.5f, 6.0f, 0.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, NOTHING, NOTHING)) << "in the goal opening";
}

// A player in the goal mouth lights its panel with 0.3 of the owner's colour.
TEST_P(WallsOffscreenTest, MouthPanelShowsAThirdOfTheOwnersColour)
{
    m_Rig.Sphere(0).m_Colour.Set(1.0f, 0.5f, 0.0f, 1.0f);
    Pitch().m_fMouthFlash[2] = 1.0f;
    std::vector<uint32_t> lit = Draw("mouth_panel");
    uint32_t a = 0, b = 0;
    Probe(lit, {-67.55f, 5.5f, 0.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, {76, 38, 0}, {77, 39, 0})) << "in the mouth";
    Probe(lit, {-67.55f, 5.5f, -30.0f}, &a, &b);
    EXPECT_TRUE(Added(a, b, NOTHING, NOTHING)) << "beside the mouth";
}

INSTANTIATE_TEST_SUITE_P(Paths, WallsOffscreenTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Fixed") : std::string("Shader");
                         });
