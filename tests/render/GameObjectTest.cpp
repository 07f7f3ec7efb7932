// The game object's life cycle on the recording device: shader level, device objects
// and their failures, the device hooks, the start of a match and the frame clock.
#include <gtest/gtest.h>

#include <cstring>

#include "RenderTestSupport.h"
#include "match/Dravik.h"
#include "platform/crt/Random.h"

namespace
{
using namespace rendertest;

// The device is reference counted, so the owning pointer gives up its reference with Release
// instead of deleting the object.
struct DeviceDeleter
{
    void operator()(RecordingDevice* device) const { device->Release(); }
};
using DevicePtr = std::unique_ptr<RecordingDevice, DeviceDeleter>;

// Adds up the three pools, so 0 means that nothing made on the device is still alive, whichever
// pool it came from.
uint32_t LiveObjects(const RecordingDevice& device)
{
    return device.LiveObjectCount(GFX_POOL_DEFAULT) + device.LiveObjectCount(GFX_POOL_MANAGED) +
           device.LiveObjectCount(GFX_POOL_SYSTEMMEM);
}

// The vertex and pixel shader versions a device reports, and the level the game must choose for
// them.
struct LevelCase
{
    uint32_t m_uVertex, m_uPixel;
    int m_iLevel;
};

class ShaderLevelTest : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(ShaderLevelTest, IsTheSmallerMajorVersionAndBelowTwoMeansFixedFunction)
{
    const LevelCase& c = GetParam();
    DevicePtr device(MakeRecordingDevice(c.m_uVertex, c.m_uPixel));
    // Declared after the device, so it is destroyed first and can still release its objects on a
    // living device. The other tests keep the same order.
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    EXPECT_EQ(harness.Game().m_iShaderLevel, c.m_iLevel);
    // Programs exist only on the shader path.
    EXPECT_EQ(harness.Game().m_pLitVS != nullptr, c.m_iLevel > 0);
    EXPECT_EQ(harness.Game().m_pMeshDecl != nullptr, c.m_iLevel > 0);
}

// Either side may be the smaller one: 3.0 with 1.4 has major version 1, which is below 2 and gives
// level 0, while 2.0 with 3.0 gives level 2.
INSTANTIATE_TEST_SUITE_P(Caps, ShaderLevelTest,
                         ::testing::Values(LevelCase{GfxShaderVersion(3, 0), GfxShaderVersion(1, 4), 0},
                                           LevelCase{GfxShaderVersion(2, 0), GfxShaderVersion(3, 0), 2},
                                           LevelCase{GfxShaderVersion(1, 1), GfxShaderVersion(2, 0), 0},
                                           LevelCase{GfxShaderVersion(3, 0), GfxShaderVersion(3, 0), 3}));
} // namespace

