// The scene passes on the recording device: the draws of one frame in order with the
// state each one sees, on the fixed-function path and on the shader path; the shadow
// quads and the trail discs.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "SceneRig.h"
#include "match/MatchGlobals.h"
#include "platform/gfx/RecordingDevice.h"

namespace
{

// A kick age of 0 gives a trail its full strength. The trail cases below show the age running
// negative: -0.55 halves the alpha and -0.75 draws no disc.
constexpr float BALL_KICKED = 0.0f;

// The order is also an index: ExpectProgram looks up its vertex and pixel shader arrays with these
// values, so a new program needs its entry at the same position in both.
enum Program
{
    PROGRAM_TEXTURED,
    PROGRAM_LIT,
    PROGRAM_GROUND,
    PROGRAM_COLOR,
};

// What every draw of one pass sees.
struct PassExpectation
{
    std::string m_sName;
    int m_iCount;
    GfxPrimitiveType m_Type;
    bool m_bIndexed;
    // Counted in draws of the whole pass, so a list that is given must hold at least m_iCount
    // entries; the lookup uses at() and throws when it is shorter.
    std::vector<uint32_t> m_vStarts;  // start vertex or index per draw; empty: all 0
    uint32_t m_uPrimitives;
    bool m_bBlend;
    uint32_t m_uDestBlend;  // source is always source alpha while blending
    bool m_bZTest;
    bool m_bZWrite;
    uint32_t m_uStencilFunc;  // 0: stencil off
    // Compared only while m_uStencilFunc is not 0, so the passes without stencil carry a filler
    // here.
    uint32_t m_uStencilPass;
    uint32_t m_uCull;
    // Null means that stage 0 must have no texture bound, as for the untextured sides and trails.
    GfxTexture* m_pTexture;
    uint32_t m_uStage1Op;
    uint32_t m_uStage0Transform;
    Program m_Program;
    GfxVertexBuffer* m_pStream;
};

// The parameter is the shader level the game is expected to choose: 0 for the fixed-function path,
// above 0 for the shader path. Each test in the suite therefore runs once per path on a freshly
// started game.
class SceneDrawTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        GfxCaps caps = RecordingDevice::DefaultCaps();
        // The level cannot be set directly. The device reports shader version 1.1 for both stages,
        // and the assertion after Start confirms that the game really fell back to level 0.
        if (GetParam() == 0)
        {
            caps.m_uVertexShaderVersion = GfxShaderVersion(1, 1);
            caps.m_uPixelShaderVersion = GfxShaderVersion(1, 1);
        }
        m_pDevice = RecordingDevice::Create(RecordingDevice::DefaultParameters(), caps);
        ASSERT_TRUE(m_Rig.Start(m_pDevice, 640, 480));
        ASSERT_EQ(m_Rig.Game().m_iShaderLevel, GetParam());
        m_Rig.Run(5);
    }

    // The rig stops first because the game still holds resources of the device; the test's own
    // reference to the device goes last.
    void TearDown() override
    {
        m_Rig.Stop();
        m_pDevice->Release();
    }

    OmbrixOut& Game() { return m_Rig.Game(); }
    bool Shader() const { return GetParam() > 0; }
    // Looks the index up in the running match on each call, so it may be used only once SetUp has
    // started the game.
    SphereBody& Ball() { return m_Rig.Sphere(m_Rig.Game().m_pMatch->m_iActiveBall); }

    // Builds the table from the live game: buffers, textures and the box list are read at the time
    // of the call, so it must run after SetUp. The trail row holds only for a frame in which the
    // ball alone has just been kicked.
    std::vector<PassExpectation> FramePasses()
    {
        OmbrixOut& g = Game();
        // The fixed-function path adds the players' highlight in texture stage 1. With shaders
        // that stage stays disabled, so only the players' row depends on this value.
        const uint32_t specular = Shader() ? GFX_TOP_DISABLE : GFX_TOP_ADD;
        const uint32_t postTransform = Shader() ? GFX_TTFF_DISABLE : GFX_TTFF_COUNT2;
        std::vector<uint32_t> boxStarts;
        // A two-triangle strip takes four vertices, hence the steps of four. Each box contributes
        // its four sides and, if m_bDrawTop is set, the quad at 32 after them, so a box with a top
        // gives 36, 40, 44, 48, 32. Over all boxes this has to come to the 62 draws of the row
        // below.
        for (int b = 0; b < g.m_Physics.m_iBoxCount; ++b)
        {
            boxStarts.insert(boxStarts.end(), {36u, 40u, 44u, 48u});
            if (g.m_Physics.m_Boxes[b].m_bDrawTop)
                boxStarts.push_back(32u);
        }
        const uint32_t off = 0, keep = GFX_STENCILOP_KEEP, dis = GFX_TOP_DISABLE, none = GFX_TTFF_DISABLE;
        const uint32_t ccw = GFX_CULL_CCW, inv = GFX_BLEND_INVSRCALPHA;
        GfxTexture* white = m_Rig.Texture("White");
        // The rows stand in drawing order, since the test walks the recorded draws with one
        // running index. The stencil ties two of them together: the pitch increments it wherever
        // it is drawn, and the shadows later pass only where reference 0 is less than the stored
        // value, which keeps them on the pitch.
        return {
            {"backdrop", 2, GFX_PT_TRIANGLESTRIP, false, {20, 0}, 2, false, inv, false, false, off, keep, ccw,
             m_Rig.Texture("Back"), dis, none, PROGRAM_TEXTURED, g.m_pWallVB},
            {"players", 2, GFX_PT_TRIANGLESTRIP, true, {}, 682, false, inv, true, true, off, keep, ccw,
             m_Rig.Texture("Sphere"), specular, none, PROGRAM_LIT, g.m_pSphereVB[0]},
            {"ball", 1, GFX_PT_TRIANGLESTRIP, true, {}, 682, false, inv, true, true, off, keep, ccw,
             m_Rig.Texture("Sphere2"), dis, none, PROGRAM_LIT, g.m_pSphereVB[1]},
            {"posts", 4, GFX_PT_TRIANGLESTRIP, false, {}, 400, false, inv, true, true, off, keep, ccw,
             m_Rig.Texture("Pole"), dis, postTransform, PROGRAM_LIT, g.m_pCylinderVB[0]},
            {"pitch", 1, GFX_PT_TRIANGLESTRIP, false, {}, 2, false, inv, true, true, GFX_CMP_ALWAYS,
             GFX_STENCILOP_INCR, ccw, m_Rig.Texture("BoardSurface"), dis, none, PROGRAM_GROUND, g.m_pWallVB},
            {"boxes", 62, GFX_PT_TRIANGLESTRIP, false, boxStarts, 2, true, inv, true, true, off, keep, GFX_CULL_NONE,
             white, dis, none, PROGRAM_GROUND, g.m_pWallVB},
            {"sides", 4, GFX_PT_TRIANGLESTRIP, false, {8, 12, 16, 20}, 2, false, inv, true, true, off, keep, ccw,
             nullptr, dis, none, PROGRAM_COLOR, g.m_pWallVB},
            {"shadows", 1, GFX_PT_TRIANGLELIST, true, {}, 6, true, inv, true, false, GFX_CMP_LESS, keep, ccw,
             m_Rig.Texture("CircleShadow"), dis, none, PROGRAM_TEXTURED, g.m_pShadowVB},
            {"trails", 59, GFX_PT_TRIANGLEFAN, false, {}, 30, true, GFX_BLEND_ONE, true, false, off, keep, ccw,
             nullptr, dis, none, PROGRAM_COLOR, g.m_pDiscVB[1]},
        };
    }

    // On the fixed path the vertex format must be in use with no vertex shader set, and the
    // program argument plays no part. On the shader path both shaders and the vertex declaration
    // must match the program.
    void ExpectProgram(const GfxDeviceState& s, Program program, const std::string& where)
    {
        OmbrixOut& g = Game();
        if (!Shader())
        {
            EXPECT_TRUE(s.m_bUsesFVF) << where;
            EXPECT_EQ(s.m_uFVF, MESH_VERTEX_FVF) << where;
            EXPECT_EQ(s.m_pVertexShader, nullptr) << where;
            return;
        }
        GfxVertexShader* vs[] = {g.m_pTexturedVS, g.m_pLitVS, g.m_pGroundVS, g.m_pColorVS};
        GfxPixelShader* ps[] = {g.m_pTexturedPS, g.m_pLitPS20, g.m_pGroundPS, g.m_pColorPS};
        EXPECT_EQ(s.m_pVertexShader, vs[program]) << where;
        EXPECT_EQ(s.m_pPixelShader, ps[program]) << where;
        EXPECT_FALSE(s.m_bUsesFVF) << where;
        // The colour program reads positions only and has its own declaration, although the stream
        // still carries whole MeshVertex records; that is why the stride check in the caller is
        // the same for every pass.
        EXPECT_EQ(s.m_pDeclaration, program == PROGRAM_COLOR ? g.m_pPositionDecl : g.m_pMeshDecl) << where;
    }

    RecordingDevice* m_pDevice = nullptr;
    SceneRig m_Rig;
};

