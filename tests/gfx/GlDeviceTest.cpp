// Small scenes drawn through the OpenGL device offscreen and probed by pixel.
#include <cmath>

#include "DdsBuilder.h"
#include "GlTestScene.h"
#include "platform/gfx/TextureLoader.h"

using gltest::MeshVertex;
using gltest::ScreenVertex;

namespace
{

constexpr float PI = 3.14159265f;

// Builds a sphere of radius 1 around the origin and appends triangle strip indices to the given
// vector, which the caller should pass in empty because the indices count from vertex 0. It makes
// (rings + 1) * (segments + 1) vertices and 2 * rings * (segments + 1) indices, so 18 by 18 gives
// 361 vertices and 684 indices. Both counts must be at least 1, since they are divisors below.
std::vector<MeshVertex> UnitSphere(uint32_t rings, uint32_t segments, std::vector<uint16_t>* indices)
{
    std::vector<MeshVertex> vertices;
    for (uint32_t i = 0; i <= rings; ++i)
    {
        // The column j == segments repeats the positions of column 0, up to rounding, so that the
        // strip closes around the sphere without wrapping its indices.
        for (uint32_t j = 0; j <= segments; ++j)
        {
            // theta runs from the +y pole (0) down to the -y pole (PI), and phi turns around the y
            // axis starting at +z. At the poles sin(theta) is about 0, so a whole ring of vertices
            // falls on one point.
            float theta = static_cast<float>(i) * PI / static_cast<float>(rings);
            float phi = static_cast<float>(j) * 2.0f * PI / static_cast<float>(segments);
            float x = std::sin(phi) * std::sin(theta), y = std::cos(theta), z = std::cos(phi) * std::sin(theta);
            // On a unit sphere around the origin the position is also the outward normal, so the
            // same three values are stored twice. The texture coordinates stay 0.
            vertices.push_back({x, y, z, x, y, z, 0.0f, 0.0f});
        }
    }
    // All rings form one strip without a restart. With 18 segments the first ring ends in 18, 37
    // and the next starts with 19, 38. Vertices 37 and 19 share a position, so the joining
    // triangles have no area. A ring adds an even number of indices, which keeps the winding the
    // same from ring to ring.
    for (uint32_t i = 0; i < rings; ++i)
    {
        for (uint32_t j = 0; j <= segments; ++j)
        {
            uint32_t n = i * (segments + 1) + j;
            // The indices are 16 bits wide, so the vertex count must not exceed 65536, or the cast
            // would wrap and join the wrong vertices.
            indices->push_back(static_cast<uint16_t>(n));
            indices->push_back(static_cast<uint16_t>(n + segments + 1));
        }
    }
    return vertices;
}

// The eye sits 5 units in front of the origin on -z and looks along +z with +y up. The view
// therefore moves points but does not rotate them, so an object at z has depth z + 5.
Matrix4 CameraView() { return MatrixLookAtLH({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}); }
// The vertical field of view is 60 degrees, so at depth d the visible half height is d * tan(30
// degrees): about 2.89 units at the origin. The near plane at 1 and the far plane at 100 give a
// depth of 100/99 * (1 - 1/d). The probe pixels in the scenes below depend on these numbers.
Matrix4 CameraProjection() { return MatrixPerspectiveFovLH(PI / 3.0f, 1.0f, 1.0f, 100.0f); }

// The shader path's programs for the scenes: the position through c0..c3, a plain
// diffuse term from the light point in c8, and a flat colour from pixel constant c2.
const char* const LIT_VS =
    "varying vec3 v_Normal; varying vec3 v_ToLight;\n"
    "void main() { GfxSetPosition(GfxM4x4(a_Position, 0)); v_Normal = a_Normal; v_ToLight = vc[8].xyz - a_Position.xyz; }\n";
// Interpolation shortens both vectors, hence the two normalize calls. The max keeps surfaces
// facing away from the light at 0, so they show just the ambient colour in pc[0]; pc[1] scales the
// diffuse term.
const char* const LIT_PS =
    "varying vec3 v_Normal; varying vec3 v_ToLight;\n"
    "void main() { float d = max(dot(normalize(v_Normal), normalize(v_ToLight)), 0.0);\n"
    "  gl_FragColor = vec4(pc[1].rgb * d + pc[0].rgb, 1.0); }\n";
// Reads just the position and the matrix in c0..c3. The scenes load that matrix transposed, so
// that each register holds one column of the row-vector matrix.
const char* const FLAT_VS = "void main() { GfxSetPosition(GfxM4x4(a_Position, 0)); }\n";
// The alpha comes from the constant as well as the colour, which the shader blending test relies
// on.
const char* const FLAT_PS = "void main() { gl_FragColor = pc[2]; }\n";

}  // namespace

// ---------------------------------------------------------------------------------------

TEST_F(GlSceneTest, PretransformedQuadLandsOnExactPixelsWithItsColour)
{
    // The quad's right and bottom edges are exclusive: 10..20 by 20..30 fills columns 10 to 19 and
    // rows 20 to 29. A half-pixel error in the device's screen mapping would move an edge across
    // one of the probes.
    Begin();
    ASSERT_EQ(DrawScreenQuad(10, 20, 20, 30, 0xFF336699u), S_OK);
    End();
    // The four corner pixels inside the quad, compared with no tolerance.
    for (auto [x, y] : {std::pair{10u, 20u}, {19u, 20u}, {10u, 29u}, {19u, 29u}})
        EXPECT_TRUE(NearRgb(Pixel(x, y), {0x33, 0x66, 0x99}, 0)) << x << ", " << y;
    // One pixel beyond the left, right, top and bottom edges, where the clear colour must remain.
    for (auto [x, y] : {std::pair{9u, 20u}, {20u, 20u}, {10u, 19u}, {10u, 30u}})
        EXPECT_TRUE(NearRgb(Pixel(x, y), {0, 0, 0}, 0)) << x << ", " << y;
}

struct StageCase
{
    // Becomes part of the test's name, for which GoogleTest accepts only letters and digits, and
    // no duplicates within the suite.
    const char* m_pName;
    uint32_t m_uOp;
    Rgb m_Expected;
};

class StageOperationTest : public GlSceneTest, public ::testing::WithParamInterface<StageCase>
{
};

// Texture (r, g, b) = (0x40, 0x80, 0xC0), diffuse (0x80, 0x40, 0x20).
TEST_P(StageOperationTest, TexturedQuadCombinesTextureAndDiffuse)
{
    const StageCase& c = GetParam();
    // All four texels are equal, so neither the filter nor the exact sampling position can affect
    // the result.
    GfxTexture* texture = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFF4080C0u));
    Begin();
    m_pDevice->SetTexture(0, texture);
    // Only the operation changes between the cases; the arguments stay texture first and diffuse
    // second, so SELECTARG1 yields the texture and SELECTARG2 the diffuse colour.
    m_pDevice->SetTextureStageState(0, GFX_TSS_COLOROP, c.m_uOp);
    m_pDevice->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    m_pDevice->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFF804020u), S_OK);
    m_pDevice->SetTexture(0, nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(32, 32), c.m_Expected, 2));
    texture->Release();
}

