// The arena walls on the recording device: when nothing is drawn, the back-to-front
// order and its stability, and per draw the quad, colour, scaling and stencil states on
// both paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderTestSupport.h"

namespace
{

using rendertest::RenderHarness;

// The camera stands at negative z, so the wall at positive z (face 5) is the farthest and face 4
// the nearest. The height plays no part in the order the tests expect.
const Vec3 FOOTBALL_OFFSET = {0.0f, 96.8f, -128.678f};

// What one wall draw was, read back from the recorded state.
struct WallDraw
{
    // Four vertices per quad, so a draw starting at vertex 20 is quad 5; for the walls the quad
    // number equals the face number.
    int m_iQuad;
    float m_fColour[4];
    Matrix4 m_mWorld;  // fixed path: the world transform; shader path: recovered from c0-c3
    uint32_t m_uStencilFunc, m_uStencilRef, m_uStencilPass, m_uStencilZFail, m_uStencilFail;
    bool m_bStencil;
    uint32_t m_uCull;
};

// Each test raises some flashes on the pitch platform, calls Draw, and checks the returned list,
// whose order is the order of drawing. Results come from recorded state, so the same expectations
// serve both shader levels.
class WallsTest : public ::testing::TestWithParam<int>  // the shader level
{
protected:
    void SetUp() override
    {
        GfxCaps caps = RecordingDevice::DefaultCaps();
        m_pDevice = RecordingDevice::Create(RecordingDevice::DefaultParameters(), caps);
        ASSERT_EQ(m_Harness.Init(m_pDevice, 640, 480), S_OK);
        ASSERT_EQ(m_Harness.Start(), S_OK);
        OmbrixOut& game = m_Harness.Game();
        // The path is switched after Start and before the level check, since the default caps are
        // the same for both parameters.
        if (GetParam() == 0)
            m_Harness.ForceFixedPath();
        ASSERT_EQ(game.m_iShaderLevel, GetParam());
        game.m_pMatch->m_Camera.m_vOffset = FOOTBALL_OFFSET;
        // Below zero a face is skipped altogether, whereas 0 may still be drawn, so tests start
        // from -5 and raise just the faces they need.
        SetAllFlashes(-5.0f);
        // DrawWalls sorts this global in place, so without the reset one test would start from the
        // order the previous one left.
        g_WallOrder[0] = 2;
        g_WallOrder[1] = 3;
        g_WallOrder[2] = 4;
        g_WallOrder[3] = 5;
    }

    void TearDown() override
    {
        // The harness was initialised with the device and must finish while the device still
        // exists.
        m_Harness.Finish();
        m_pDevice->Release();
    }

    Platform& Pitch() { return m_Harness.Game().m_Physics.m_Platforms[0]; }

    void SetAllFlashes(float value)
    {
        for (int k = 2; k <= 5; ++k)
            Pitch().m_fWallFlash[k] = Pitch().m_fMouthFlash[k] = value;
    }