TEST_P(SceneDrawTest, OneFrameDrawsEveryPassInOrderWithItsState)
{
    // Without a recent kick the frame would have no trail discs, and the 59 draws expected last in
    // the table would be missing.
    Ball().m_fKickAge = BALL_KICKED;
    // The walls of the previous frame leave other stencil operations behind.
    m_pDevice->SetRenderState(GFX_RS_STENCILFAIL, GFX_STENCILOP_REPLACE);
    m_pDevice->SetRenderState(GFX_RS_STENCILZFAIL, GFX_STENCILOP_REPLACE);
    m_pDevice->ClearRecords();
    m_Rig.DrawFrame();

    const std::vector<GfxDrawRecord>& draws = m_pDevice->Draws();
    // Runs on across the passes. One draw too many or too few in a pass shifts all later
    // comparisons, so the first failure reported is the one to look at.
    size_t next = 0;
    for (const PassExpectation& pass : FramePasses())
    {
        for (int i = 0; i < pass.m_iCount; ++i, ++next)
        {
            std::string where = pass.m_sName + " draw " + std::to_string(i);
            // Has to be fatal: the next line would otherwise read past the end of the recorded
            // draws.
            ASSERT_LT(next, draws.size()) << where;
            const GfxDrawCall& call = draws[next].m_Call;
            const GfxDeviceState& s = draws[next].m_State;
            EXPECT_EQ(call.m_Type, pass.m_Type) << where;
            EXPECT_EQ(call.m_bIndexed, pass.m_bIndexed) << where;
            uint32_t start = pass.m_vStarts.empty() ? 0u : pass.m_vStarts.at(static_cast<size_t>(i));
            // An indexed draw is placed by its start index, any other by its start vertex, so the
            // expected start is compared with the field that applies.
            EXPECT_EQ(pass.m_bIndexed ? call.m_uStartIndex : call.m_uStartVertex, start) << where;
            EXPECT_EQ(call.m_uPrimitiveCount, pass.m_uPrimitives) << where;
            EXPECT_EQ(s.m_uRenderState[GFX_RS_ALPHABLENDENABLE] != 0, pass.m_bBlend) << where;
            if (pass.m_bBlend)
            {
                EXPECT_EQ(s.m_uRenderState[GFX_RS_SRCBLEND], GFX_BLEND_SRCALPHA) << where;
                EXPECT_EQ(s.m_uRenderState[GFX_RS_DESTBLEND], pass.m_uDestBlend) << where;
            }
            EXPECT_EQ(s.m_uRenderState[GFX_RS_ZENABLE] != 0, pass.m_bZTest) << where;
            EXPECT_EQ(s.m_uRenderState[GFX_RS_ZWRITEENABLE] != 0, pass.m_bZWrite) << where;
            EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILENABLE] != 0, pass.m_uStencilFunc != 0) << where;
            if (pass.m_uStencilFunc != 0)
            {
                EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILFUNC], pass.m_uStencilFunc) << where;
                EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILPASS], pass.m_uStencilPass) << where;
                // Both operations were set to REPLACE before the frame, so KEEP here shows that
                // the pass sets them itself instead of relying on what it finds.
                EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILFAIL], GFX_STENCILOP_KEEP) << where;
                EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILZFAIL], GFX_STENCILOP_KEEP) << where;
                if (pass.m_uStencilFunc == GFX_CMP_LESS)
                {
                    EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILREF], 0u) << where;
                }
            }
            EXPECT_EQ(s.m_uRenderState[GFX_RS_CULLMODE], pass.m_uCull) << where;
            EXPECT_EQ(s.m_pTextures[0], pass.m_pTexture) << where;
            EXPECT_EQ(s.m_uStageState[1][GFX_TSS_COLOROP], pass.m_uStage1Op) << where;
            EXPECT_EQ(s.m_uStageState[0][GFX_TSS_TEXTURETRANSFORMFLAGS], pass.m_uStage0Transform) << where;
            EXPECT_EQ(s.m_pStream, pass.m_pStream) << where;
            EXPECT_EQ(s.m_uStreamStride, sizeof(MeshVertex)) << where;
            ExpectProgram(s, pass.m_Program, where);
        }
    }
    // The heads-up display closes the frame: all glyphs in one list over the text buffer.
    ASSERT_LT(next, draws.size()) << "heads-up display";
    // Stepping past this draw lets the count check at the end of the block demand that the display
    // is the very last draw of the frame.
    const GfxDrawRecord& hud = draws[next++];
    EXPECT_EQ(hud.m_Call.m_Type, GFX_PT_TRIANGLELIST);
    EXPECT_TRUE(hud.m_Call.m_bIndexed);
    EXPECT_EQ(hud.m_State.m_pStream, Game().m_pTextVB);
    EXPECT_EQ(hud.m_State.m_uStreamStride, sizeof(ScreenVertex));
    EXPECT_EQ(hud.m_State.m_pIndices, Game().m_pShadowIB);
    EXPECT_EQ(hud.m_State.m_pTextures[0], m_Rig.Texture("ShadowText"));
    // Holds on both paths: the display is drawn from screen-space vertices through the vertex
    // format even when the scene itself used shaders.
    EXPECT_TRUE(hud.m_State.m_bUsesFVF);
    EXPECT_EQ(hud.m_State.m_uFVF, SCREEN_VERTEX_FVF);
    EXPECT_EQ(hud.m_State.m_pPixelShader, nullptr);
    EXPECT_TRUE(hud.m_State.m_uRenderState[GFX_RS_ALPHABLENDENABLE] != 0);
    EXPECT_EQ(hud.m_State.m_uRenderState[GFX_RS_DESTBLEND], GFX_BLEND_INVSRCALPHA);
    EXPECT_EQ(next, draws.size()) << "draws beyond the expected passes";

    // The shadow quads of the three spheres in one list.
    for (const GfxDrawRecord& d : draws)
        if (d.m_Call.m_Type == GFX_PT_TRIANGLELIST && d.m_State.m_pStream == Game().m_pShadowVB)
        {
            // Three spheres, the two players and the ball, with four corners each: 12 vertices,
            // which matches the 6 triangles in the table.
            EXPECT_EQ(d.m_Call.m_uVertexCount, 12u);
            EXPECT_EQ(d.m_State.m_pIndices, Game().m_pShadowIB);
        }
}

