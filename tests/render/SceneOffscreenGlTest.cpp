// Whole frames of a match drawn offscreen through OpenGL on both paths, with uniform
// textures so a pixel's colour says which passes reached it; the frames are saved as
// PNG files in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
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
constexpr int GROUND_GREY = 0x80;  // the uniform "BoardSurface" texel
constexpr int TOLERANCE = 3;

// Where the bodies stand in the tested frame: player 0 in the open, player 1 near the
// x-max edge, the ball resting at the centre.
const Vec3 PLAYER0 = {-20.0f, 3.0f, -10.0f};
const Vec3 PLAYER1 = {66.0f, 3.0f, 30.0f};
const Vec3 BALL = {0.0f, 2.0f, 0.0f};
// 2.9 towards the camera from under a sphere: inside its shadow square (half side
// above 3.1) and in plain view in front of the sphere.
constexpr float TOWARDS_CAMERA = -2.9f;

struct Frame
{
    std::vector<uint32_t> m_vPixels;

    uint32_t At(int x, int y) const { return m_vPixels[static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)]; }
};

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

::testing::AssertionResult Grey(uint32_t c, int level)
{
    if (std::abs(Red(c) - level) <= TOLERANCE && std::abs(Green(c) - level) <= TOLERANCE &&
        std::abs(Blue(c) - level) <= TOLERANCE)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << Red(c) << ", " << Green(c) << ", " << Blue(c)
                                         << "), expected grey " << level;
}

::testing::AssertionResult SameColour(uint32_t a, uint32_t b)
{
    if (std::abs(Red(a) - Red(b)) <= 2 && std::abs(Green(a) - Green(b)) <= 2 && std::abs(Blue(a) - Blue(b)) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << Red(a) << ", " << Green(a) << ", " << Blue(a) << ") vs ("
                                         << Red(b) << ", " << Green(b) << ", " << Blue(b) << ")";
}

uint32_t ShaderVersionOf(int path) { return path == 0 ? GfxShaderVersion(1, 1) : GfxShaderVersion(2, 0); }

class SceneOffscreenTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_pGl = CreateOffscreenGlDevice(WIDTH, HEIGHT);
        ASSERT_NE(m_pGl, nullptr) << "no offscreen OpenGL device (EGL surfaceless, Mesa)";
        m_pDevice = std::make_unique<CapsOverrideDevice>(m_pGl, ShaderVersionOf(GetParam()), ShaderVersionOf(GetParam()));
        ASSERT_TRUE(m_Rig.Start(m_pDevice.get(), WIDTH, HEIGHT));
        ASSERT_EQ(m_Rig.Game().m_iShaderLevel, GetParam());
        // Long enough for the dropped ball to land.
        m_Rig.Run(150);
        m_Rig.PlaceSphere(0, PLAYER0);
        m_Rig.PlaceSphere(1, PLAYER1);
        m_Rig.PlaceSphere(m_Rig.Game().m_pMatch->m_iActiveBall, BALL);
        m_Rig.Sphere(m_Rig.Game().m_pMatch->m_iActiveBall).m_fKickAge = 0.0f;
    }

    void TearDown() override
    {
        g_bSphereShadows = 1;
        m_Rig.Stop();
        m_pDevice.reset();
        if (m_pGl != nullptr)
        {
            EXPECT_EQ(m_pGl->Release(), 0u) << "objects left alive";
        }
    }

    Frame Draw(const char* name)
    {
        Frame frame;
        m_Rig.DrawFrame();
        m_pGl->Present();
        EXPECT_TRUE(m_pGl->ReadBackBuffer(&frame.m_vPixels));
        std::string path = std::string("SceneOffscreen_") + name + (GetParam() == 0 ? "_fixed" : "_shader") + ".png";
        WritePng(path, WIDTH, HEIGHT, frame.m_vPixels);
        return frame;
    }

    void Pixel(const Vec3& p, int* x, int* y)
    {
        ASSERT_TRUE(m_Rig.Project(p, WIDTH, HEIGHT, x, y)) << p.x << ", " << p.y << ", " << p.z;
    }

    GlDevice* m_pGl = nullptr;
    std::unique_ptr<CapsOverrideDevice> m_pDevice;
    SceneRig m_Rig;
};

TEST_P(SceneOffscreenTest, PitchShadowsAndSpheresShowWhereTheyBelong)
{
    Frame frame = Draw("match");
    int x = 0, y = 0;

    // Open pitch: the ground texel in full on both paths.
    Pixel({-5.0f, 0.0f, 25.0f}, &x, &y);
    EXPECT_TRUE(Grey(frame.At(x, y), GROUND_GREY)) << "open pitch at " << x << ", " << y;

    // In front of player 0: half-transparent black shadow over the ground.
    Pixel({PLAYER0.x, 0.0f, PLAYER0.z + TOWARDS_CAMERA}, &x, &y);
    EXPECT_TRUE(Grey(frame.At(x, y), GROUND_GREY / 2)) << "shadow at " << x << ", " << y;

    // Player 0's sphere is drawn in its green.
    Pixel(PLAYER0, &x, &y);
    uint32_t sphere = frame.At(x, y);
    EXPECT_GT(Green(sphere), Red(sphere) + 20) << x << ", " << y;
    EXPECT_GT(Green(sphere), Blue(sphere) + 20) << x << ", " << y;
}