// Modulate multiplies the channels as fractions of 255: 0x40 * 0x80 / 255 = 0x20 and 0xC0 * 0x20 /
// 255 = 0x18. Add gives 0x40 + 0x80 = 0xC0 and 0xC0 + 0x20 = 0xE0. With stage 0 disabled no stage
// runs, and the diffuse colour passes through although a texture is bound.
INSTANTIATE_TEST_SUITE_P(Operations, StageOperationTest,
                         ::testing::Values(StageCase{"Modulate", GFX_TOP_MODULATE, {0x20, 0x20, 0x18}},
                                           StageCase{"Add", GFX_TOP_ADD, {0xC0, 0xC0, 0xE0}},
                                           StageCase{"SelectTexture", GFX_TOP_SELECTARG1, {0x40, 0x80, 0xC0}},
                                           StageCase{"SelectDiffuse", GFX_TOP_SELECTARG2, {0x80, 0x40, 0x20}},
                                           StageCase{"Disable", GFX_TOP_DISABLE, {0x80, 0x40, 0x20}}),
                         [](const auto& info) { return std::string(info.param.m_pName); });

// Stage 0 keeps its default modulate, and white diffuse turns that into the plain base colour.
// Stage 1 adds its own texture to CURRENT, the result of stage 0: 0x40 + 0x10 = 0x50, 0x20 + 0x20
// = 0x40, 0x10 + 0x40 = 0x50.
TEST_F(GlSceneTest, SecondStageAddsToTheFirst)
{
    GfxTexture* base = MakeTexture(1, 1, {0xFF402010u});
    GfxTexture* highlight = MakeTexture(1, 1, {0xFF102040u});
    Begin();
    m_pDevice->SetTexture(0, base);
    m_pDevice->SetTexture(1, highlight);
    m_pDevice->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_ADD);
    m_pDevice->SetTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    m_pDevice->SetTextureStageState(1, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFFFFFFFFu), S_OK);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetTexture(1, nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(5, 5), {0x50, 0x40, 0x50}, 2));
    base->Release();
    highlight->Release();
}

TEST_F(GlSceneTest, StageWithoutTextureSamplesWhite)
{
    // No texture is set, so modulating with white must return the diffuse colour. A missing
    // texture sampled as black would turn the quad black instead.
    Begin();
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFF804020u), S_OK);  // stage 0 modulates texture and diffuse
    End();
    EXPECT_TRUE(NearRgb(Pixel(32, 32), {0x80, 0x40, 0x20}, 1));
}

TEST_F(GlSceneTest, TextureRowZeroIsTheTopOfTheImage)
{
    // Two rows of one texel: red is row 0 and blue is row 1. A vertical flip in the upload, the
    // texture coordinates or the read-back would swap the two colours.
    GfxTexture* texture = MakeTexture(1, 2, {0xFFFF0000u, 0xFF0000FFu});
    Begin();
    m_pDevice->SetTexture(0, texture);
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFFFFFFFFu), S_OK);
    m_pDevice->SetTexture(0, nullptr);
    End();
    // Rows 8 and 56 lie well away from the seam between the two texels at the middle of the
    // target.
    EXPECT_TRUE(NearRgb(Pixel(32, 8), {255, 0, 0}, 0));
    EXPECT_TRUE(NearRgb(Pixel(32, 56), {0, 0, 255}, 0));
    texture->Release();
}

struct BlendCase
{
    const char* m_pName;
    uint32_t m_uSource, m_uDest;
    Rgb m_Expected;
};

class BlendTest : public GlSceneTest, public ::testing::WithParamInterface<BlendCase>
{
};

// Target (0x20, 0x40, 0x80); source (0xFF, 0x80, 0x00) with alpha 0x80.
TEST_P(BlendTest, SourceMixesWithTarget)
{
    const BlendCase& c = GetParam();
    Begin(0xFF204080u);
    // The alpha has its own stage operation. Selecting the diffuse alpha makes the source alpha
    // exactly 0x80, independent of what the unbound texture would give.
    m_pDevice->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
    m_pDevice->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    m_pDevice->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(GFX_RS_SRCBLEND, c.m_uSource);
    m_pDevice->SetRenderState(GFX_RS_DESTBLEND, c.m_uDest);
    // The vertex colour is ARGB, so 0x80 is the alpha and FF8000 the source colour.
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0x80FF8000u), S_OK);
    End();
    EXPECT_TRUE(NearRgb(Pixel(32, 32), c.m_Expected, 2));
}

// The source alpha is 128/255, about 0.502. SrcAlphaInvSrcAlpha gives 255 * 0.502 + 32 * 0.498 =
// 144 for red and 128 * 0.502 + 64 * 0.498 = 96 for green. OneOne reaches 255 + 32 in red and is
// clamped to 255. SrcAlphaOne gives 128 + 32 = 160 in red.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    ::testing::Values(BlendCase{"SrcAlphaInvSrcAlpha", GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA, {144, 96, 64}},
                      BlendCase{"OneOne", GFX_BLEND_ONE, GFX_BLEND_ONE, {255, 192, 128}},
                      BlendCase{"SrcAlphaOne", GFX_BLEND_SRCALPHA, GFX_BLEND_ONE, {160, 128, 128}}),
    [](const auto& info) { return std::string(info.param.m_pName); });

TEST_F(GlSceneTest, DepthWritesOffLetALaterFartherQuadThrough)
{
    // The red quad at depth 0.3 is drawn first, then the green one at 0.6. If red wrote its depth,
    // green fails the depth test. If it did not, the cleared depth is still there and green
    // passes, although it is farther away.
    for (bool writes : {false, true})
    {
        Begin();
        m_pDevice->SetRenderState(GFX_RS_ZWRITEENABLE, writes ? 1 : 0);
        ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFFFF0000u, 0.3f), S_OK);
        // Writing is switched back on for the second quad, so the two rounds differ only in
        // whether the first quad left its depth behind.
        m_pDevice->SetRenderState(GFX_RS_ZWRITEENABLE, 1);
        ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFF00FF00u, 0.6f), S_OK);
        End();
        EXPECT_TRUE(NearRgb(Pixel(32, 32), writes ? Rgb{255, 0, 0} : Rgb{0, 255, 0}, 0)) << "writes " << writes;
    }
}

TEST_F(GlSceneTest, StencilIncrementedOnOneHalfSelectsItForLessAndTheOtherForGreater)
{
    // The red pass raises the stencil to 1 on the left half and leaves 0 on the right. The two
    // full-size passes then split the target by that value. The three quads share one default
    // depth, so this also needs a depth comparison that lets equal depths pass.
    Begin();
    m_pDevice->SetRenderState(GFX_RS_STENCILENABLE, 1);
    m_pDevice->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    m_pDevice->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_INCR);
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE / 2, SIZE, 0xFFFF0000u), S_OK);

    // Less with reference 0: drawn where the stencil is above 0.
    m_pDevice->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_LESS);
    // The reference is the left operand of the comparison: 0 < 1 holds on the left half, and 0 < 0
    // fails on the right. Swapped operands would draw nothing here.
    m_pDevice->SetRenderState(GFX_RS_STENCILREF, 0);
    // Keeps the mask at 1 and 0 while the blue quad is drawn, so the green pass still tests the
    // values the red pass left.
    m_pDevice->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFF0000FFu), S_OK);
    // Greater with reference 1: drawn where the stencil is still 0.
    m_pDevice->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_GREATER);
    // Now 1 > 0 holds on the right half and 1 > 1 fails on the left, so green leaves the blue
    // pixels alone.
    m_pDevice->SetRenderState(GFX_RS_STENCILREF, 1);
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFF00FF00u), S_OK);
    End();
    EXPECT_TRUE(NearRgb(Pixel(10, 32), {0, 0, 255}, 0));
    EXPECT_TRUE(NearRgb(Pixel(50, 32), {0, 255, 0}, 0));
}