// Pins down what one frame hands to the next. The display leaves blending on, so the first draw of
// the following frame sees it off only if the frame start resets it.
TEST_P(SceneDrawTest, FrameEndsWithBlendingOnAndTheNextStartsWithItOff)
{
    m_Rig.DrawFrame();
    const GfxDeviceState& s = m_pDevice->State();
    EXPECT_NE(s.m_uRenderState[GFX_RS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_SRCBLEND], GFX_BLEND_SRCALPHA);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_DESTBLEND], GFX_BLEND_INVSRCALPHA);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_ZENABLE], 0u);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILENABLE], 0u);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_LIGHTING], 0u);
    EXPECT_EQ(s.m_pTextures[0], nullptr);
    EXPECT_EQ(s.m_pTextures[1], nullptr);
    // The heads-up display draws its glyph quads with the shadow index buffer.
    EXPECT_EQ(s.m_pIndices, Game().m_pShadowIB);
    EXPECT_EQ(s.m_uFVF, SCREEN_VERTEX_FVF);
    EXPECT_TRUE(s.m_bUsesFVF);
    EXPECT_EQ(s.m_pPixelShader, nullptr);
    if (Shader())
    {
        // The device keeps the last vertex shader on record after the switch to a vertex format.
        // m_bUsesFVF is therefore the field that tells which of the two is in force.
        EXPECT_EQ(s.m_pVertexShader, Game().m_pColorVS);
    }
    // The ball pass comes after the players and streams m_pSphereVB[1], so mesh 1 is the one left
    // selected.
    EXPECT_EQ(Game().m_iSphereMesh, 1);

    m_pDevice->ClearRecords();
    m_Rig.DrawFrame();
    ASSERT_FALSE(m_pDevice->Draws().empty());
    const GfxDeviceState& first = m_pDevice->Draws().front().m_State;
    EXPECT_EQ(first.m_uRenderState[GFX_RS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(first.m_uRenderState[GFX_RS_LIGHTING], 0u);
}

// The floor distance of 0.5 is the one the TooLow shadow case uses, at which no quad is made. With
// no quads, the display's glyphs must be the only triangle list of the frame.
TEST_P(SceneDrawTest, FrameOfSpheresWithoutShadowsStillBindsTheShadowPass)
{
    // Every sphere in the air beyond the shadow range: the pass binds and draws nothing.
    for (int j = 0; j < Game().m_Physics.m_iSphereCount; ++j)
        Game().m_Physics.m_pSpheres[j].m_fFaceDist[0][FACE_FLOOR] = 0.5f;
    m_pDevice->ClearRecords();
    m_Rig.DrawFrame();
    for (const GfxDrawRecord& d : m_pDevice->Draws())
    {
        if (d.m_State.m_pStream != Game().m_pTextVB)  // the display's glyph list aside
        {
            EXPECT_NE(d.m_Call.m_Type, GFX_PT_TRIANGLELIST);
        }
    }
    EXPECT_EQ(m_pDevice->State().m_pIndices, Game().m_pShadowIB);
}

TEST_P(SceneDrawTest, MissingShadowBufferLosesOnlyTheShadows)
{
    Ball().m_fKickAge = BALL_KICKED;
    // Takes the buffer away from a running game, so the frame has to skip the shadow pass and
    // still go on to the trails and the display that follow it.
    Game().ReleaseShadowBuffer();
    m_pDevice->ClearRecords();
    m_Rig.DrawFrame();
    int lists = 0, fans = 0;
    for (const GfxDrawRecord& d : m_pDevice->Draws())
    {
        lists += d.m_Call.m_Type == GFX_PT_TRIANGLELIST && d.m_State.m_pStream != Game().m_pTextVB;
        fans += d.m_Call.m_Type == GFX_PT_TRIANGLEFAN;
    }
    EXPECT_EQ(lists, 0);
    EXPECT_EQ(fans, 59);
    // The table adds up to 2 + 2 + 1 + 4 + 1 + 62 + 4 + 1 + 59 = 136 draws, and the display makes
    // 137. Exactly one, the shadow list, may be missing. A change to any count in FramePasses has
    // to be carried over here.
    EXPECT_EQ(m_pDevice->Draws().size(), 137u - 1u);  // the frame's draws, the display's included
}

TEST_P(SceneDrawTest, CornerPostsStopAtTheCylinderCount)
{
    Game().m_Physics.m_iCylinderCount = 2;
    m_pDevice->ClearRecords();
    m_Rig.DrawFrame();
    int posts = 0;
    // Strips of 400 triangles identify the posts: the spheres use 682 and the flat quads 2.
    for (const GfxDrawRecord& d : m_pDevice->Draws())
        posts += d.m_Call.m_Type == GFX_PT_TRIANGLESTRIP && d.m_Call.m_uPrimitiveCount == 400;
    EXPECT_EQ(posts, 2);
}

TEST_P(SceneDrawTest, PlayerTrailsKeepToTheFourPlayerSlots)
{
    // More players than player slots: the fifth would land in the ball's slot and the
    // sixth beyond the five trails.
    m_Rig.Settings().m_iPlayerCount = 6;
    for (int j = 0; j < Game().m_Physics.m_iSphereCount; ++j)
        m_Rig.Sphere(j).m_fKickAge = BALL_KICKED;
    m_pDevice->ClearRecords();
    m_Rig.DrawFrame();
    // Put back right after the frame, so that the rig is stopped with its usual player count.
    m_Rig.Settings().m_iPlayerCount = 2;
    int discs = 0;
    for (const GfxDrawRecord& d : m_pDevice->Draws())
        discs += d.m_Call.m_Type == GFX_PT_TRIANGLEFAN;
    // Four player slots and the ball's slot with 59 discs each, 295 in all. A fifth player drawn
    // as well would add another 59.
    EXPECT_EQ(discs, 5 * 59);
}

// The values are the shader levels SetUp expects, not mere flags: 2 is what the default
// capabilities of the recording device lead to.
INSTANTIATE_TEST_SUITE_P(Paths, SceneDrawTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Fixed") : std::string("Shader");
                         });