namespace
{
// Looks for a debug line that equals the text exactly; a line that merely contains it does not
// count.
bool BoardHolds(const char* text)
{
    for (int i = 0; i < DebugLines::LINE_COUNT; ++i)
        if (std::strcmp(g_DebugLines.Text(i), text) == 0)
            return true;
    return false;
}

// Reads the recorded bytes as mesh vertices without checking the layout, so pass only buffers that
// were filled with MeshVertex.
const MeshVertex* Vertices(const RecordingDevice& device, const GfxVertexBuffer* buffer)
{
    return reinterpret_cast<const MeshVertex*>(device.BufferBytes(buffer));
}

TEST(GameObjectInit, FailedProgramFallsBackToFixedFunctionAndShutdownLeavesNothing)
{
    DevicePtr device(MakeRecordingDevice());
    device->FailCall(GFX_CALL_CREATE_PIXEL_SHADER, E_FAIL, 2);  // PS_TEXTURED, after two made
    {
        // The inner scope ends the harness before the leak checks, which would otherwise count
        // objects still in use.
        RenderHarness harness;
        // A failed program is not fatal: Init still succeeds and the game goes on at level 0.
        ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
        OmbrixOut& game = harness.Game();
        EXPECT_EQ(game.m_iShaderLevel, 0);
        EXPECT_TRUE(BoardHolds("LoadShaders() failed!"));
        // One debug line and no assertion, unlike a failed buffer, which raises both and makes
        // Init fail.
        EXPECT_EQ(g_Hooks.m_vDebugLines, std::vector<std::string>{"Shader"});
        EXPECT_TRUE(g_Hooks.m_vAssertions.empty());
        // What was made before the failure stays for Shutdown; nothing after it is made.
        EXPECT_NE(game.m_pLitPS20, nullptr);
        // The vertex program of the textured pair was made just before the failing pixel program,
        // so it exists without its partner.
        EXPECT_NE(game.m_pTexturedVS, nullptr);
        EXPECT_EQ(game.m_pTexturedPS, nullptr);
        EXPECT_EQ(game.m_pColorVS, nullptr);
        EXPECT_EQ(game.m_pMeshDecl, nullptr);

        // The meshes are built for the fixed-function path: plain normals, u up to 3.
        const MeshVertex* floor = Vertices(*device, game.m_pWallVB);
        EXPECT_EQ(floor[0].nx, 0.0f);
        EXPECT_EQ(floor[0].ny, 1.0f);
        EXPECT_EQ(floor[0].nz, 0.0f);
        EXPECT_FLOAT_EQ(Vertices(*device, game.m_pCylinderVB[0])[0].u, 3.0f);

        // A match must start and draw a frame with the leftover programs still in place.
        harness.Start();
        harness.UpdateAt(0.0f);
        harness.Finish();
    }
    // Checked after the harness is gone: the programs made before the failure have been released
    // too, and the global device pointer has been cleared.
    EXPECT_EQ(LiveObjects(*device), 0u);
    EXPECT_EQ(g_pRenderDevice, nullptr);
}

struct BufferFailure
{
    GfxCallKind m_Kind;
    // Counts the calls of this kind that succeed first. Vertex and index buffers are counted
    // apart: skipping 4 vertex buffers passes back, wall, text and sphere 0, so sphere 1 fails,
    // whatever index buffers were made between them.
    uint32_t m_uSkip;
    const char* m_szLine;
};

class BufferFailureTest : public ::testing::TestWithParam<BufferFailure>
{
};

// Creation order: back, wall, text; sphere 0 VB and IB, sphere 1 VB and IB; discs 0
// and 1; tubes 0 to 4; the quad index buffer.
TEST_P(BufferFailureTest, ReturnsFailWithItsLineAndLeavesTheRestForShutdown)
{
    const BufferFailure& c = GetParam();
    DevicePtr device(MakeRecordingDevice());
    device->FailCall(c.m_Kind, E_OUTOFMEMORY, c.m_uSkip);
    {
        RenderHarness harness;
        // The device answers E_OUTOFMEMORY, but Init reports its own E_FAIL, so a caller cannot
        // tell the cause from the result.
        EXPECT_EQ(harness.Init(device.get(), 640, 480), E_FAIL);
        EXPECT_EQ(g_Hooks.m_vAssertions, std::vector<std::string>{"false"});
        EXPECT_EQ(g_Hooks.m_vDebugLines, std::vector<std::string>{c.m_szLine});
        EXPECT_EQ(harness.Game().m_pShadowIB, nullptr);  // the last creation never ran

        // The application goes on past the failure: a missing buffer skips its work.
        harness.Start();
        // The first frame runs one step whatever the time; the second covers 0.05 seconds, so
        // several steps and their drawing also run without the buffer.
        harness.UpdateAt(0.0f);
        harness.UpdateAt(0.05f);
        harness.Finish();
    }
    // Shutdown must cope with a half-built set: what was made before the failure is released, and
    // the null pointers after it are passed over.
    EXPECT_EQ(LiveObjects(*device), 0u);
}

// Vertex buffers 5 and 6 are the discs and 7 to 11 the tubes, so skips of 6 and 11 hit the last
// disc and the last tube. Both report the same line. Index buffers 0 and 1 belong to the spheres,
// and 2 is the quad buffer.
INSTANTIATE_TEST_SUITE_P(
    Buffers, BufferFailureTest,
    ::testing::Values(BufferFailure{GFX_CALL_CREATE_VERTEX_BUFFER, 0, "InitDeviceObjects CreateVertexBuffer m_pBackVB"},
                      BufferFailure{GFX_CALL_CREATE_VERTEX_BUFFER, 1, "InitDeviceObjects CreateVertexBuffer m_pWallVB"},
                      BufferFailure{GFX_CALL_CREATE_VERTEX_BUFFER, 2, "InitDeviceObjects CreateVertexBuffer m_pTextVB"},
                      BufferFailure{GFX_CALL_CREATE_VERTEX_BUFFER, 4, "CreateSphere CreateVertexBuffer m_pSphereVB"},
                      BufferFailure{GFX_CALL_CREATE_INDEX_BUFFER, 0, "CreateSphere CreateIndexBuffer m_pSphereIB"},
                      BufferFailure{GFX_CALL_CREATE_VERTEX_BUFFER, 6, "CreateCylinder CreateVertexBuffer m_pCylinderVB"},
                      BufferFailure{GFX_CALL_CREATE_VERTEX_BUFFER, 11, "CreateCylinder CreateVertexBuffer m_pCylinderVB"},
                      BufferFailure{GFX_CALL_CREATE_INDEX_BUFFER, 2, "InitDeviceObjects CreateIndexBuffer m_pShadowIB"}));

TEST(GameObjectInit, FailedShadowBufferReportsItsLine)
{
    DevicePtr device(MakeRecordingDevice());
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    // Armed after Init, because the shadow vertex buffer is made by Start. Armed earlier, the
    // failure would hit the first buffer of Init.
    device->FailCall(GFX_CALL_CREATE_VERTEX_BUFFER);
    EXPECT_EQ(harness.Start(), E_FAIL);
    EXPECT_EQ(harness.Game().m_pShadowVB, nullptr);
    EXPECT_EQ(g_Hooks.m_vAssertions, std::vector<std::string>{"false"});
    EXPECT_EQ(g_Hooks.m_vDebugLines, std::vector<std::string>{"InitDeviceObjects CreateVertexBuffer m_pShadowVB"});
}

TEST(GameObjectInit, ProjectionWidensThePitchFifthByTheAspect)
{
    DevicePtr device(MakeRecordingDevice());
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    const Matrix4& p = harness.Game().m_matProjection;
    // At 4:3 the vertical angle is pi/5 * 4/3, about 0.8378, and 1 / tan(0.4189) = 2.24604. The
    // horizontal scale is that divided by the aspect: 2.24604 * 0.75 = 1.68453.
    EXPECT_NEAR(p.m[0][0], 1.68453f, 1e-5f);
    EXPECT_NEAR(p.m[1][1], 2.24604f, 1e-5f);
    EXPECT_NEAR(p.m[2][2], 1.000133f, 1e-6f);
    // This is minus the near distance times the depth scale, so equal sizes mean a near distance
    // of 1. The depth scale, far / (far - near), then puts the far distance at about 7500.
    EXPECT_NEAR(p.m[3][2], -1.000133f, 1e-6f);
    // Copies the view depth into w; the positive sign belongs to a left-handed projection.
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(harness.Game().m_fScaleX, 1.0f);
    EXPECT_FLOAT_EQ(harness.Game().m_fScaleY, 1.0f);
}

TEST(GameObjectHooks, ResetWaitsForTheShadowBufferAndLightComesBack)
{
    DevicePtr device(MakeRecordingDevice());
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    ASSERT_EQ(harness.Start(), S_OK);
    OmbrixOut& game = harness.Game();
    ASSERT_NE(game.m_pShadowVB, nullptr);
    // A default-pool resource has to be released before the device can be reset, which is why this
    // one buffer needs the hooks.
    EXPECT_EQ(game.m_pShadowVB->GetPool(), GFX_POOL_DEFAULT);
    for (int i = 0; i < 30; ++i)
        harness.UpdateAt(0.01f * static_cast<float>(i));
    // Kept to show below that the reset neither replaced the match nor moved it on.
    const int64_t step = game.m_pMatch->m_llStep;
    BallGame* match = game.m_pMatch;

    GfxPresentParameters params = RecordingDevice::DefaultParameters();
    // The reset is refused while the shadow buffer is still alive.
    EXPECT_EQ(device->Reset(&params), GFXERR_INVALIDCALL);

    harness.Suspend();
    harness.Suspend();  // a second suspend finds nothing to release
    EXPECT_EQ(game.m_pShadowVB, nullptr);
    ASSERT_EQ(device->Reset(&params), S_OK);
    // The reset also clears the device's light state, so releasing and remaking the buffer is not
    // enough: Ready has to send the light again.
    EXPECT_FALSE(device->State().m_bLightEnabled[0]);
    ASSERT_EQ(harness.Ready(), S_OK);

    // The order is Suspend, Reset, Ready: the buffer is released, the device reset, and the buffer
    // and the light are set up again around the same match.
    EXPECT_NE(game.m_pShadowVB, nullptr);
    EXPECT_EQ(game.m_pMatch, match);
    EXPECT_EQ(game.m_pMatch->m_llStep, step);
    EXPECT_TRUE(device->State().m_bLightEnabled[0]);
    const GfxLight& light = device->State().m_Lights[0];
    EXPECT_EQ(light.m_Type, GFX_LIGHT_POINT);
    EXPECT_EQ(light.m_Diffuse.r, 1.0f);
    EXPECT_EQ(light.m_Diffuse.a, 1.0f);
    EXPECT_EQ(light.m_Specular.r, 0.0f);
    EXPECT_EQ(light.m_Ambient.g, 1.0f);
    EXPECT_EQ(light.m_vPosition.x, 0.0f);
    EXPECT_EQ(light.m_vPosition.y, 75.0f);
    EXPECT_EQ(light.m_vPosition.z, 0.0f);
    EXPECT_EQ(light.m_vDirection.y, -1.0f);
    EXPECT_EQ(light.m_fRange, 10000.0f);
    // With attenuation 1, 0, 0 the divisor is 1 at every distance, so the light does not fade
    // within its range.
    EXPECT_EQ(light.m_fAttenuation0, 1.0f);
    EXPECT_EQ(light.m_fAttenuation1, 0.0f);
    EXPECT_EQ(light.m_fAttenuation2, 0.0f);
    // The game keeps its own copy of the light, and the device must hold exactly the same bytes.
    EXPECT_EQ(std::memcmp(&light, &game.m_Light, sizeof(GfxLight)), 0);
}

TEST(GameObjectHooks, RestartReplacesTheMatchAndKeepsDeviceObjects)
{
    DevicePtr device(MakeRecordingDevice());
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    ASSERT_EQ(harness.Start(), S_OK);
    OmbrixOut& game = harness.Game();
    for (int i = 0; i < 20; ++i)
        harness.UpdateAt(0.01f * static_cast<float>(i));
    EXPECT_GT(game.m_pMatch->m_llStep, 1);
    // Both creation counts are taken before the restart, so a buffer that was released and made
    // again would show even if the number alive stayed the same.
    const uint32_t created = device->CallCount(GFX_CALL_CREATE_VERTEX_BUFFER) +
                             device->CallCount(GFX_CALL_CREATE_INDEX_BUFFER);
    GfxVertexBuffer* wall = game.m_pWallVB;
    const uint32_t live = LiveObjects(*device);

    // Puts the generator in a known state; the check after StartGame then shows that the start of
    // a match changes it.
    CrtSetRandState(12345u);
    game.StartGame(&harness.Settings());
    EXPECT_NE(CrtGetRandState(), 12345u);
    EXPECT_EQ(game.m_pMatch->m_llStep, 0);
    // -1 means that no frame has been timed yet, so the new match begins with the fixed first step
    // and not with the time since the old match.
    EXPECT_EQ(game.m_fLastTime, -1.0f);
    EXPECT_EQ(game.m_fFrameTime, 0.0f);
    // The camera is a member of the match, so this pointer has to move to the new match; the old
    // address goes with the old one.
    EXPECT_EQ(game.m_pCameraView, &game.m_pMatch->m_Camera);
    EXPECT_EQ(game.m_iMode, MODE_FOOTBALL);
    EXPECT_EQ(g_pMatchSettings, &harness.Settings());
    EXPECT_EQ(game.m_pWallVB, wall);
    EXPECT_EQ(device->CallCount(GFX_CALL_CREATE_VERTEX_BUFFER) + device->CallCount(GFX_CALL_CREATE_INDEX_BUFFER),
              created);
    // The same number of live objects means that the restart neither leaked nor dropped a device
    // object.
    EXPECT_EQ(LiveObjects(*device), live);
}

TEST(GameObjectHooks, WithoutAMatchUpdateAndLightDoNothing)
{
    DevicePtr device(MakeRecordingDevice());
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    // Forgets the calls made by Init, so that the list checked below holds just those of the
    // update and the light.
    device->ClearRecords();
    harness.UpdateAt(5.0f);
    harness.Game().SetupLight();
    EXPECT_TRUE(device->Calls().empty());
    // The clock is not started either: a later match still gets its fixed first step.
    EXPECT_EQ(harness.Game().m_fLastTime, -1.0f);
}

// Gives each test a started match that has had no frame. The harness is rebuilt per test because
// the clock and the step count carry over from frame to frame.
class FrameClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pDevice.reset(MakeRecordingDevice());
        m_pHarness = std::make_unique<RenderHarness>();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the match without checking it.
        ASSERT_EQ(m_pHarness->Init(m_pDevice.get(), 640, 480), S_OK);
        ASSERT_EQ(m_pHarness->Start(), S_OK);
    }
    // Shuts the game down while the device is still alive; the device pointer is released later,
    // with the fixture itself.
    void TearDown() override { m_pHarness.reset(); }

    // Reads through the game on each call, so it follows the match the game holds at that moment.
    int64_t Steps() { return m_pHarness->Game().m_pMatch->m_llStep; }

    DevicePtr m_pDevice;
    std::unique_ptr<RenderHarness> m_pHarness;
};