TEST_F(GlSceneTest, StencilIncrementWrapsWhileSaturatingIncrementStops)
{
    // The stencil starts at 255, the top of its 8 bits. One INCR wraps it to 0 and one INCRSAT
    // holds it at 255. OpenGL names these the other way round: its GL_INCR saturates and
    // GL_INCR_WRAP wraps, so a mapping by name alone would fail both rounds.
    for (auto [op, expected] : {std::pair{GFX_STENCILOP_INCR, 0}, {GFX_STENCILOP_INCRSAT, 255}})
    {
        Begin(0xFF000000u, 255);
        m_pDevice->SetRenderState(GFX_RS_STENCILENABLE, 1);
        m_pDevice->SetRenderState(GFX_RS_STENCILPASS, op);
        ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFFFFFFFFu), S_OK);
        End();
        std::vector<uint8_t> stencil;
        ASSERT_TRUE(m_pDevice->ReadStencil(&stencil));
        // The stencil is one byte per pixel, row after row, so this is the pixel at (32, 32).
        EXPECT_EQ(stencil[32 * SIZE + 32], expected) << "op " << op;
    }
}

struct CullCase
{
    const char* m_pName;
    uint32_t m_uCull;
    // The order in which the vertices are sent, as seen on the screen with y pointing down.
    bool m_bClockwise;
    bool m_bDrawn;
};

class CullTest : public GlSceneTest, public ::testing::WithParamInterface<CullCase>
{
};

TEST_P(CullTest, TriangleOnScreenIsCulledByItsWinding)
{
    const CullCase& c = GetParam();
    // (8, 8) -> (56, 8) -> (8, 56) turns clockwise on the screen.
    std::vector<ScreenVertex> triangle = {{8, 8, 0, 1, 0xFFFFFFFFu, 0, 0},
                                          {56, 8, 0, 1, 0xFFFFFFFFu, 0, 0},
                                          {8, 56, 0, 1, 0xFFFFFFFFu, 0, 0}};
    // Swapping two corners reverses the winding but keeps the covered area, so the same probe
    // pixel serves both directions.
    if (!c.m_bClockwise)
        std::swap(triangle[1], triangle[2]);
    Begin();
    m_pDevice->SetRenderState(GFX_RS_CULLMODE, c.m_uCull);
    ASSERT_EQ(DrawVertices(triangle, GFX_FVF_SCREEN, GFX_PT_TRIANGLELIST, 1), S_OK);
    End();
    EXPECT_TRUE(NearRgb(Pixel(16, 16), c.m_bDrawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0}, 0));
}

// The cull mode names the winding that is removed, so CCW keeps clockwise triangles. With culling
// off, the counterclockwise triangle is the telling one, because the device's default mode would
// drop it.
INSTANTIATE_TEST_SUITE_P(Modes, CullTest,
                         ::testing::Values(CullCase{"CcwKeepsClockwise", GFX_CULL_CCW, true, true},
                                           CullCase{"CcwCullsCounterClockwise", GFX_CULL_CCW, false, false},
                                           CullCase{"CwCullsClockwise", GFX_CULL_CW, true, false},
                                           CullCase{"CwKeepsCounterClockwise", GFX_CULL_CW, false, true},
                                           CullCase{"NoneKeepsBoth", GFX_CULL_NONE, false, true}),
                         [](const auto& info) { return std::string(info.param.m_pName); });

// Runs a scene on both paths: the parameter is false for the fixed function pipeline and true for
// shaders. UseFlat sets up whichever path is chosen, and the tests then draw with the same calls
// on both. It stores new programs in m_pVS and m_pPS without releasing what was there, so a test
// that calls it twice must release the pair in between.
class PathTest : public GlSceneTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Binds the flat programs on the shader path (with world x view x projection in c0..c3).
    void UseFlat(const Matrix4& world, uint32_t color)
    {
        // Vectors are rows here, so the product reads from left to right: world, view, projection.
        // The transpose puts one column of that product into each of c0..c3, as a dot product per
        // register needs.
        Matrix4 wvp = MatrixTranspose(world * CameraView() * CameraProjection());
        if (GetParam())
        {
            ASSERT_EQ(m_pDevice->CreateVertexShader(FLAT_VS, &m_pVS), S_OK) << m_pDevice->LastShaderLog();
            ASSERT_EQ(m_pDevice->CreatePixelShader(FLAT_PS, &m_pPS), S_OK) << m_pDevice->LastShaderLog();
            m_pDevice->SetVertexShader(m_pVS);
            m_pDevice->SetPixelShader(m_pPS);
            m_pDevice->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
            // Splits ARGB into fractions: 0xFF00FF00 becomes (0, 1, 0). The alpha is fixed at 1,
            // whatever the top byte says.
            float c[4] = {static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(color & 0xFF) / 255.0f, 1.0f};
            m_pDevice->SetPixelShaderConstantF(2, c, 1);
        }
        else
        {
            Matrix4 view = CameraView(), projection = CameraProjection();
            m_pDevice->SetTransform(GFX_TS_WORLD, &world);
            m_pDevice->SetTransform(GFX_TS_VIEW, &view);
            m_pDevice->SetTransform(GFX_TS_PROJECTION, &projection);
            // Without lighting and with stage 0 selecting the texture factor, the output is
            // exactly the given colour. Neither the vertex normals nor a texture play a part,
            // which matches the flat pixel program.
            m_pDevice->SetRenderState(GFX_RS_LIGHTING, 0);
            m_pDevice->SetRenderState(GFX_RS_TEXTUREFACTOR, color);
            m_pDevice->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
            m_pDevice->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
        }
    }

    // The programs are unbound first, then released, and the base class comes last so that the
    // device is still there for these steps. The null check covers a set-up that did not produce a
    // device. On the fixed function path both program pointers are still null.
    void TearDown() override
    {
        if (m_pDevice != nullptr)
        {
            m_pDevice->SetVertexShader(nullptr);
            m_pDevice->SetPixelShader(nullptr);
        }
        GfxSafeRelease(m_pVS);
        GfxSafeRelease(m_pPS);
        GlSceneTest::TearDown();
    }

    GfxVertexShader* m_pVS = nullptr;
    GfxPixelShader* m_pPS = nullptr;
};