// Creates the device objects but starts no match. DrawScene must then return before its first
// device call, which the empty call list shows once the calls made during creation are cleared.
TEST(SceneDrawNoMatchTest, DrawsNothingAndChangesNoState)
{
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    {
        GameLaunchRecord launch;
        launch.m_iScreenWidth = 640;
        launch.m_iScreenHeight = 480;
        launch.m_pRenderDevice = device;
        // The inner block ends the game's lifetime before the device is released below it.
        OmbrixOut game;
        ASSERT_EQ(game.InitDeviceObjects(&launch), S_OK);
        device->ClearRecords();
        game.DrawScene();
        EXPECT_TRUE(device->Calls().empty());
        game.Shutdown();
    }
    device->Release();
}

// Goal nets, which football builds only behind a switch nothing sets in the game.
TEST(SceneDrawNetsTest, NetsDrawSeeThroughAndGiveTheWallQuadsBack)
{
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    // Must be set before the rig starts, because the nets are built as part of the match. The flag
    // is global and is cleared at the end so that later tests get a pitch without nets.
    g_bGoalNets = true;
    {
        SceneRig rig;
        ASSERT_TRUE(rig.Start(device, 640, 480));
        rig.Run(2);
        OmbrixOut& game = rig.Game();
        ASSERT_EQ(game.m_Physics.m_iArcWallCount, 2);
        device->ClearRecords();
        rig.DrawFrame();
        int tubes = 0, quads = 0, halfDiscs = 0;
        for (const GfxDrawRecord& d : device->Draws())
        {
            const GfxDeviceState& s = d.m_State;
            // The net tubes share m_pCylinderVB[0] and the 400 triangles with the corner posts.
            // The posts use the lit program, so the ground shader tells the two apart.
            const bool ground = s.m_pVertexShader == game.m_pGroundVS;
            const bool tube = ground && s.m_pStream == game.m_pCylinderVB[0] && d.m_Call.m_uPrimitiveCount == 400;
            const bool halfDisc = ground && s.m_pStream == game.m_pDiscVB[0] && d.m_Call.m_uPrimitiveCount == 100;
            // Box sides also start at vertex 36 of the wall buffer with the ground shader, but
            // they write depth. Depth writing being off is what marks the net's quad.
            const bool quad = ground && s.m_pStream == game.m_pWallVB && d.m_Call.m_uStartVertex == 36 &&
                              s.m_uRenderState[GFX_RS_ZWRITEENABLE] == 0;
            tubes += tube;
            halfDiscs += halfDisc;
            quads += quad;
            if (tube || halfDisc || quad)
            {
                EXPECT_EQ(s.m_uRenderState[GFX_RS_CULLMODE], static_cast<uint32_t>(GFX_CULL_NONE));
                EXPECT_EQ(s.m_uRenderState[GFX_RS_ZWRITEENABLE], 0u);
                EXPECT_NEAR(s.m_fPSConstants[1][3], 0.3f, 1e-6f) << "the net's alpha";
            }
            // The platform sides after the nets still draw the wall quads.
            if (s.m_pVertexShader == game.m_pColorVS && d.m_Call.m_Type == GFX_PT_TRIANGLESTRIP)
            {
                EXPECT_EQ(s.m_pStream, game.m_pWallVB);
            }
        }
        // Each of the two arc walls gives one tube, one quad and one half disc.
        EXPECT_EQ(tubes, 2);
        EXPECT_EQ(quads, 2);
        EXPECT_EQ(halfDiscs, 2);
        rig.Stop();
    }
    g_bGoalNets = false;
    device->Release();
}