TEST_F(FrameClockTest, FirstFrameRunsOneStepATenthRunsTenALongerFrameIsDropped)
{
    m_pHarness->UpdateAt(0.0f);
    EXPECT_EQ(Steps(), 1);
    // The first frame has no earlier time to measure from, so it counts as 0.01 seconds, one step.
    EXPECT_FLOAT_EQ(m_pHarness->Game().m_fFrameTime, 0.01f);

    // A frame of exactly 0.1 is still accepted: 0.1 / 0.01 = 10 steps, and 1 + 10 = 11.
    m_pHarness->UpdateAt(0.1f);
    EXPECT_EQ(m_pHarness->Game().m_fFrameTime, 0.1f);
    EXPECT_EQ(Steps(), 11);

    // At 0.1001 the frame is just over the limit: its time becomes 0 and no step runs.
    m_pHarness->UpdateAt(0.1f + 0.1001f);
    EXPECT_EQ(m_pHarness->Game().m_fFrameTime, 0.0f);
    EXPECT_EQ(Steps(), 11);
    // Nothing of the dropped frame is made up later.
    m_pHarness->UpdateAt(0.1f + 0.1001f + 0.02f);
    // 0.02 seconds make two steps, 11 + 2 = 13. The time is measured from the dropped frame, so
    // that frame must have moved the clock on although it ran nothing.
    EXPECT_EQ(Steps(), 13);
}