    // Runs DrawWalls once and turns each recorded draw into a WallDraw. The calls made inside
    // DrawWalls are kept apart in m_vWallCalls, so a test can also check state changes that belong
    // to no draw.
    std::vector<WallDraw> Draw()
    {
        // The wall pass's states, as the scene sets them.
        OmbrixOut& game = m_Harness.Game();
        m_pDevice->BeginScene();
        m_pDevice->SetStreamSource(0, game.m_pWallVB, 0, sizeof(MeshVertex));
        if (GetParam() > 0)
        {
            m_pDevice->SetVertexShader(game.m_pColorVS);
            m_pDevice->SetPixelShader(game.m_pColorPS);
            m_pDevice->SetVertexDeclaration(game.m_pPositionDecl);
        }
        else
        {
            m_pDevice->SetFVF(MESH_VERTEX_FVF);
        }
        // Clearing here drops the set-up calls above; otherwise the test that expects no call at
        // all would find them.
        m_pDevice->ClearRecords();
        game.DrawWalls();
        // Copied before EndScene so that the list ends with the last call DrawWalls made.
        m_vWallCalls = m_pDevice->Calls();
        m_pDevice->EndScene();
        std::vector<WallDraw> draws;
        for (const GfxDrawRecord& record : m_pDevice->Draws())
        {
            // The state as it stood at this draw, not at the end of the pass; later changes, such
            // as switching the stencil off, show up in LastRenderState instead.
            const GfxDeviceState& s = record.m_State;
            WallDraw d{};
            EXPECT_EQ(record.m_Call.m_Type, GFX_PT_TRIANGLESTRIP);
            EXPECT_EQ(record.m_Call.m_uPrimitiveCount, 2u);
            EXPECT_EQ(record.m_Call.m_uStartVertex % 4, 0u);
            d.m_iQuad = static_cast<int>(record.m_Call.m_uStartVertex / 4);
            if (GetParam() > 0)
            {
                // The shader path passes the colour in vertex constant c4, directly after the four
                // matrix rows.
                for (int c = 0; c < 4; ++c)
                    d.m_fColour[c] = s.m_fVSConstants[4][c];
                // c0-c3 hold (W x view-projection) transposed.
                Matrix4 wvp;
                for (int r = 0; r < 4; ++r)
                {
                    for (int c = 0; c < 4; ++c)
                        wvp.m[c][r] = s.m_fVSConstants[r][c];
                }
                // The constants hold the product W x VP, so multiplying by the inverse of VP on
                // the right leaves W. The round trip costs some precision, which the tolerance in
                // ExpectScaling absorbs.
                Matrix4 inverse;
                float det;
                EXPECT_TRUE(MatrixInverse(&inverse, &det, m_Harness.Game().m_matViewProj));
                d.m_mWorld = wvp * inverse;
            }
            else
            {
                // On the fixed path the colour travels in the ambient term. Diffuse must add no
                // colour of its own, but has to carry the same alpha.
                const GfxMaterial& m = s.m_Material;
                d.m_fColour[0] = m.m_Ambient.r;
                d.m_fColour[1] = m.m_Ambient.g;
                d.m_fColour[2] = m.m_Ambient.b;
                d.m_fColour[3] = m.m_Ambient.a;
                EXPECT_EQ(m.m_Diffuse.r, 0.0f);
                EXPECT_EQ(m.m_Diffuse.g, 0.0f);
                EXPECT_EQ(m.m_Diffuse.b, 0.0f);
                EXPECT_EQ(m.m_Diffuse.a, m.m_Ambient.a);
                d.m_mWorld = s.m_mWorld;
            }
            d.m_bStencil = s.m_uRenderState[GFX_RS_STENCILENABLE] != 0;
            d.m_uStencilFunc = s.m_uRenderState[GFX_RS_STENCILFUNC];
            d.m_uStencilRef = s.m_uRenderState[GFX_RS_STENCILREF];
            d.m_uStencilPass = s.m_uRenderState[GFX_RS_STENCILPASS];
            d.m_uStencilZFail = s.m_uRenderState[GFX_RS_STENCILZFAIL];
            d.m_uStencilFail = s.m_uRenderState[GFX_RS_STENCILFAIL];
            d.m_uCull = s.m_uRenderState[GFX_RS_CULLMODE];
            draws.push_back(d);
        }
        return draws;
    }

    // The scaling of a draw, relative to the pitch's world matrix (or to none).
    static void ExpectScaling(const WallDraw& d, const Matrix4& base, float sx, float sy, float sz)
    {
        // The scaling is applied first and the base second, as row vectors need. The tolerance
        // grows with the entry: for an expected 90.0 it is about 0.091, so over an unscaled base a
        // depth of 90.1 would be rejected.
        Matrix4 expected = MatrixScaling(sx, sy, sz) * base;
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(d.m_mWorld.m[r][c], expected.m[r][c], 1e-3f * (1.0f + std::fabs(expected.m[r][c])))
                    << "row " << r << " column " << c;
        }
    }

    static void ExpectColour(const WallDraw& d, float r, float g, float b, float a)
    {
        EXPECT_NEAR(d.m_fColour[0], r, 1e-6f);
        EXPECT_NEAR(d.m_fColour[1], g, 1e-6f);
        EXPECT_NEAR(d.m_fColour[2], b, 1e-6f);
        EXPECT_NEAR(d.m_fColour[3], a, 1e-6f);
    }

    // The last value the walls gave a render state, or none.
    bool LastRenderState(GfxRenderStateType state, uint32_t* value) const
    {
        // When the state was not set during the pass, the result is false and *value is left as it
        // was.
        bool found = false;
        // Goes through the calls in order and keeps overwriting, so the last setting wins.
        for (const GfxCallRecord& call : m_vWallCalls)
        {
            if (call.m_Kind == GFX_CALL_SET_RENDER_STATE && call.m_uArgs[0] == static_cast<uint32_t>(state))
            {
                *value = call.m_uArgs[1];
                found = true;
            }
        }
        return found;
    }