// The winding has to survive the whole transform on both paths. The projected triangle covers the
// lower left half of a square of about 33 pixels around the centre, and (24, 40) lies inside it,
// so a culled triangle leaves the black clear colour there.
TEST_P(PathTest, ClockwiseTriangleInViewIsKeptAndReversedOneCulled)
{
    for (bool clockwise : {true, false})
    {
        // Seen from the camera on -z: bottom left, top left, bottom right turns clockwise.
        std::vector<MeshVertex> triangle = {{-1.5f, -1.5f, 0, 0, 0, -1, 0, 0},
                                            {-1.5f, 1.5f, 0, 0, 0, -1, 0, 0},
                                            {1.5f, -1.5f, 0, 0, 0, -1, 0, 0}};
        if (!clockwise)
            std::swap(triangle[1], triangle[2]);
        Begin();
        UseFlat(MatrixIdentity(), 0xFF00FF00u);
        ASSERT_EQ(DrawVertices(triangle, GFX_FVF_MESH, GFX_PT_TRIANGLELIST, 1), S_OK);
        End();
        EXPECT_TRUE(NearRgb(Pixel(24, 40), clockwise ? Rgb{0, 255, 0} : Rgb{0, 0, 0}, 0)) << clockwise;
        // The next round's UseFlat creates a new pair and overwrites the members, so this pair is
        // unbound and released now. After the last round the members are null again when TearDown
        // runs.
        if (GetParam())
        {
            m_pDevice->SetVertexShader(nullptr);
            m_pDevice->SetPixelShader(nullptr);
            GfxSafeRelease(m_pVS);
            GfxSafeRelease(m_pPS);
        }
    }
}

TEST_P(PathTest, NearerQuadHidesFartherOneWhateverTheOrder)
{
    std::vector<MeshVertex> quad = {{-1, -1, 0, 0, 0, -1, 0, 0}, {-1, 1, 0, 0, 0, -1, 0, 0},
                                    {1, -1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 0, 0}};
    // The nearer quad is drawn first, so only the depth test can keep the second one from covering
    // it; drawing order alone would leave blue in the middle.
    Begin();
    UseFlat(MatrixTranslation(0, 0, -1), 0xFFFF0000u);  // nearer, drawn first
    ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);
    // Scaling comes first in the row-vector product, so the quad grows around its own centre
    // before it moves. At depth 6 its half height of 3 reaches about 28 pixels from the middle,
    // while the nearer quad, half height 1 at depth 4, reaches about 14. Row 8 is 24 pixels up and
    // so belongs to the larger quad alone.
    Matrix4 farther = MatrixScaling(3, 3, 1) * MatrixTranslation(0, 0, 1);
    if (GetParam())
    {
        // Only the matrix and the colour change here. The programs, or on the other path the stage
        // set-up, stay as UseFlat left them.
        Matrix4 wvp = MatrixTranspose(farther * CameraView() * CameraProjection());
        m_pDevice->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
        float blue[4] = {0, 0, 1, 1};
        m_pDevice->SetPixelShaderConstantF(2, blue, 1);
    }
    else
    {
        m_pDevice->SetTransform(GFX_TS_WORLD, &farther);
        m_pDevice->SetRenderState(GFX_RS_TEXTUREFACTOR, 0xFF0000FFu);
    }
    ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);
    End();
    EXPECT_TRUE(NearRgb(Pixel(32, 32), {255, 0, 0}, 0));
    EXPECT_TRUE(NearRgb(Pixel(32, 8), {0, 0, 255}, 0));  // only the larger, farther quad reaches here
}