TEST_F(FrameClockTest, FirstFrameIgnoresHowLateTheClockIs)
{
    // A clock that already reads 1000 at the first frame must not turn into 1000 seconds of play,
    // nor into a dropped frame; it just becomes the new reference time.
    m_pHarness->UpdateAt(1000.0f);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(m_pHarness->Game().m_fLastTime, 1000.0f);
}

TEST_F(FrameClockTest, ShaderPathLeavesTheProjectionToThePrograms)
{
    m_pDevice->ClearRecords();
    m_pHarness->UpdateAt(0.0f);
    EXPECT_EQ(m_pDevice->CallCount(GFX_CALL_SET_TRANSFORM), 0u);
    const OmbrixOut& game = m_pHarness->Game();
    Matrix4 expected = game.m_pCameraView->m_matView * game.m_matProjection;
    // An exact comparison works because the same two matrices are multiplied in the same order;
    // view times projection is not the same as the reverse.
    EXPECT_EQ(std::memcmp(&game.m_matViewProj, &expected, sizeof(Matrix4)), 0);
}

TEST(GameObjectFrame, FixedPathSetsProjectionAndInverseView)
{
    // Versions 1.1 and 1.4 are both below 2, which selects the fixed-function path.
    DevicePtr device(MakeRecordingDevice(GfxShaderVersion(1, 1), GfxShaderVersion(1, 4)));
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 800, 450), S_OK);
    ASSERT_EQ(harness.Start(), S_OK);
    harness.UpdateAt(0.0f);
    const OmbrixOut& game = harness.Game();
    EXPECT_EQ(std::memcmp(&device->State().m_mProjection, &game.m_matProjection, sizeof(Matrix4)), 0);
    // The inverse is tested through its product with the view, within a tolerance, since inverting
    // rounds.
    Matrix4 product = game.m_matInvView * game.m_pCameraView->m_matView;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
    // At 16:9 the vertical field of view is pi/5.
    EXPECT_NEAR(game.m_matProjection.m[1][1], 1.0f / std::tan(0.62831855f / 2.0f), 1e-5f);
}