    RecordingDevice* m_pDevice = nullptr;
    RenderHarness m_Harness;
    std::vector<GfxCallRecord> m_vWallCalls;  // the calls of the latest DrawWalls
};

}  // namespace

TEST_P(WallsTest, NothingAboveZeroMakesNoCallAtAll)
{
    for (float value : {-5.0f, 0.0f})
    {
        SetAllFlashes(value);
        EXPECT_TRUE(Draw().empty()) << value;
        EXPECT_TRUE(m_vWallCalls.empty()) << "no state changed, not even the cull mode, at " << value;
    }
    // With the football camera a sort would have moved face 5 to the front, so finding the
    // starting order intact shows that sorting was skipped.
    int unchanged[4] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_WallOrder[i], unchanged[i]) << "nothing sorted";
}

TEST_P(WallsTest, OrderGoesBackToFrontAndKeepsEqualKeysAsTheyWere)
{
    struct Case
    {
        // Keys rise from far to near. An offset of x = 100 gives face 2 the key -100, faces 4 and
        // 5 the key 0 and face 3 the key 100, hence 2, 4, 5, 3.
        Vec3 m_vOffset;
        int m_iStart[4];
        int m_iSorted[4];
    } cases[] = {
        // Keys -128.678 (5), 0 (2, 3), 128.678 (4).
        {FOOTBALL_OFFSET, {2, 3, 4, 5}, {5, 2, 3, 4}},
        {FOOTBALL_OFFSET, {3, 2, 5, 4}, {5, 3, 2, 4}},
        // From the other end of the pitch the near wall is face 5.
        {{0.0f, 96.8f, 128.678f}, {5, 2, 3, 4}, {4, 2, 3, 5}},
        // From the x-max side, looking towards x-min: face 2 first.
        {{100.0f, 50.0f, 0.0f}, {2, 3, 4, 5}, {2, 4, 5, 3}},
    };
    for (const Case& c : cases)
    {
        // Faces with equal keys keep their starting order, so each case must set its own start
        // rather than inherit the last result.
        for (int i = 0; i < 4; ++i)
            g_WallOrder[i] = c.m_iStart[i];
        m_Harness.Game().m_pMatch->m_Camera.m_vOffset = c.m_vOffset;
        // One flash above zero is needed, or DrawWalls returns before it sorts.
        Pitch().m_fWallFlash[5] = 1.0f;
        Draw();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g_WallOrder[i], c.m_iSorted[i]) << "entry " << i << " from " << c.m_iStart[0] << c.m_iStart[1]
                                                      << c.m_iStart[2] << c.m_iStart[3];
    }
}

// The order is kept in the global: a second call with the same camera changes nothing.
TEST_P(WallsTest, OrderCarriesOverFromOneCallToTheNext)
{
    Pitch().m_fWallFlash[3] = 1.0f;
    Draw();
    int first[4] = {g_WallOrder[0], g_WallOrder[1], g_WallOrder[2], g_WallOrder[3]};
    Draw();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_WallOrder[i], first[i]);
    // Guards against a sort that never ran: the order from SetUp starts with face 2 and would also
    // have stayed unchanged.
    EXPECT_EQ(g_WallOrder[0], 5);
}