// ---- Shadow quads ----

struct ShadowCase
{
    const char* m_szName;
    int m_iShaderLevel;
    int m_iSphere;  // 0 a player (radius 3), 2 the first ball (radius 2)
    Vec3 m_vPos;
    // Set apart from m_vPos on purpose. The cases at height 75 still carry the distance 3 with
    // which the plain player case is drawn, so the distance range cannot be what rejects them.
    float m_fFloorDist;
    bool m_bInside;
    uint8_t m_bFrozen;
    float m_fAlpha;
    // Expected; m_fScale 0: no quad.
    float m_fScale;
    float m_fHalf;  // half the side of the projected square
    Vec4 m_vShadowRow3;
    // Zero cannot serve as the default because it is a case of its own, NoRadius. The test
    // overrides the radius for any value from 0 up.
    float m_fRadius = -1.0f;      // -1: the sphere's own
    bool m_bUprightFloor = false;  // the floor plane turned to face +x
};

// GoogleTest picks this up by overload, so a failing case is reported by name instead of as a dump
// of its bytes.
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.m_szName; }

class SceneShadowTest : public ::testing::TestWithParam<ShadowCase>
{
};

TEST_P(SceneShadowTest, QuadProjectedFromTheLight)
{
    const ShadowCase& c = GetParam();
    GfxCaps caps = RecordingDevice::DefaultCaps();
    // Pixel shader 1.4 alone is enough to bring the game down to level 0; the vertex shader
    // version stays at its default.
    if (c.m_iShaderLevel == 0)
        caps.m_uPixelShaderVersion = GfxShaderVersion(1, 4);
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters(), caps);
    {
        SceneRig rig;
        ASSERT_TRUE(rig.Start(device, 640, 480));
        rig.Run(3);
        OmbrixOut& game = rig.Game();
        ASSERT_EQ(game.m_iShaderLevel, c.m_iShaderLevel);
        // Freezing every sphere first keeps the others from casting. Only the sphere under test
        // takes its frozen flag from the case, so at most one quad can appear.
        for (int j = 0; j < game.m_Physics.m_iSphereCount; ++j)
            game.m_Physics.m_pSpheres[j].m_bFrozen = 1;
        SphereBody& s = rig.Sphere(c.m_iSphere);
        rig.PlaceSphere(c.m_iSphere, c.m_vPos);
        // These fields are written after PlaceSphere, so the values of the case stand whatever the
        // placement does to them.
        s.m_fFaceDist[0][FACE_FLOOR] = c.m_fFloorDist;
        s.m_bInsidePlatform[0] = c.m_bInside;
        s.m_bFrozen = c.m_bFrozen;
        s.m_fAlpha = c.m_fAlpha;
        if (c.m_fRadius >= 0.0f)
            s.m_fRadius = c.m_fRadius;
        if (c.m_bUprightFloor)
            game.m_Physics.m_Platforms[0].m_WorldPlanes[FACE_FLOOR] = {1.0f, 0.0f, 0.0f, 67.5f};

        device->ClearRecords();
        // DrawSphereShadows is called on its own here, outside the full frame, so the test sets up
        // the stream, the indices and the vertex format for it.
        device->SetStreamSource(0, game.m_pShadowVB, 0, sizeof(MeshVertex));
        device->SetIndices(game.m_pShadowIB);
        device->SetFVF(MESH_VERTEX_FVF);
        device->BeginScene();
        game.DrawSphereShadows();
        device->EndScene();

        if (c.m_fScale == 0.0f)
        {
            EXPECT_TRUE(device->Draws().empty());
        }
        else
        {
            ASSERT_EQ(device->Draws().size(), 1u);
            EXPECT_EQ(device->Draws()[0].m_Call.m_uVertexCount, 4u);
            EXPECT_EQ(device->Draws()[0].m_Call.m_uPrimitiveCount, 2u);
            EXPECT_FLOAT_EQ(s.m_fShadowScale, c.m_fScale);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(s.m_mShadow.m[3][k], (&c.m_vShadowRow3.x)[k], 1e-5f) << "row 3, column " << k;

            // The only quad drawn lies at the start of the buffer, so its corners are the first
            // four vertices.
            const MeshVertex* v = reinterpret_cast<const MeshVertex*>(device->BufferBytes(game.m_pShadowVB));
            ASSERT_NE(v, nullptr);
            // Corners (-X - Z), (-X + Z), (X - Z), (X + Z); the texture spans the square
            // a little beyond 0..1 because the lift comes before the texture transform.
            const float sx[4] = {-1, -1, 1, 1}, sz[4] = {-1, 1, -1, 1};
            // The corners are lifted to 0.03 under a light at height 75, which enlarges their
            // projection by 75 / 74.97, about 1.0004. Around the centre 0.5 this gives 0.5 -
            // 0.5002 = -0.0002 and 0.5 + 0.5002 = 1.0002.
            const float eu[4] = {-0.0002f, -0.0002f, 1.0002f, 1.0002f};
            const float ev[4] = {1.0002f, -0.0002f, 1.0002f, -0.0002f};
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_NEAR(v[k].x, c.m_vPos.x + sx[k] * c.m_fHalf, 1e-4f) << "corner " << k;
                EXPECT_NEAR(v[k].y, 0.03f, 1e-6f) << "corner " << k;
                EXPECT_NEAR(v[k].z, c.m_vPos.z + sz[k] * c.m_fHalf, 1e-4f) << "corner " << k;
                EXPECT_NEAR(v[k].ny, 1.0f, 1e-6f) << "corner " << k;
                EXPECT_NEAR(v[k].u, eu[k], 2e-5f) << "corner " << k;
                EXPECT_NEAR(v[k].v, ev[k], 2e-5f) << "corner " << k;
            }
        }
        rig.Stop();
    }
    device->Release();
}

