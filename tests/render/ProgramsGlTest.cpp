// The shader programs on the OpenGL device: each pair the scene binds draws one mesh of
// the game object, and chosen pixels match the program's formula; every program compiles.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderGlSupport.h"
#include "render/ShaderPrograms.h"

namespace
{
using namespace rendertest;

constexpr uint32_t SIZE = 64;

struct Rgb
{
    float r, g, b;  // 0..1
};

::testing::AssertionResult NearRgb(uint32_t argb, Rgb expected, int tolerance = 3)
{
    // Alpha is dropped. The channels become signed so that the differences below can go negative
    // before abs.
    const int r = static_cast<int>((argb >> 16) & 0xFF), g = static_cast<int>((argb >> 8) & 0xFF),
              b = static_cast<int>(argb & 0xFF);
    // Clamps before rounding, as the render target does, so callers may pass a formula's raw
    // value: 1.5 becomes 255 and 0.5 becomes 128.
    auto level = [](float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    const int er = level(expected.r), eg = level(expected.g), eb = level(expected.b);
    if (std::abs(r - er) <= tolerance && std::abs(g - eg) <= tolerance && std::abs(b - eb) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << r << ", " << g << ", " << b << "), expected (" << er << ", "
                                         << eg << ", " << eb << ")";
}

// Maps wall quad 11 (the box's z-min side, facing -z) onto the whole target at depth 0.5:
// x' = 2x, y' = 2y - 1, z' = z + 1.
const Matrix4 WALL_TO_SCREEN = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, -1, 1, 1}}};
// Shows the unit sphere from -z in parallel projection: x' = 0.9x, y' = 0.9y, z' = 0.4z + 0.5.
const Matrix4 SPHERE_TO_SCREEN = {{{0.9f, 0, 0, 0}, {0, 0.9f, 0, 0}, {0, 0, 0.4f, 0}, {0, 0, 0.5f, 1}}};
constexpr int WALL_QUAD_FACING_VIEWER = 11;

// The point of quad 11 that pixel (i, j) shows.
Vec3 WallPointAt(uint32_t i, uint32_t j)
{
    // Undoes WALL_TO_SCREEN from the pixel's centre. Rows count downwards while y points up, hence
    // the reversed sign. Pixel (0, 0) gives x = -0.492 and y = 0.992, the quad's upper left
    // corner.
    float x = (static_cast<float>(i) + 0.5f) / SIZE * 2.0f - 1.0f;
    float y = 1.0f - (static_cast<float>(j) + 0.5f) / SIZE * 2.0f;
    return {x / 2.0f, (y + 1.0f) / 2.0f, -0.5f};
}

class ProgramsGlTest : public RenderGlFixture
{
protected:
    // CreateGame runs the harness's Init without Start, so the tests draw with what
    // InitDeviceObjects made; there is no match, shadow buffer or light set up.
    void SetUp() override { CreateGame(SIZE, SIZE); }