// Draws an indexed sphere of radius 1.5 lit by a point light 10 units above its centre, and
// compares a pixel on its upper half with one on its lower half. The shader path computes the
// light per pixel from constants, the fixed function path from a light and a material, and both
// must meet the same limits.
TEST_P(PathTest, PointLightLightsTheSphereBrighterOnItsLitSide)
{
    std::vector<uint16_t> indices;
    std::vector<MeshVertex> sphere = UnitSphere(18, 18, &indices);
    GfxVertexBuffer* vb = nullptr;
    GfxIndexBuffer* ib = nullptr;
    // A mesh vertex is eight floats, 32 bytes: position, normal and texture coordinates. The
    // stream stride below and the element offsets 0, 12 and 24 depend on that layout.
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(static_cast<uint32_t>(sphere.size() * 32), 0, 0, GFX_POOL_MANAGED, &vb), S_OK);
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(static_cast<uint32_t>(indices.size() * 2), 0, GFX_FMT_INDEX16,
                                           GFX_POOL_MANAGED, &ib),
              S_OK);
    void* data;
    // An offset and size of 0 stand for the whole buffer, which the copy then fills completely.
    // The buffer has to be unlocked before it is drawn from.
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, sphere.data(), sphere.size() * 32);
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    ib->Unlock();

    Matrix4 world = MatrixScaling(1.5f, 1.5f, 1.5f);
    Vec3 light = {0.0f, 10.0f, 0.0f};
    Begin();
    if (GetParam())
    {
        ASSERT_EQ(m_pDevice->CreateVertexShader(LIT_VS, &m_pVS), S_OK) << m_pDevice->LastShaderLog();
        ASSERT_EQ(m_pDevice->CreatePixelShader(LIT_PS, &m_pPS), S_OK) << m_pDevice->LastShaderLog();
        GfxVertexElement mesh[] = {{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                   {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
                                   {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
                                   GFX_DECL_END};
        GfxVertexDeclaration* decl = nullptr;
        ASSERT_EQ(m_pDevice->CreateVertexDeclaration(mesh, &decl), S_OK);
        m_pDevice->SetVertexDeclaration(decl);
        // The draw below still needs the declaration, so this counts on the device holding it
        // until SetVertexDeclaration(nullptr) after the draw.
        decl->Release();
        m_pDevice->SetVertexShader(m_pVS);
        m_pDevice->SetPixelShader(m_pPS);
        Matrix4 wvp = MatrixTranspose(world * CameraView() * CameraProjection());
        // The vertex program subtracts the untransformed position from the light, so the light
        // must be in the sphere's own space as well: (0, 10, 0) divided by the scale of 1.5 is (0,
        // 6.67, 0). The scale is the same on all axes, so the angles between normal and light stay
        // right.
        Matrix4 inverse;
        ASSERT_TRUE(MatrixInverse(&inverse, nullptr, world));
        Vec4 local = Vec3Transform(light, inverse);
        float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f}, diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        m_pDevice->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
        m_pDevice->SetVertexShaderConstantF(8, &local.x, 1);
        m_pDevice->SetPixelShaderConstantF(0, ambient, 1);
        m_pDevice->SetPixelShaderConstantF(1, diffuse, 1);
    }
    else
    {
        Matrix4 view = CameraView(), projection = CameraProjection();
        m_pDevice->SetFVF(GFX_FVF_MESH);
        m_pDevice->SetTransform(GFX_TS_WORLD, &world);
        m_pDevice->SetTransform(GFX_TS_VIEW, &view);
        m_pDevice->SetTransform(GFX_TS_PROJECTION, &projection);
        // The braces zero the fields that are not set below. A constant attenuation of 1 with no
        // other attenuation means that the light does not fade with distance, and the range
        // reaches far beyond the sphere, as in the pixel program.
        GfxLight point{};
        point.m_Type = GFX_LIGHT_POINT;
        point.m_Diffuse = {1, 1, 1, 1};
        point.m_Ambient = {1, 1, 1, 1};
        point.m_vPosition = light;
        point.m_fRange = 10000.0f;
        point.m_fAttenuation0 = 1.0f;
        m_pDevice->SetLight(0, &point);
        m_pDevice->LightEnable(0, true);
        GfxMaterial material{};
        material.m_Diffuse = {1, 1, 1, 1};
        // The light's ambient of 1 times the material's 0.1 gives the same ambient term that the
        // shader path gets from pixel constant 0.
        material.m_Ambient = {0.1f, 0.1f, 0.1f, 1};
        m_pDevice->SetMaterial(&material);
        // The world matrix scales by 1.5 and would change the length of the normals, and with it
        // the brightness; normalizing them takes that out.
        m_pDevice->SetRenderState(GFX_RS_NORMALIZENORMALS, 1);
    }
    m_pDevice->SetStreamSource(0, vb, 0, 32);
    m_pDevice->SetIndices(ib);
    // A strip of n indices makes n - 2 triangles, here 684 - 2 = 682, counting the empty ones that
    // join the rings.
    ASSERT_EQ(m_pDevice->DrawIndexedPrimitive(GFX_PT_TRIANGLESTRIP, 0, 0, static_cast<uint32_t>(sphere.size()), 0,
                                              static_cast<uint32_t>(indices.size() - 2)),
              S_OK);
    // The buffers and the declaration are unbound before the references to the buffers are given
    // up.
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetIndices(nullptr);
    m_pDevice->SetVertexDeclaration(nullptr);
    End();
    vb->Release();
    ib->Release();

    // The sphere's outline has a radius of about 17 pixels, so rows 20 and 44 lie on it, above and
    // below the middle, and (2, 2) shows the background. The upper pixel gets a diffuse term near
    // 0.39 plus 0.1 ambient, about 125 of 255; the lower one keeps just the ambient, about 25.
    Rgb top = RgbOf(Pixel(32, 20)), bottom = RgbOf(Pixel(32, 44)), outside = RgbOf(Pixel(2, 2));
    EXPECT_GT(top.r, 100);
    EXPECT_GT(top.r, bottom.r + 80);
    EXPECT_GT(bottom.r, 10);  // the ambient term still reaches the dark side
    EXPECT_EQ(outside.r, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Shader" : "FixedFunction"); });

// Without clip control the device maps the depth range itself: what lies in front of the
// near plane must still be clipped, and nearer must still hide farther, on both paths.
class DepthFixUpTest : public PathTest
{
protected:
    // Replaces the base set-up to create the device with clip control turned off, so the mapping
    // is tested even on a driver that has the feature.
    void SetUp() override
    {
        GlDevice::Options options;
        options.m_bNoClipControl = true;
        CreateDevice(options);
    }

    // Changes only the matrix and the colour and then draws, so UseFlat must have run before it to
    // bind the programs or set the stage states.
    void DrawFlatQuad(const Matrix4& world, uint32_t color)
    {
        std::vector<MeshVertex> quad = {{-1, -1, 0, 0, 0, -1, 0, 0}, {-1, 1, 0, 0, 0, -1, 0, 0},
                                        {1, -1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 0, 0}};
        if (GetParam())
        {
            Matrix4 wvp = MatrixTranspose(world * CameraView() * CameraProjection());
            m_pDevice->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
            float c[4] = {static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                          1.0f};
            m_pDevice->SetPixelShaderConstantF(2, c, 1);
        }
        else
        {
            m_pDevice->SetTransform(GFX_TS_WORLD, &world);
            m_pDevice->SetRenderState(GFX_RS_TEXTUREFACTOR, color);
        }
        ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);
    }
};

TEST_P(DepthFixUpTest, NearPlaneClipsAndNearerHidesFartherWithoutClipControl)
{
    Begin();
    UseFlat(MatrixScaling(3, 3, 1) * MatrixTranslation(0, 0, 1), 0xFF0000FFu);  // far, blue, everywhere
    // Depth 6 maps to 100/99 * (1 - 1/6), about 0.84. This quad fills the middle of the target and
    // gives the next two something to be compared with.
    DrawFlatQuad(MatrixScaling(3, 3, 1) * MatrixTranslation(0, 0, 1), 0xFF0000FFu);
    // 0.8 from the camera, in front of the near plane at 1: clipped away (its depth, -0.25
    // in the 0..1 range, would lie inside OpenGL's -1..1 without the mapping).
    DrawFlatQuad(MatrixScaling(0.2f, 0.2f, 1) * MatrixTranslation(0, 0, -4.2f), 0xFFFF0000u);
    // A unit and a half from the camera, on the left: in front of the far quad.
    DrawFlatQuad(MatrixScaling(0.1f, 0.1f, 1) * MatrixTranslation(-0.6f, 0, -3.5f), 0xFF00FF00u);
    End();
    // The red quad would cover the middle, about 14 pixels in each direction, if the near plane
    // did not clip it, so blue here proves the clipping.
    EXPECT_TRUE(NearRgb(Pixel(32, 32), {0, 0, 255}, 0));
    // The green quad spans about columns 6 to 13 around row 32. Its depth, 100/99 * (1 - 1/1.5) or
    // about 0.34, is less than the blue quad's 0.84, so it must win.
    EXPECT_TRUE(NearRgb(Pixel(10, 32), {0, 255, 0}, 0));
}

INSTANTIATE_TEST_SUITE_P(Paths, DepthFixUpTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Shader" : "FixedFunction"); });

// Constants belong to the device, not to a program, whereas OpenGL keeps uniform values per
// program. The device therefore has to bring a newly bound program up to date with values set
// earlier, which this test checks for values set before any program was bound and while another
// one was.
TEST_F(GlSceneTest, ConstantRegistersKeepTheirValuesAcrossPrograms)
{
    GfxVertexShader* vs[2] = {};
    GfxPixelShader* ps[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        // Both pairs come from the same source, so a difference between the two halves can only
        // come from the constants.
        ASSERT_EQ(m_pDevice->CreateVertexShader(FLAT_VS, &vs[i]), S_OK);
        ASSERT_EQ(m_pDevice->CreatePixelShader(FLAT_PS, &ps[i]), S_OK);
    }
    // These matrices go straight to clip space: x becomes 0.5x - 0.5, or -1..0, for the left half
    // and 0..1 for the right. z becomes 0.5, inside the 0..1 depth range, and w stays 1.
    Matrix4 halfLeft = MatrixTranspose(MatrixScaling(0.5f, 1, 1) * MatrixTranslation(-0.5f, 0, 0.5f));
    Matrix4 halfRight = MatrixTranspose(MatrixScaling(0.5f, 1, 1) * MatrixTranslation(0.5f, 0, 0.5f));
    std::vector<MeshVertex> quad = {{-1, -1, 0, 0, 0, -1, 0, 0}, {-1, 1, 0, 0, 0, -1, 0, 0},
                                    {1, -1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 0, 0}};
    float yellow[4] = {1, 1, 0, 1};
    Begin();
    m_pDevice->SetPixelShaderConstantF(2, yellow, 1);  // set once, before any program is bound
    m_pDevice->SetVertexShaderConstantF(0, &halfLeft.m[0][0], 4);
    m_pDevice->SetVertexShader(vs[0]);
    m_pDevice->SetPixelShader(ps[0]);
    ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);
    // Set while the first program is still bound but meant for the second. Were it stored only in
    // the current program, the right half would not be drawn where expected.
    m_pDevice->SetVertexShaderConstantF(0, &halfRight.m[0][0], 4);
    m_pDevice->SetVertexShader(vs[1]);
    m_pDevice->SetPixelShader(ps[1]);
    ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(16, 32), {255, 255, 0}, 0));
    // Yellow on the right shows that the second pixel program received the colour that was set
    // once at the start.
    EXPECT_TRUE(NearRgb(Pixel(48, 32), {255, 255, 0}, 0));
    for (int i = 0; i < 2; ++i)
    {
        vs[i]->Release();
        ps[i]->Release();
    }
}