TEST_F(FrameClockTest, LightTextureMatrixMapsThePitchIntoTheLightsView)
{
    m_pHarness->UpdateAt(0.0f);
    const OmbrixOut& game = m_pHarness->Game();
    struct Probe
    {
        Vec3 m_vPoint;
        float m_fU, m_fV;
    };
    // Seen from (0, 75, 0) with up +z: world x is the texture's u, world z its -v.
    const float s = 0.5f / std::tan(0.7f) / 75.0f;
    // The centre is 0.5 + 1/2048. With s about 0.007915, 10 along x gives u = 0.57964, and 20
    // along z gives v = 0.34219; v falls because it runs down the texture.
    const Probe probes[] = {
        {{0.0f, 0.0f, 0.0f}, 0.50048828125f, 0.50048828125f},
        {{10.0f, 0.0f, 0.0f}, 0.50048828125f + 10.0f * s, 0.50048828125f},
        {{0.0f, 0.0f, 20.0f}, 0.50048828125f, 0.50048828125f - 20.0f * s},
    };
    for (const Probe& p : probes)
    {
        // The result is still homogeneous, so the test divides by w itself, as a projected texture
        // lookup does.
        Vec4 t = Vec3Transform(p.m_vPoint, game.m_matLightTexture);
        EXPECT_NEAR(t.x / t.w, p.m_fU, 1e-5f);
        EXPECT_NEAR(t.y / t.w, p.m_fV, 1e-5f);
        EXPECT_EQ(t.z, t.w);  // the bias's depth column is the projected w
    }
    const Matrix4 product = game.m_matLightView * game.m_matLightProj;
    // Bytes can match exactly because the stored matrix must come from the same product in the
    // same order.
    EXPECT_EQ(std::memcmp(&game.m_matLightViewProj, &product, sizeof(Matrix4)), 0);
}