    void SetVertexConstant(uint32_t reg, float x, float y, float z, float w)
    {
        const float v[4] = {x, y, z, w};
        m_pDevice->SetVertexShaderConstantF(reg, v, 1);
    }
    void SetPixelConstant(uint32_t reg, float x, float y, float z, float w)
    {
        const float v[4] = {x, y, z, w};
        m_pDevice->SetPixelShaderConstantF(reg, v, 1);
    }
    // The renderer's convention: the matrix goes up transposed.
    void SetMatrix(const Matrix4& m)
    {
        Matrix4 t = MatrixTranspose(m);
        // The matrix fills vertex registers 0 to 3, so the tests' other vertex constants start at
        // 4.
        m_pDevice->SetVertexShaderConstantF(0, &t.m[0][0], 4);
    }
    // What is bound stays on the device until it is replaced, as do the constants. Later draws in
    // a test rely on this and set only what changes.
    void Bind(GfxVertexShader* vs, GfxPixelShader* ps, GfxVertexDeclaration* decl)
    {
        ASSERT_NE(vs, nullptr);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(decl, nullptr);
        m_pDevice->SetVertexShader(vs);
        m_pDevice->SetPixelShader(ps);
        m_pDevice->SetVertexDeclaration(decl);
    }
    void DrawWallQuad()
    {
        m_pDevice->SetStreamSource(0, Game().m_pWallVB, 0, sizeof(MeshVertex));
        // Each wall quad is a strip of its own four vertices, so quad 11 starts at vertex 44 and
        // makes two triangles.
        EXPECT_EQ(m_pDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 4 * WALL_QUAD_FACING_VIEWER, 2), S_OK);
    }
    void DrawSphere()
    {
        // Takes the ranges from the game's own draw record, so a wrong record would show up in the
        // picture too.
        const MeshDrawRecord& d = Game().m_SphereDraw[0];
        m_pDevice->SetStreamSource(0, Game().m_pSphereVB[0], 0, sizeof(MeshVertex));
        m_pDevice->SetIndices(Game().m_pSphereIB[0]);
        EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(GFX_PT_TRIANGLESTRIP, 0, static_cast<uint32_t>(d.m_iMinVertex),
                                                  static_cast<uint32_t>(d.m_iVertexCount),
                                                  static_cast<uint32_t>(d.m_iStartIndex),
                                                  static_cast<uint32_t>(d.m_iPrimitiveCount)),
                  S_OK);
    }
    // The harness owns the texture under one fixed name. A second call releases the first texture,
    // so a pointer from an earlier call must not be used after it. The list needs at least width *
    // height texels.
    GfxTexture* Texture(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
    {
        m_pHarness->SetTexture("test", MakeTexture(m_pDevice, width, height, argb));
        return g_Hooks.m_Textures["test"];
    }
};

TEST_F(ProgramsGlTest, AllThirteenCompileOnTheShaderPath)
{
    const OmbrixOut& game = Game();
    EXPECT_EQ(game.m_iShaderLevel, 2);
    EXPECT_TRUE(m_pDevice->LastShaderLog().empty()) << m_pDevice->LastShaderLog();
    // Thirteen programs and the two vertex declarations they are drawn with.
    const void* handles[] = {game.m_pLitVS,   game.m_pLitPS11,    game.m_pLitPS20,    game.m_pGroundVS, game.m_pGroundPS,
                             game.m_pBlendVS, game.m_pBlendPS,    game.m_pColorVS,    game.m_pColorPS,  game.m_pTexturedVS,
                             game.m_pTexturedPS, game.m_pProjectVS, game.m_pProjectPS, game.m_pPositionDecl,
                             game.m_pMeshDecl};
    for (const void* handle : handles)
        EXPECT_NE(handle, nullptr);
}