TEST_P(SceneOffscreenTest, ShadowStopsAtThePitchEdge)
{
    // Player 1 high up between the light and the x-max edge: from the light at
    // (0, 75, 0) its shadow falls centred on the edge line at (67.5, 0, 30), about 5 to
    // either side, and far from the sphere itself on the screen.
    m_Rig.PlaceSphere(1, {40.5f, 30.0f, 18.0f});
    Frame shadowed = Draw("edge");
    g_bSphereShadows = 0;
    Frame plain = Draw("edge_noshadows");
    int x = 0, y = 0;

    Pixel({65.5f, 0.0f, 30.0f}, &x, &y);
    EXPECT_TRUE(Grey(shadowed.At(x, y), GROUND_GREY / 2)) << "inside the edge at " << x << ", " << y;
    EXPECT_TRUE(Grey(plain.At(x, y), GROUND_GREY)) << "inside the edge at " << x << ", " << y;
    Pixel({69.5f, 0.03f, 30.0f}, &x, &y);
    EXPECT_TRUE(SameColour(shadowed.At(x, y), plain.At(x, y))) << "past the edge at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Paths, SceneOffscreenTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Fixed") : std::string("Shader");
                         });

// The unlit backdrop looks the same whichever path draws it.
TEST(SceneOffscreenPathsTest, BackdropIsTheSameOnBothPaths)
{
    uint32_t top[2] = {};
    for (int path = 0; path < 2; ++path)
    {
        GlDevice* gl = CreateOffscreenGlDevice(WIDTH, HEIGHT);
        ASSERT_NE(gl, nullptr);
        {
            CapsOverrideDevice device(gl, ShaderVersionOf(path), ShaderVersionOf(path));
            SceneRig rig;
            ASSERT_TRUE(rig.Start(&device, WIDTH, HEIGHT));
            rig.Run(2);
            rig.DrawFrame();
            std::vector<uint32_t> pixels;
            ASSERT_TRUE(gl->ReadBackBuffer(&pixels));
            top[path] = pixels[WIDTH / 2 + 2 * WIDTH];
            rig.Stop();
        }
        EXPECT_EQ(gl->Release(), 0u);
    }
    EXPECT_TRUE(SameColour(top[0], top[1]));
    EXPECT_NE(top[0] & 0xFFFFFFu, 0u) << "nothing drawn at the top of the frame";
}

// The fixed path adds the "Specular" texture, looked up by the camera-space normal, to
// the players only: the ball pass turns stage 1 off.
TEST(SceneOffscreenSpecularTest, FixedPathAddsTheHighlightToPlayersNotToTheBall)
{
    GlDevice* gl = CreateOffscreenGlDevice(WIDTH, HEIGHT);
    ASSERT_NE(gl, nullptr);
    {
        CapsOverrideDevice device(gl, ShaderVersionOf(0), ShaderVersionOf(0));
        SceneRig::TextureColours colours = SceneRig::DefaultColours();
        colours["Sphere2"] = 0xFF606060u;  // a dim ball, so an addition would show
        SceneRig rig;
        ASSERT_TRUE(rig.Start(&device, WIDTH, HEIGHT, colours));
        ASSERT_EQ(rig.Game().m_iShaderLevel, 0);
        rig.Run(2);
        const int ball = rig.Game().m_pMatch->m_iActiveBall;
        rig.PlaceSphere(0, PLAYER0);
        rig.PlaceSphere(ball, BALL);
        int px = 0, py = 0, bx = 0, by = 0;
        ASSERT_TRUE(rig.Project(PLAYER0, WIDTH, HEIGHT, &px, &py));
        ASSERT_TRUE(rig.Project(BALL, WIDTH, HEIGHT, &bx, &by));

        std::vector<uint32_t> plain, highlighted;
        rig.DrawFrame();
        ASSERT_TRUE(gl->ReadBackBuffer(&plain));
        GfxTexture* grey = rendertest::MakeSolidTexture(&device, 0xFF404040u);
        rig.Game().m_pTextures[TEX_SPECULAR] = grey;
        rig.DrawFrame();
        ASSERT_TRUE(gl->ReadBackBuffer(&highlighted));
        WritePng("SceneOffscreen_specular_fixed.png", WIDTH, HEIGHT, highlighted);
        rig.Game().m_pTextures[TEX_SPECULAR] = nullptr;
        GfxSafeRelease(grey);

        const uint32_t before = plain[static_cast<size_t>(py) * WIDTH + static_cast<size_t>(px)];
        const uint32_t after = highlighted[static_cast<size_t>(py) * WIDTH + static_cast<size_t>(px)];
        EXPECT_NEAR(Red(after) - Red(before), 0x40, TOLERANCE) << "player at " << px << ", " << py;
        EXPECT_NEAR(Blue(after) - Blue(before), 0x40, TOLERANCE) << "player at " << px << ", " << py;
        const uint32_t ballBefore = plain[static_cast<size_t>(by) * WIDTH + static_cast<size_t>(bx)];
        const uint32_t ballAfter = highlighted[static_cast<size_t>(by) * WIDTH + static_cast<size_t>(bx)];
        EXPECT_LT(Red(ballBefore), 0xC0) << "the ball should not be saturated";
        EXPECT_TRUE(SameColour(ballBefore, ballAfter)) << "ball at " << bx << ", " << by;
        rig.Stop();
    }
    EXPECT_EQ(gl->Release(), 0u);
}

}  // namespace