TEST_F(FrameClockTest, ShakeLooksAtAJitteredTargetAndRunsDown)
{
    m_pHarness->UpdateAt(0.0f);
    g_fShakeTime = 0.05f;
    g_fShakeAmplitude = 2.0f;
    CrtSetRandState(7u);
    CrtSrand(7u);
    // The draws come in the order y, x, z, and each is a statement of its own so that the order is
    // fixed. A draw of 0 gives -2 and one of 32767 gives +2, the amplitude on either side.
    const float y = -2.0f + static_cast<float>(CrtRand()) * 4.0f / 32767.0f;
    const float x = -2.0f + static_cast<float>(CrtRand()) * 4.0f / 32767.0f;
    const float z = -2.0f + static_cast<float>(CrtRand()) * 4.0f / 32767.0f;
    // Seeds again so that the camera draws the same three numbers as above.
    CrtSrand(7u);

    Camera& camera = *m_pHarness->Game().m_pCameraView;
    // The eye is taken from the target before the jitter: the view turns, but the camera does not
    // move.
    const Vec3 eye = camera.m_vTarget + camera.m_vOffset;
    const Matrix4 expected = MatrixLookAtLH(eye, camera.m_vTarget + Vec3{x, y, z}, Vec3{0.0f, 1.0f, 0.0f});
    m_pHarness->Game().m_Physics.m_fDt = m_pHarness->Game().m_Physics.m_fDt;  // steps unchanged
    // Steps of the match could draw random numbers before the camera does and shift its three
    // values.
    m_pHarness->Game().m_pLaunch->m_bRunMatch = false;  // only the camera's draws
    m_pHarness->UpdateAt(0.02f);
    EXPECT_EQ(std::memcmp(&camera.m_matView, &expected, sizeof(Matrix4)), 0);
    // The frame lasted 0.02 seconds, and 0.05 - 0.02 leaves 0.03.
    EXPECT_FLOAT_EQ(g_fShakeTime, 0.03f);
    // The shake is held in globals, so it is cleared here to keep it out of the tests that follow.
    g_fShakeTime = 0.0f;
    g_fShakeAmplitude = 0.0f;
}