// The third column is the light height over the shadow scale, 75 / 12 = 6.25, which is twice the
// half side of 3.125. The fixed-function row differs only in its first two columns.
const Vec4 PLAYER_ROW = {0.0f, 0.0f, 6.25f, 1.0f};
const Vec4 PLAYER_ROW_FIXED = {3.0f, 3.0f, 6.25f, 1.0f};

// The drawn cases follow a light at height 75 above the origin. The scale is (75 - y) / (2 *
// radius): 72 / 6 = 12 for the player and 73 / 4 = 18.25 for the ball. Half the side is radius *
// 75 / (75 - y): 225 / 72 = 3.125 and 150 / 73 = 2.0547945. At y = 75 both the scale and that
// divisor become zero.
INSTANTIATE_TEST_SUITE_P(
    Spheres, SceneShadowTest,
    ::testing::Values(
        ShadowCase{"PlayerShader", 2, 0, {0, 3, 0}, 3.0f, true, 0, 1.0f, 12.0f, 3.125f, PLAYER_ROW},
        ShadowCase{"PlayerFixed", 0, 0, {0, 3, 0}, 3.0f, true, 0, 1.0f, 12.0f, 3.125f, PLAYER_ROW_FIXED},
        ShadowCase{"Ball", 2, 2, {0, 2, 0}, 2.0f, true, 0, 1.0f, 18.25f, 2.0547945f, {0, 0, 75.0f / 18.25f, 1}},
        ShadowCase{"Frozen", 2, 0, {0, 3, 0}, 3.0f, true, 1, 1.0f, 0.0f, 0.0f, {}},
        ShadowCase{"Faded", 2, 0, {0, 3, 0}, 3.0f, true, 0, 0.98f, 0.0f, 0.0f, {}},
        ShadowCase{"TooLow", 2, 0, {0, 0.5f, 0}, 0.5f, true, 0, 1.0f, 0.0f, 0.0f, {}},
        ShadowCase{"TooHigh", 2, 0, {0, 70, 0}, 70.0f, true, 0, 1.0f, 0.0f, 0.0f, {}},
        ShadowCase{"OutsideThePitch", 2, 0, {0, 3, 0}, 3.0f, false, 0, 1.0f, 0.0f, 0.0f, {}},
        // Degenerate frames cast nothing instead of a quad of infinities.
        ShadowCase{"AtTheLight", 2, 0, {0, 75, 0}, 3.0f, true, 0, 1.0f, 0.0f, 0.0f, {}},
        ShadowCase{"LevelWithTheLightOnX", 2, 0, {-10, 75, 0}, 3.0f, true, 0, 1.0f, 0.0f, 0.0f, {}},
        ShadowCase{"LevelWithTheLightOnZ", 2, 0, {0, 75, -10}, 3.0f, true, 0, 1.0f, 0.0f, 0.0f, {}},
        ShadowCase{"NoRadius", 2, 0, {0, 3, 0}, 3.0f, true, 0, 1.0f, 0.0f, 0.0f, {}, 0.0f},
        ShadowCase{"UprightFloor", 2, 0, {0, 3, 0}, 3.0f, true, 0, 1.0f, 0.0f, 0.0f, {}, -1.0f, true}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.m_szName); });