// The source uses an undeclared name, so it cannot compile. A failure must return E_FAIL, leave
// the caller's pointer null and keep the compiler's message for LastShaderLog.
TEST_F(GlSceneTest, BrokenProgramFailsToCreate)
{
    GfxPixelShader* ps = nullptr;
    EXPECT_EQ(m_pDevice->CreatePixelShader("void main() { gl_FragColor = undefined_thing; }", &ps), E_FAIL);
    EXPECT_EQ(ps, nullptr);
    EXPECT_FALSE(m_pDevice->LastShaderLog().empty());
}

struct NormalCase
{
    const char* m_pName;
    float m_fNormalX;
    Rgb m_Expected;
};

class CameraNormalTest : public GlSceneTest, public ::testing::WithParamInterface<NormalCase>
{
};

// The highlight stage's set-up: camera-space normals through the texture matrix
// u = 0.5 nx + 0.5, v = 0.5 ny + 0.5, into a texture black on the left, white on the right.
TEST_P(CameraNormalTest, NormalPicksTheTexelTheTextureMatrixMapsItTo)
{
    const NormalCase& c = GetParam();
    GfxTexture* texture = MakeTexture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    // The world matrix is the identity and the view does not rotate, so the camera-space normal
    // equals the vertex normal. With 0.9, u = 0.45 + 0.5 = 0.95 falls on the white texel; with
    // -0.9, u = 0.05 falls on the black one.
    float n = c.m_fNormalX;
    std::vector<MeshVertex> quad = {{-1, -1, 0, n, 0, 0, 0, 0}, {-1, 1, 0, n, 0, 0, 0, 0},
                                    {1, -1, 0, n, 0, 0, 0, 0}, {1, 1, 0, n, 0, 0, 0, 0}};
    // The normal is a row vector with 1 as its fourth component, so the last row adds the offset
    // of 0.5 to both coordinates. It maps -1..1 to 0..1.
    Matrix4 bias = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};
    Matrix4 view = CameraView(), projection = CameraProjection(), world = MatrixIdentity();
    Begin();
    m_pDevice->SetTransform(GFX_TS_WORLD, &world);
    m_pDevice->SetTransform(GFX_TS_VIEW, &view);
    m_pDevice->SetTransform(GFX_TS_PROJECTION, &projection);
    m_pDevice->SetRenderState(GFX_RS_LIGHTING, 0);
    m_pDevice->SetTexture(0, texture);
    // A normal of length 1 along x gives u = 1 exactly; clamping keeps that on the right texel
    // instead of wrapping it round to the left one.
    m_pDevice->SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    m_pDevice->SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    m_pDevice->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    // The generated normal replaces the vertex's own texture coordinates, which are 0 throughout
    // the quad. If generation were ignored, both cases would sample the same texel.
    m_pDevice->SetTextureStageState(0, GFX_TSS_TEXCOORDINDEX, GFX_TSS_TCI_CAMERASPACENORMAL);
    m_pDevice->SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    m_pDevice->SetTransform(GFX_TS_TEXTURE0, &bias);
    ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);
    m_pDevice->SetTexture(0, nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(32, 32), c.m_Expected, 0));
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Normals, CameraNormalTest,
                         ::testing::Values(NormalCase{"FacingRight", 0.9f, {255, 255, 255}},
                                           NormalCase{"FacingLeft", -0.9f, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.m_pName); });

TEST_F(GlSceneTest, TextureMatrixScalesTwoComponentCoordinates)
{
    // Red, green, blue across; u divided by 3 keeps every pixel on the red third.
    GfxTexture* texture = MakeTexture(3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    // The rightmost probe, x = 60, has u near 0.945 before the matrix and 0.315 after it, still
    // below the first texel's edge at 0.333. Without the matrix it would be blue.
    Matrix4 third = MatrixScaling(1.0f / 3.0f, 1, 1);
    Begin();
    m_pDevice->SetTexture(0, texture);
    m_pDevice->SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    m_pDevice->SetTransform(GFX_TS_TEXTURE0, &third);
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFFFFFFFFu), S_OK);
    m_pDevice->SetTexture(0, nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(60, 32), {255, 0, 0}, 0));
    texture->Release();
}

// ---------------------------------------------------------------------------------------
// DXT images through the loader, on both upload paths.

class DxtUploadTest : public GlSceneTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The parameter chooses the upload path: true makes the device decode the blocks itself, false
    // hands them over compressed. The tests expect the same pixels from both.
    void SetUp() override
    {
        GlDevice::Options options;
        options.m_bDecodeCompressed = GetParam();
        CreateDevice(options);
    }

    // Draws the 4 x 4 texture one texel per pixel at the top left; replicateAlpha shows
    // the texture's alpha as grey instead of its colour.
    void DrawTexels(GfxTexture* texture, bool replicateAlpha)
    {
        Begin();
        m_pDevice->SetTexture(0, texture);
        m_pDevice->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        m_pDevice->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE | (replicateAlpha ? 0x20u : 0u));
        // Four texels over four pixels in both directions, so pixel (x, y) shows texel (x, y) and
        // the tests can check the block texel by texel.
        ASSERT_EQ(DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFFu), S_OK);
        m_pDevice->SetTexture(0, nullptr);
        End();
    }
};

TEST_P(DxtUploadTest, Dxt1BlockDecodesToItsFourColours)
{
    std::vector<uint8_t> blocks;
    // Red and blue end points (c0 > c1: four colours); texel i of each row uses index i.
    PutDxt1Block(blocks, 0xF800, 0x001F, 0xE4E4E4E4u);
    std::vector<uint8_t> dds = MakeDds(GFX_FMT_DXT1, 4, 4, 1, blocks);
    GfxTexture* texture = nullptr;
    ASSERT_EQ(TextureLoader::CreateFromDds(m_pDevice, dds.data(), dds.size(), GFX_FMT_UNKNOWN, GFX_POOL_MANAGED,
                                           &texture),
              S_OK);
    DrawTexels(texture, false);
    // 0xE4 is 11 10 01 00 in binary, read from the lowest bits, so a row uses the indices 0, 1, 2,
    // 3. Index 2 is two thirds red and one third blue, (170, 0, 85), and index 3 is the reverse.
    // The tolerance leaves room for decoders that round differently.
    const Rgb expected[4] = {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_TRUE(NearRgb(Pixel(x, y), expected[x], 3)) << x << ", " << y;
    texture->Release();
}

TEST_P(DxtUploadTest, Dxt5BlockDecodesToItsEightAlphaValues)
{
    std::vector<uint8_t> blocks;
    // Alpha end points 255 and 0 (eight values); texel i uses alpha index i mod 8.
    uint64_t alphaIndices = 0;
    // An index takes 3 bits, so texel i starts at bit 3i and the sixteen fill 48 bits. The counter
    // is 64 bits wide because the last shift, by 45, would not fit in 32.
    for (uint64_t i = 0; i < 16; ++i)
        alphaIndices |= (i % 8) << (3 * i);
    // Both colour end points are pure green in 5-6-5 form and all colour indices are 0, so the
    // colour is the same throughout and only the alpha varies.
    PutDxt5Block(blocks, 255, 0, alphaIndices, 0x07E0, 0x07E0, 0);
    std::vector<uint8_t> dds = MakeDds(GFX_FMT_DXT5, 4, 4, 1, blocks);
    GfxTexture* texture = nullptr;
    ASSERT_EQ(TextureLoader::CreateFromDds(m_pDevice, dds.data(), dds.size(), GFX_FMT_UNKNOWN, GFX_POOL_MANAGED,
                                           &texture),
              S_OK);
    DrawTexels(texture, true);
    // Indices 0 and 1 are the end points, and the other six step between them in sevenths: index 2
    // is 6/7 * 255 = 219, index 3 is 5/7 * 255 = 182, down to 1/7 * 255 = 36 for index 7.
    const int alpha[8] = {255, 0, 219, 182, 146, 109, 73, 36};
    for (uint32_t i = 0; i < 16; ++i)
    {
        int a = alpha[i % 8];
        EXPECT_TRUE(NearRgb(Pixel(i % 4, i / 4), {a, a, a}, 3)) << "texel " << i;
    }
    // The second draw shows the same texture's colour: its alpha must not leak into it, and the
    // argument flag from the first draw must be gone.
    DrawTexels(texture, false);
    EXPECT_TRUE(NearRgb(Pixel(1, 1), {0, 255, 0}, 0));
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Uploads, DxtUploadTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "DecodedOnCpu" : "Compressed"); });