TEST(GameObjectTextures, AsksTheTenNamesAndKeepsNullAnswers)
{
    DevicePtr device(MakeRecordingDevice());
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    GfxTexture* sphere = MakeSolidTexture(device.get(), 0xFFFFFFFFu);
    sphere->AddRef();  // one reference for each name the harness answers with it
    harness.SetTexture("Sphere", sphere);
    harness.SetTexture("Sphere2", sphere);
    // Used for one name, so the reference it is created with is enough.
    harness.SetTexture("BoardSurface", MakeSolidTexture(device.get(), 0xFF00FF00u));
    ASSERT_EQ(harness.Start(), S_OK);
    const OmbrixOut& game = harness.Game();

    // In the order in which they are asked for: the comparison below checks the sequence, and the
    // loop uses the same index for the groups.
    const std::vector<std::string> names = {"Sphere",       "Sphere2",  "Sphere3",   "Back",         "Pole",
                                            "BoardSurface", "White",    "CircleShadow", "Specular", "ShadowText"};
    EXPECT_EQ(g_Hooks.m_vAskedNames, names);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(g_Hooks.m_vAskedGroups[i], names[i] == "BoardSurface" ? TEXGROUP_GROUND : TEXGROUP_COMMON)
            << names[i];
    EXPECT_EQ(game.m_pTextures[TEX_SPHERE], sphere);
    EXPECT_EQ(game.m_pTextures[TEX_SPHERE2], sphere);
    EXPECT_NE(game.m_pTextures[TEX_BOARD_SURFACE], nullptr);
    // A name without an answer leaves its slot null, and Start still succeeds.
    EXPECT_EQ(game.m_pTextures[TEX_WHITE], nullptr);
    // The slots after the named ones are not filled by the start of a match.
    for (int slot = TEX_NAMED_COUNT; slot < TEXTURE_SLOT_COUNT; ++slot)
        EXPECT_EQ(game.m_pTextures[slot], nullptr);
}
} // namespace

namespace
{
TEST(GameObjectTextures, SphereShadowsACylinderOnlyFromAboveItsTop)
{
    DevicePtr device(MakeRecordingDevice());
    RenderHarness harness;
    ASSERT_EQ(harness.Init(device.get(), 640, 480), S_OK);
    ASSERT_EQ(harness.Start(), S_OK);
    OmbrixOut& game = harness.Game();
    // Stops here if the scene has no cylinder, as the lines below use cylinder 0.
    ASSERT_GT(game.m_Physics.m_iCylinderCount, 0);
    const Cylinder& post = game.m_Physics.m_Cylinders[0];
    SphereBody& ball = game.m_Physics.m_pSpheres[2];
    // The position is the foot of the post, so the height is added to reach its top.
    const float top = post.m_vPos.y + post.m_fHeight;
    // On the line from the light (0, 75, 0) through the post's top centre.
    const float f = 0.5f;
    ball.m_vPos = {post.m_vPos.x * f, 75.0f - (75.0f - top) * f, post.m_vPos.z * f};
    EXPECT_TRUE(game.SphereShadowsCylinder(2, 0));
    // The same height, but mirrored to the other side of the pitch: the line from the light
    // through the ball now leads away from the post.
    ball.m_vPos = {-post.m_vPos.x * f, 75.0f - (75.0f - top) * f, -post.m_vPos.z * f};
    EXPECT_FALSE(game.SphereShadowsCylinder(2, 0));
    // Straight over the foot of the post, but 1 below its top: too low to throw a shadow onto the
    // top.
    ball.m_vPos = {post.m_vPos.x, top - 1.0f, post.m_vPos.z};
    EXPECT_FALSE(game.SphereShadowsCylinder(2, 0));
    // One past the last cylinder must be answered with false rather than read from the array.
    EXPECT_FALSE(game.SphereShadowsCylinder(2, game.m_Physics.m_iCylinderCount));
}
} // namespace