// ---- Trails ----

struct TrailCase
{
    const char* m_szName;
    int m_iShaderLevel;
    int m_iSphere;  // -1: the active ball
    float m_fKickAge;
    int m_iDiscs;
    // Alpha of the first, second and last disc drawn, which together fix both the strength of the
    // trail and its slope.
    float m_fNewest, m_fFirstMid, m_fOldest;
    GfxColorValue m_Colour;
};

void PrintTo(const TrailCase& c, std::ostream* os) { *os << c.m_szName; }

class SceneTrailTest : public ::testing::TestWithParam<TrailCase>
{
};

TEST_P(SceneTrailTest, DiscsFadeAlongTheTrail)
{
    const TrailCase& c = GetParam();
    GfxCaps caps = RecordingDevice::DefaultCaps();
    // Here the vertex shader version alone is lowered, whereas the shadow test lowers the pixel
    // shader version, so each limit is tried separately.
    if (c.m_iShaderLevel == 0)
        caps.m_uVertexShaderVersion = GfxShaderVersion(1, 1);
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters(), caps);
    {
        SceneRig rig;
        ASSERT_TRUE(rig.Start(device, 640, 480));
        rig.Run(3);
        OmbrixOut& game = rig.Game();
        int sphere = c.m_iSphere < 0 ? game.m_pMatch->m_iActiveBall : c.m_iSphere;
        rig.Sphere(sphere).m_fKickAge = c.m_fKickAge;
        device->ClearRecords();
        rig.DrawFrame();

        // Points into the device's own records, so nothing may be drawn or cleared while the list
        // is in use.
        std::vector<const GfxDrawRecord*> discs;
        for (const GfxDrawRecord& d : device->Draws())
            if (d.m_Call.m_Type == GFX_PT_TRIANGLEFAN)
                discs.push_back(&d);
        ASSERT_EQ(static_cast<int>(discs.size()), c.m_iDiscs);
        if (c.m_iDiscs == 0)
        {
            // The checks below read the first two discs and cannot run on an empty list. Leaving
            // early skips the cleanup at the end, so it is repeated here.
            rig.Stop();
            device->Release();
            return;
        }
        // The same alpha reaches the device in two ways: in the fourth component of vertex shader
        // constant 4, or as the diffuse alpha of the material.
        auto alpha = [&](const GfxDrawRecord* d) {
            return c.m_iShaderLevel > 0 ? d->m_State.m_fVSConstants[4][3] : d->m_State.m_Material.m_Diffuse.a;
        };
        // The discs are drawn from newest to oldest, each losing a sixtieth of the full alpha. For
        // the ball at 0.07 the second has 0.07 * 59 / 60 = 0.068833 and the last, the 59th, 0.07 *
        // 2 / 60 = 0.0023333.
        EXPECT_NEAR(alpha(discs.front()), c.m_fNewest, 1e-6f);
        EXPECT_NEAR(alpha(discs[1]), c.m_fFirstMid, 1e-6f);
        EXPECT_NEAR(alpha(discs.back()), c.m_fOldest, 1e-6f);
        // The ball's trail has a fixed slot that does not depend on its sphere index; a player's
        // slot is the sphere index itself.
        const int slot = c.m_iSphere < 0 ? TRAIL_BALL_SLOT : c.m_iSphere;
        const Vec3& newest = game.m_Physics.m_vTrails[slot][0];
        const float radius = rig.Sphere(sphere).m_fRadius;
        for (const GfxDrawRecord* d : discs)
        {
            const GfxDeviceState& s = d->m_State;
            if (c.m_iShaderLevel > 0)
            {
                EXPECT_FLOAT_EQ(s.m_fVSConstants[4][0], c.m_Colour.r);
                EXPECT_FLOAT_EQ(s.m_fVSConstants[4][1], c.m_Colour.g);
                EXPECT_FLOAT_EQ(s.m_fVSConstants[4][2], c.m_Colour.b);
            }
            else
            {
                EXPECT_FLOAT_EQ(s.m_Material.m_Ambient.r, c.m_Colour.r);
                EXPECT_FLOAT_EQ(s.m_Material.m_Ambient.g, c.m_Colour.g);
                EXPECT_FLOAT_EQ(s.m_Material.m_Ambient.b, c.m_Colour.b);
                // On the fixed path the colour comes through the ambient part, and diffuse is
                // there for its alpha. Its red stays 0 even for the white trail.
                EXPECT_FLOAT_EQ(s.m_Material.m_Diffuse.r, 0.0f);
            }
        }
        if (c.m_iShaderLevel == 0)
        {
            // The newest disc faces the camera at the newest trail point with the body's radius.
            const Matrix4& w = discs.front()->m_State.m_mWorld;
            EXPECT_FLOAT_EQ(w.m[3][0], newest.x);
            EXPECT_FLOAT_EQ(w.m[3][1], newest.y);
            EXPECT_FLOAT_EQ(w.m[3][2], newest.z);
            // The upper 3x3 of the inverse view holds the camera's axes in world space. Scaled by
            // the radius, they turn the disc towards the camera at the size of the body.
            const Matrix4& iv = game.m_pCameraView->m_matInverseView;
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(w.m[r][k], iv.m[r][k] * radius, 1e-5f);
        }
        rig.Stop();
    }
    device->Release();
}