TEST_P(WallsTest, FarWallFlashDrawsTheOpeningsThenAYellowWallOffThePitch)
{
    Pitch().m_fWallFlash[5] = 1.0f;
    std::vector<WallDraw> draws = Draw();
    ASSERT_EQ(draws.size(), 3u);
    Matrix4 identity = MatrixIdentity();
    // The openings draw no colour and exist to count up the stencil, whether the depth test passes
    // or fails. They are scaled from the origin, not by the pitch's world matrix.
    for (int i = 0; i < 2; ++i)
    {
        const WallDraw& opening = draws[i];
        EXPECT_EQ(opening.m_iQuad, 2 + i);
        ExpectColour(opening, 0, 0, 0, 0);
        ExpectScaling(opening, identity, 135.0f, 13.5f, 30.0f);
        EXPECT_TRUE(opening.m_bStencil);
        EXPECT_EQ(opening.m_uStencilFunc, static_cast<uint32_t>(GFX_CMP_ALWAYS));
        EXPECT_EQ(opening.m_uStencilPass, static_cast<uint32_t>(GFX_STENCILOP_INCR));
        EXPECT_EQ(opening.m_uStencilZFail, static_cast<uint32_t>(GFX_STENCILOP_INCR));
        EXPECT_EQ(opening.m_uStencilFail, static_cast<uint32_t>(GFX_STENCILOP_KEEP));
        EXPECT_EQ(opening.m_uCull, static_cast<uint32_t>(GFX_CULL_NONE));
    }
    const WallDraw& wall = draws[2];
    EXPECT_EQ(wall.m_iQuad, 5);
    ExpectColour(wall, 0.3f, 0.3f, 0.0f, 0.0f);
    ExpectScaling(wall, Pitch().m_mWorld, 130.5f, 75.0f, 90.0f);
    EXPECT_TRUE(wall.m_bStencil);
    // GREATER passes where the reference exceeds the stored value. With reference 1 a pixel still
    // at 0 takes the glow, while one an opening has raised to 1 gives 1 > 1 and stays clear.
    EXPECT_EQ(wall.m_uStencilFunc, static_cast<uint32_t>(GFX_CMP_GREATER));
    EXPECT_EQ(wall.m_uStencilRef, 1u);
    EXPECT_EQ(wall.m_uStencilPass, static_cast<uint32_t>(GFX_STENCILOP_KEEP));
    EXPECT_EQ(wall.m_uStencilZFail, static_cast<uint32_t>(GFX_STENCILOP_INCR));
    EXPECT_EQ(wall.m_uStencilFail, static_cast<uint32_t>(GFX_STENCILOP_KEEP));
    EXPECT_EQ(wall.m_uCull, static_cast<uint32_t>(GFX_CULL_NONE));

    // The pass must leave the stencil off and culling back at CCW for whatever is drawn next.
    uint32_t value = 0;
    ASSERT_TRUE(LastRenderState(GFX_RS_STENCILENABLE, &value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(LastRenderState(GFX_RS_CULLMODE, &value));
    EXPECT_EQ(value, static_cast<uint32_t>(GFX_CULL_CCW));
}

TEST_P(WallsTest, EachWallHasItsScalingAndTheNearWallAndThoseAfterItReferenceTwo)
{
    struct Case
    {
        Vec3 m_vOffset;
        int m_iFace;
        // The third value tells the near wall from the far one: face 4 reaches 90.1 and face 5
        // stops at 90.0.
        float m_fScale[3];
        // Reference 2 also accepts pixels marked once, which reference 1 refuses. From the
        // football side face 4 is sorted last, so the other walls still have 1; from the other end
        // it comes first and they have 2.
        uint32_t m_uRef;
    } cases[] = {
        {FOOTBALL_OFFSET, 2, {135.0f, 75.0f, 85.5f}, 1},
        {FOOTBALL_OFFSET, 3, {135.0f, 75.0f, 85.5f}, 1},
        {FOOTBALL_OFFSET, 4, {130.5f, 75.0f, 90.1f}, 2},
        {FOOTBALL_OFFSET, 5, {130.5f, 75.0f, 90.0f}, 1},
        // Seen from the other end face 4 is drawn first; every wall after it covers the
        // pitch too.
        {{0.0f, 96.8f, 128.678f}, 2, {135.0f, 75.0f, 85.5f}, 2},
        {{0.0f, 96.8f, 128.678f}, 5, {130.5f, 75.0f, 90.0f}, 2},
    };
    for (const Case& c : cases)
    {
        m_Harness.Game().m_pMatch->m_Camera.m_vOffset = c.m_vOffset;
        // Clears the flash of the previous case, which would otherwise add its wall to this one.
        SetAllFlashes(-5.0f);
        Pitch().m_fWallFlash[4] = 0.0f;  // drawn, invisible: it still switches the reference
        // Must follow the line for face 4, because in the case that tests face 4 itself it
        // replaces the 0 with 1.
        Pitch().m_fWallFlash[c.m_iFace] = 1.0f;
        std::vector<WallDraw> draws = Draw();
        const WallDraw* wall = nullptr;
        for (const WallDraw& d : draws)
        {
            // The openings use quads 2 and 3 as well, so the quad number alone could pick one of
            // them; the GREATER test singles out the tall wall.
            if (d.m_iQuad == c.m_iFace && d.m_uStencilFunc == static_cast<uint32_t>(GFX_CMP_GREATER))
                wall = &d;
        }
        ASSERT_NE(wall, nullptr) << "face " << c.m_iFace;
        ExpectScaling(*wall, Pitch().m_mWorld, c.m_fScale[0], c.m_fScale[1], c.m_fScale[2]);
        EXPECT_EQ(wall->m_uStencilRef, c.m_uRef) << "face " << c.m_iFace;
    }
}

// A value of exactly 0 is still drawn, with a zero colour, while another is above 0.
TEST_P(WallsTest, WallsAtZeroAreDrawnInvisibleAndBelowZeroNotAtAll)
{
    Pitch().m_fWallFlash[5] = 0.5f;
    Pitch().m_fWallFlash[2] = 0.0f;
    std::vector<WallDraw> draws = Draw();
    ASSERT_EQ(draws.size(), 4u);  // two openings, face 2, face 5 (order 5, 2, 3, 4)
    EXPECT_EQ(draws[2].m_iQuad, 5);
    // The colour scales with the flash: 0.5 x 0.3 = 0.15 in red and green.
    ExpectColour(draws[2], 0.15f, 0.15f, 0.0f, 0.0f);
    EXPECT_EQ(draws[3].m_iQuad, 2);
    ExpectColour(draws[3], 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_P(WallsTest, MouthPanelGlowsInTheOwnersColourBeforeTheOpenings)
{
    OmbrixOut& game = m_Harness.Game();
    game.m_Physics.m_pSpheres[0].m_Colour.Set(0.3f, 1.0f, 0.3f, 1.0f);
    game.m_Physics.m_pSpheres[1].m_Colour.Set(1.0f, 0.2f, 0.2f, 1.0f);
    // The owner's index selects the sphere whose colour the panel takes, so the expected colours
    // below rest on these two owners.
    ASSERT_EQ(Pitch().m_iFaceOwner[2], 0);
    ASSERT_EQ(Pitch().m_iFaceOwner[3], 1);
    Pitch().m_fMouthFlash[2] = 1.0f;
    Pitch().m_fMouthFlash[3] = 0.5f;
    Pitch().m_fMouthFlash[5] = 1.0f;  // no owner: no panel
    std::vector<WallDraw> draws = Draw();
    ASSERT_EQ(draws.size(), 4u);  // panels 2 and 3, the two openings; no tall wall
    EXPECT_EQ(draws[0].m_iQuad, 2);
    // All four components of the owner's colour are multiplied by 0.3 x flash: here 0.3 x 0.3 =
    // 0.09 and 1 x 0.3 = 0.3, alpha included. Panel 3 at half flash uses 0.15, so 0.2 becomes
    // 0.03.
    ExpectColour(draws[0], 0.09f, 0.3f, 0.09f, 0.3f);
    ExpectScaling(draws[0], Pitch().m_mWorld, 135.1f, 11.0f, 25.0f);
    EXPECT_FALSE(draws[0].m_bStencil);
    EXPECT_EQ(draws[0].m_uCull, static_cast<uint32_t>(GFX_CULL_NONE));
    EXPECT_EQ(draws[1].m_iQuad, 3);
    ExpectColour(draws[1], 0.15f, 0.03f, 0.03f, 0.15f);
    // Quads 2 and 3 appear a second time; the ALWAYS comparison marks these as the openings, drawn
    // although no tall wall follows.
    EXPECT_EQ(draws[2].m_iQuad, 2);
    EXPECT_EQ(draws[2].m_uStencilFunc, static_cast<uint32_t>(GFX_CMP_ALWAYS));
    EXPECT_EQ(draws[3].m_iQuad, 3);
}

// The side walls have no owner in football; were one given, its panel spans the wall's
// length instead of its width.
TEST_P(WallsTest, SideWallPanelSpansTheLengthOfThePitch)
{
    Pitch().m_iFaceOwner[4] = 1;
    Pitch().m_fMouthFlash[4] = 1.0f;
    std::vector<WallDraw> draws = Draw();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].m_iQuad, 4);
    // Compared with the panel of face 2, the 25 moves from z to x, and z takes the near wall's
    // 90.1.
    ExpectScaling(draws[0], Pitch().m_mWorld, 25.0f, 11.0f, 90.1f);
}

// Runs each case at shader levels 0 and 2; the names end in Fixed or Shader accordingly.
INSTANTIATE_TEST_SUITE_P(Paths, WallsTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Fixed") : std::string("Shader");
                         });