TEST_F(ProgramsGlTest, ColourPairFillsWithTheClampedConstant)
{
    struct Case
    {
        float m_fColour[4];
        Rgb m_Expected;
    };
    const Case cases[] = {
        {{0.2f, 0.4f, 0.6f, 1.0f}, {0.2f, 0.4f, 0.6f}},
        {{1.5f, -1.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        Begin();
        Bind(Game().m_pColorVS, Game().m_pColorPS, Game().m_pPositionDecl);
        SetMatrix(WALL_TO_SCREEN);
        // This pair takes its colour from a vertex constant, where the textured pair takes its own
        // from a pixel constant.
        SetVertexConstant(4, c.m_fColour[0], c.m_fColour[1], c.m_fColour[2], c.m_fColour[3]);
        DrawWallQuad();
        End();
        EXPECT_TRUE(NearRgb(Pixel(SIZE / 2, SIZE / 2), c.m_Expected, 1));
        // The two opposite corners show that the quad covers the whole target and not just its
        // middle.
        EXPECT_TRUE(NearRgb(Pixel(0, 0), c.m_Expected, 1));
        EXPECT_TRUE(NearRgb(Pixel(SIZE - 1, SIZE - 1), c.m_Expected, 1));
    }
}

TEST_F(ProgramsGlTest, TexturedPairScalesCoordinatesAndModulatesByTheConstant)
{
    // 2 x 2 texels, top row first.
    GfxTexture* texture = Texture(2, 2, {0xFFC86432u, 0xFF32C864u, 0xFF6432C8u, 0xFFFFFFFFu});
    // The expected colours are the texels with green halved, following the pixel constant (1, 0.5,
    // 1) set below.
    const Rgb tl = {200 / 255.0f, 100 / 255.0f * 0.5f, 50 / 255.0f};
    const Rgb tr = {50 / 255.0f, 200 / 255.0f * 0.5f, 100 / 255.0f};
    const Rgb bl = {100 / 255.0f, 50 / 255.0f * 0.5f, 200 / 255.0f};

    Begin();
    Bind(Game().m_pTexturedVS, Game().m_pTexturedPS, Game().m_pMeshDecl);
    m_pDevice->SetTexture(0, texture);
    SetMatrix(WALL_TO_SCREEN);
    SetPixelConstant(0, 1.0f, 0.5f, 1.0f, 1.0f);
    // With the texture repeated twice, a texel covers 16 pixels, and the probes at 8, 24 and 40
    // fall next to texel centres. Pixel (40, 24) has u = 1.27, which wraps to the left column, and
    // v = 0.77, the bottom row.
    SetVertexConstant(4, 2.0f, 2.0f, 1.0f, 1.0f);  // the texture twice across
    DrawWallQuad();
    End();
    EXPECT_TRUE(NearRgb(Pixel(SIZE / 8, SIZE / 8), tl));
    EXPECT_TRUE(NearRgb(Pixel(3 * SIZE / 8, SIZE / 8), tr));
    EXPECT_TRUE(NearRgb(Pixel(5 * SIZE / 8, 3 * SIZE / 8), bl));

    Begin();
    // Only the coordinate scale changes; the programs, matrix, texture and colour are still those
    // of the first draw. A texel now covers 32 pixels, so the probes move to 16 and 48.
    SetVertexConstant(4, 1.0f, 1.0f, 1.0f, 1.0f);
    DrawWallQuad();
    End();
    EXPECT_TRUE(NearRgb(Pixel(SIZE / 4, SIZE / 4), tl));
    EXPECT_TRUE(NearRgb(Pixel(3 * SIZE / 4, SIZE / 4), tr));
    EXPECT_TRUE(NearRgb(Pixel(SIZE / 4, 3 * SIZE / 4), bl));
    m_pDevice->SetTexture(0, nullptr);
}

TEST_F(ProgramsGlTest, GroundPairLightsByTheUnpackedNormalAndTheLightVector)
{
    const uint32_t surface = 0xFFC89664u;  // (200, 150, 100)
    GfxTexture* texture = Texture(1, 1, {surface});
    const Vec3 light = {0.0f, 0.5f, -1.5f};  // one unit in front of the quad's centre

    Begin();
    Bind(Game().m_pGroundVS, Game().m_pGroundPS, Game().m_pMeshDecl);
    m_pDevice->SetTexture(0, texture);
    SetMatrix(WALL_TO_SCREEN);
    SetVertexConstant(8, light.x, light.y, light.z, 0.0f);
    SetVertexConstant(10, 1.0f, 1.0f, 1.0f, 0.0f);
    SetVertexConstant(11, 1.0f, 1.0f, 0.0f, 0.0f);
    SetVertexConstant(12, 0.0f, 0.0f, 0.0f, 0.0f);
    // Pixel constant 0 is the ambient 0.3, and constant 1 scales the diffuse term by 0.5, as in
    // the formula checked below.
    SetPixelConstant(0, 0.3f, 0.3f, 0.3f, 1.0f);
    SetPixelConstant(1, 0.5f, 0.5f, 0.5f, 1.0f);
    DrawWallQuad();
    End();
    m_pDevice->SetTexture(0, nullptr);

    // Quad 11's packed normal (0.5, 0.5, 0) reads as (0, 0, -1).
    const uint32_t probes[][2] = {{SIZE / 2, SIZE / 2}, {0, 0}, {SIZE - 1, SIZE / 4}};
    for (const auto& p : probes)
    {
        Vec3 l = Vec3Normalize(light - WallPointAt(p[0], p[1]));
        // With the normal (0, 0, -1), N . L is just -l.z. Pixel (0, 0) sees the light at a slant:
        // l.z is about -0.82, so the shade is 0.5 * 0.82 + 0.3 = 0.71.
        float shade = std::fmin(0.5f * -l.z + 0.3f, 1.0f);
        EXPECT_TRUE(NearRgb(Pixel(p[0], p[1]), {shade * 200 / 255.0f, shade * 150 / 255.0f, shade * 100 / 255.0f}))
            << p[0] << ", " << p[1];
    }
    // The centre faces the light: 0.3 + 0.5.
    EXPECT_TRUE(NearRgb(Pixel(SIZE / 2, SIZE / 2), {0.8f * 200 / 255.0f, 0.8f * 150 / 255.0f, 0.8f * 100 / 255.0f}));
}

TEST_F(ProgramsGlTest, LitPairAddsDiffuseHighlightAndAmbient)
{
    struct Case
    {
        const char* m_szName;
        Vec3 m_vLight, m_vEye;
        Rgb m_Expected;  // at the sphere point facing the viewer, under the constants below
    };
    // Ambient (0.1, 0.1, 0.1), diffuse (0.4, 0.2, 0.1), highlight (0.2, 0.3, 0.2).
    const Case cases[] = {
        {"light and eye in front", {0, 0, -5}, {0, 0, -5}, {0.7f, 0.6f, 0.4f}},
        {"light at the side", {100, 0, 0}, {0, 0, -5}, {0.3f, 0.4f, 0.3f}},
        {"both behind", {0, 0, 100}, {0, 0, 100}, {0.1f, 0.1f, 0.1f}},
    };
    GfxTexture* texture = Texture(1, 1, {0xFFFFFFFFu});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        Begin();
        Bind(Game().m_pLitVS, Game().m_pLitPS20, Game().m_pMeshDecl);
        m_pDevice->SetTexture(0, texture);
        // The half facing the viewer has the smaller z and so the smaller depth: z = -1 lands at
        // 0.1 and z = 1 at 0.9, both inside the depth range.
        SetMatrix(SPHERE_TO_SCREEN);
        SetVertexConstant(8, c.m_vLight.x, c.m_vLight.y, c.m_vLight.z, 0.0f);
        SetVertexConstant(9, c.m_vEye.x, c.m_vEye.y, c.m_vEye.z, 0.0f);
        SetPixelConstant(0, 0.1f, 0.1f, 0.1f, 1.0f);
        SetPixelConstant(1, 0.4f, 0.2f, 0.1f, 1.0f);
        SetPixelConstant(2, 0.2f, 0.3f, 0.2f, 1.0f);
        DrawSphere();
        End();
        EXPECT_TRUE(NearRgb(Pixel(SIZE / 2, SIZE / 2), c.m_Expected));
        // This pixel lies about 1.35 from the middle of the view, beyond the sphere's 0.9, so it
        // must keep the black clear colour exactly.
        EXPECT_TRUE(NearRgb(Pixel(1, 1), {0, 0, 0}, 0));  // outside the sphere
    }

    // Without a highlight the diffuse term follows N . L away from the centre: at
    // x = 0.3 / 0.9 of the radius the normal leans 19.5 degrees.
    Begin();
    // From 1000 units away the light's direction is almost (0, 0, -1) all over the sphere, so N .
    // L comes down to the depth part of the normal. The programs, texture, ambient and diffuse
    // colours carry over from the last case.
    SetVertexConstant(8, 0.0f, 0.0f, -1000.0f, 0.0f);
    SetPixelConstant(2, 0.0f, 0.0f, 0.0f, 0.0f);
    DrawSphere();
    End();
    m_pDevice->SetTexture(0, nullptr);
    // Truncates 41.6 to pixel 41, so x is worked out again from that pixel's centre instead of
    // using 0.3 / 0.9.
    const uint32_t i = static_cast<uint32_t>((0.3f + 1.0f) / 2.0f * SIZE);
    const float x = ((static_cast<float>(i) + 0.5f) / SIZE * 2.0f - 1.0f) / 0.9f;
    const float y = (1.0f - (SIZE / 2 + 0.5f) / SIZE * 2.0f) / 0.9f;
    // On a unit sphere the normal equals the position, so d is N . L. Here x = 0.330 and y =
    // -0.017 give d = 0.944, and red is 0.4 * 0.944 + 0.1 = 0.478.
    const float d = std::sqrt(1.0f - x * x - y * y);
    EXPECT_TRUE(NearRgb(Pixel(i, SIZE / 2), {0.4f * d + 0.1f, 0.2f * d + 0.1f, 0.1f * d + 0.1f}));
}
} // namespace