const GfxColorValue TRAIL_WHITE = {1, 1, 1, 1};
const GfxColorValue TRAIL_GREEN = {0, 1, 0, 1};

// A player's trail is half as strong as the ball's, 0.035 against 0.07 at age 0, and the ball
// comes down to the same 0.035 at age -0.55. The two cases without discs give zeros for the alphas
// because the test returns before it reads them.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SceneTrailTest,
    ::testing::Values(TrailCase{"BallKickedShader", 2, -1, 0.0f, 59, 0.07f, 0.068833f, 0.0023333f, TRAIL_WHITE},
                      TrailCase{"BallKickedFixed", 0, -1, 0.0f, 59, 0.07f, 0.068833f, 0.0023333f, TRAIL_WHITE},
                      TrailCase{"BallFading", 2, -1, -0.55f, 59, 0.035f, 0.0344167f, 0.0011667f, TRAIL_WHITE},
                      TrailCase{"BallGone", 2, -1, -0.75f, 0, 0, 0, 0, TRAIL_WHITE},
                      TrailCase{"PlayerKicked", 2, 0, 0.0f, 59, 0.035f, 0.0344167f, 0.0011667f, TRAIL_GREEN},
                      TrailCase{"NoKickYet", 2, -1, -10.0f, 0, 0, 0, 0, TRAIL_WHITE}),
    [](const ::testing::TestParamInfo<TrailCase>& info) { return std::string(info.param.m_szName); });

}  // namespace