// ---------------------------------------------------------------------------------------

TEST_F(GlSceneTest, ResetWaitsForDefaultPoolObjectsThenResizesAndRestoresDefaults)
{
    // A buffer in the default pool blocks a reset for as long as it exists, so the first Reset
    // must be refused and the one after the release must succeed.
    GfxVertexBuffer* dynamic = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64000, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY, GFX_FVF_MESH,
                                            GFX_POOL_DEFAULT, &dynamic),
              S_OK);
    // A value other than the default, so that reading CCW after the reset proves the states were
    // restored.
    m_pDevice->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GfxPresentParameters params = m_pDevice->PresentParameters();
    params.m_uBackBufferWidth = 32;
    params.m_uBackBufferHeight = 16;
    EXPECT_EQ(m_pDevice->Reset(&params), GFXERR_INVALIDCALL);
    dynamic->Release();
    ASSERT_EQ(m_pDevice->Reset(&params), S_OK);
    GfxSurfaceDesc desc;
    ASSERT_EQ(m_pDevice->GetBackBufferDesc(&desc), S_OK);
    EXPECT_EQ(desc.m_uWidth, 32u);
    EXPECT_EQ(desc.m_uHeight, 16u);
    uint32_t cull = 0;
    m_pDevice->GetRenderState(GFX_RS_CULLMODE, &cull);
    EXPECT_EQ(cull, GFX_CULL_CCW);
    std::vector<uint32_t> pixels;
    // The read-back must follow the new size too: 32 * 16 = 512 pixels.
    ASSERT_TRUE(m_pDevice->ReadBackBuffer(&pixels));
    EXPECT_EQ(pixels.size(), 32u * 16u);
}

// ---------------------------------------------------------------------------------------
// Primitive types, and state carried correctly between the two paths.

struct PrimitiveCase
{
    const char* m_pName;
    GfxPrimitiveType m_Type;
    bool m_bIndexed;
};

class PrimitiveTest : public GlSceneTest, public ::testing::WithParamInterface<PrimitiveCase>
{
};

// The same clockwise square, 16..47 on both axes, as each primitive type.
TEST_P(PrimitiveTest, SquareFillsItsPixels)
{
    const PrimitiveCase& c = GetParam();
    // Pixel centres lie on whole numbers in these screen coordinates, so the half-pixel shift puts
    // the edges between pixels. 16 and 48 become 15.5 and 47.5, which covers the centres 16 to 47
    // and leaves 48 out.
    auto v = [](float x, float y) { return ScreenVertex{x - 0.5f, y - 0.5f, 0, 1, 0xFF00FF00u, 0, 0}; };
    std::vector<ScreenVertex> vertices;
    uint32_t primitives = 2;
    // The corner order differs by type, but the first triangle turns clockwise in all of them, as
    // the default culling requires. The strip starts at the bottom left and goes up; the fan goes
    // round the square from its top left corner.
    if (c.m_Type == GFX_PT_TRIANGLELIST)
        vertices = {v(16, 16), v(48, 16), v(16, 48), v(48, 16), v(48, 48), v(16, 48)};
    else if (c.m_Type == GFX_PT_TRIANGLESTRIP)
        vertices = {v(16, 48), v(16, 16), v(48, 48), v(48, 16)};
    else
        vertices = {v(16, 16), v(48, 16), v(48, 48), v(16, 48)};
    Begin();
    if (!c.m_bIndexed)
    {
        ASSERT_EQ(DrawVertices(vertices, GFX_FVF_SCREEN, c.m_Type, primitives), S_OK);
    }
    else
    {
        // Four corners and the index pattern of the renderer's quad index buffer.
        std::vector<ScreenVertex> corners = {v(16, 48), v(16, 16), v(48, 48), v(48, 16)};
        // A list does not flip every second triangle as a strip does. The second triangle is
        // therefore 1, 3, 2, which turns clockwise; 1, 2, 3 would turn the other way and be
        // culled.
        const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
        GfxVertexBuffer* vb = nullptr;
        GfxIndexBuffer* ib = nullptr;
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, 0, GFX_POOL_MANAGED, &vb), S_OK);
        ASSERT_EQ(m_pDevice->CreateIndexBuffer(sizeof(indices), GFX_USAGE_WRITEONLY, GFX_FMT_INDEX16, GFX_POOL_MANAGED,
                                               &ib),
                  S_OK);
        void* data;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, corners.data(), 4 * sizeof(ScreenVertex));
        vb->Unlock();
        ib->Lock(0, 0, &data, 0);
        std::memcpy(data, indices, sizeof(indices));
        ib->Unlock();
        m_pDevice->SetFVF(GFX_FVF_SCREEN);
        m_pDevice->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
        m_pDevice->SetIndices(ib);
        // Four vertices in the range and two triangles, which use all six indices.
        ASSERT_EQ(m_pDevice->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        m_pDevice->SetIndices(nullptr);
        vb->Release();
        ib->Release();
    }
    End();
    // The four outermost pixels and one near the middle, so a missing triangle or a short edge
    // shows up. The two checks after the loop look one pixel past the left and right sides.
    for (auto [x, y] : {std::pair{16u, 16u}, {47u, 16u}, {16u, 47u}, {47u, 47u}, {32u, 32u}})
        EXPECT_TRUE(NearRgb(Pixel(x, y), {0, 255, 0}, 0)) << x << ", " << y;
    EXPECT_TRUE(NearRgb(Pixel(15, 32), {0, 0, 0}, 0));
    EXPECT_TRUE(NearRgb(Pixel(48, 32), {0, 0, 0}, 0));
}

INSTANTIATE_TEST_SUITE_P(Types, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{"List", GFX_PT_TRIANGLELIST, false},
                                           PrimitiveCase{"Strip", GFX_PT_TRIANGLESTRIP, false},
                                           PrimitiveCase{"Fan", GFX_PT_TRIANGLEFAN, false},
                                           PrimitiveCase{"IndexedList", GFX_PT_TRIANGLELIST, true}),
                         [](const auto& info) { return std::string(info.param.m_pName); });

TEST_F(GlSceneTest, StateStaysRightWhenDrawsAlternateBetweenThePaths)
{
    GfxTexture* red = MakeTexture(1, 1, {0xFFFF0000u});
    GfxTexture* blue = MakeTexture(1, 1, {0xFF0000FFu});
    GfxVertexShader* vs = nullptr;
    GfxPixelShader* ps = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(FLAT_VS, &vs), S_OK);
    // The colour is the product of the texture in sampler 0 and pixel constant 2, so a stale value
    // in either one shows.
    ASSERT_EQ(m_pDevice->CreatePixelShader("void main() { gl_FragColor = texture2D(s0, vec2(0.5)) * pc[2]; }", &ps),
              S_OK);
    // Scales the quad to -0.25..0.25 in x, which is columns 24 to 39, clear of the two fixed
    // function strips at 0 to 15 and 48 to 63.
    Matrix4 middle = MatrixTranspose(MatrixScaling(0.25f, 1, 1) * MatrixTranslation(0, 0, 0.5f));
    std::vector<MeshVertex> quad = {{-1, -1, 0, 0, 0, -1, 0, 0}, {-1, 1, 0, 0, 0, -1, 0, 0},
                                    {1, -1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 0, 0}};
    float white[4] = {1, 1, 1, 1};
    Begin();
    // The second round starts from the state the first one left, so the change from shaders back
    // to fixed function and the reverse are both exercised twice.
    for (int round = 0; round < 2; ++round)
    {
        m_pDevice->SetTexture(0, red);
        ASSERT_EQ(DrawScreenQuad(0, 0, 16, SIZE, 0xFFFFFFFFu), S_OK);  // fixed function, red
        m_pDevice->SetVertexShader(vs);
        m_pDevice->SetPixelShader(ps);
        m_pDevice->SetTexture(0, blue);
        m_pDevice->SetVertexShaderConstantF(0, &middle.m[0][0], 4);
        m_pDevice->SetPixelShaderConstantF(2, white, 1);
        ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);  // shader, blue
        // Setting both programs to null hands drawing back to the fixed function path. The texture
        // is then changed back to red, and the next draw must not still see the blue one the
        // shader used.
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetPixelShader(nullptr);
        m_pDevice->SetTexture(0, red);
        // Blending is on only in the second round, where red is added to the red already there and
        // clamped, so the strip stays pure red. If the blue texture were still in use, the sum
        // would be magenta.
        m_pDevice->SetRenderState(GFX_RS_ALPHABLENDENABLE, round);
        m_pDevice->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_ONE);
        m_pDevice->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
        ASSERT_EQ(DrawScreenQuad(48, 0, SIZE, SIZE, 0xFFFFFFFFu), S_OK);  // fixed function again
        // Switched off again so that the next round's draws replace their pixels instead of adding
        // to them.
        m_pDevice->SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    }
    m_pDevice->SetTexture(0, nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(8, 32), {255, 0, 0}, 0));
    EXPECT_TRUE(NearRgb(Pixel(32, 32), {0, 0, 255}, 0));
    EXPECT_TRUE(NearRgb(Pixel(56, 32), {255, 0, 0}, 0));
    vs->Release();
    ps->Release();
    red->Release();
    blue->Release();
}

TEST_F(GlSceneTest, BlendingAppliesOnTheShaderPath)
{
    GfxVertexShader* vs = nullptr;
    GfxPixelShader* ps = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(FLAT_VS, &vs), S_OK);
    ASSERT_EQ(m_pDevice->CreatePixelShader(FLAT_PS, &ps), S_OK);
    // Four times the clip range in x and y, so the quad covers the whole target after clipping. z
    // stays 0, which is the near end of the depth range and still visible.
    Matrix4 full = MatrixTranspose(MatrixScaling(4, 4, 1));
    std::vector<MeshVertex> quad = {{-1, -1, 0, 0, 0, -1, 0, 0}, {-1, 1, 0, 0, 0, -1, 0, 0},
                                    {1, -1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 0, 0}};
    // The same source as in the fixed function blend cases, (0xFF, 0x80, 0x00) with alpha 0x80,
    // over the same target. The result must therefore be the same (144, 96, 64).
    float source[4] = {1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f};
    Begin(0xFF204080u);
    m_pDevice->SetVertexShader(vs);
    m_pDevice->SetPixelShader(ps);
    m_pDevice->SetVertexShaderConstantF(0, &full.m[0][0], 4);
    m_pDevice->SetPixelShaderConstantF(2, source, 1);
    m_pDevice->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    m_pDevice->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    // Removes the winding from the test, so a wrong pixel points to the blending.
    m_pDevice->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    ASSERT_EQ(DrawVertices(quad, GFX_FVF_MESH, GFX_PT_TRIANGLESTRIP, 2), S_OK);
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(32, 32), {144, 96, 64}, 2));
    vs->Release();
    ps->Release();
}

struct AddressCase
{
    const char* m_pName;
    uint32_t m_uMode;
    Rgb m_Right;  // what the right half of the quad samples with u running 0..2
};

class AddressModeTest : public GlSceneTest, public ::testing::WithParamInterface<AddressCase>
{
};

TEST_P(AddressModeTest, CoordinatesPastTheEdgeFollowTheAddressMode)
{
    const AddressCase& c = GetParam();
    // Red covers u from 0 to 0.5 and blue from 0.5 to 1.
    GfxTexture* texture = MakeTexture(2, 1, {0xFFFF0000u, 0xFF0000FFu});
    Begin();
    m_pDevice->SetTexture(0, texture);
    m_pDevice->SetSamplerState(0, GFX_SAMP_ADDRESSU, c.m_uMode);
    // The last two arguments stretch u to 2 and keep v at 1, so the right half of the quad lies
    // past the texture's edge.
    ASSERT_EQ(DrawScreenQuad(0, 0, SIZE, SIZE, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 2.0f, 1.0f), S_OK);
    m_pDevice->SetTexture(0, nullptr);
    End();
    EXPECT_TRUE(NearRgb(Pixel(8, 32), {255, 0, 0}, 0));   // u = 0.25
    EXPECT_TRUE(NearRgb(Pixel(40, 32), c.m_Right, 0));    // u = 1.25
    texture->Release();
}

// At u = 1.25, wrapping drops the whole part and samples 0.25, red. Clamping stays on the last
// texel, blue. Mirroring runs backwards from 1 and samples 0.75, also blue.
INSTANTIATE_TEST_SUITE_P(Modes, AddressModeTest,
                         ::testing::Values(AddressCase{"Wrap", GFX_TADDRESS_WRAP, {255, 0, 0}},
                                           AddressCase{"Clamp", GFX_TADDRESS_CLAMP, {0, 0, 255}},
                                           AddressCase{"Mirror", GFX_TADDRESS_MIRROR, {0, 0, 255}}),
                         [](const auto& info) { return std::string(info.param.m_pName); });
