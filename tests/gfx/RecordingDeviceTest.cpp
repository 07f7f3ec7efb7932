// The device rules, the default state and failure handling, checked on the recording
// device (the same bookkeeping stands under the OpenGL device).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/RecordingDevice.h"

namespace
{

// Drives a recording device through its public calls and compares return codes, the state it holds
// and its logs of calls, draws and clears. The fixture makes a fresh device for each test and
// expects its count to reach zero at the end, so tests must release whatever they create. Most of
// the cases set up something valid and then break one rule, so that a refusal has one cause. The
// vertex record here is 32 bytes, the stride the tests pass when binding a stream.
struct MeshVertex
{
    float x, y, z, nx, ny, nz, u, v;
};

class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pDevice = RecordingDevice::Create(RecordingDevice::DefaultParameters()); }

    void TearDown() override
    {
        // One test releases the device itself and leaves null here.
        if (m_pDevice != nullptr)
        {
            EXPECT_EQ(m_pDevice->Release(), 0u) << "objects left alive";
        }
    }

    // Holds four vertices, 4 * 32 = 128 bytes, which the range and lock tests count on. The caller
    // must release it.
    GfxVertexBuffer* MakeQuadBuffer(GfxPool pool = GFX_POOL_MANAGED)
    {
        GfxVertexBuffer* vb = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(4 * sizeof(MeshVertex), 0, 0, pool, &vb), S_OK);
        return vb;
    }

    RecordingDevice* m_pDevice = nullptr;
};

GfxDeviceState Defaults()
{
    GfxDeviceState state;
    state.SetDefaults(true);
    return state;
}

}  // namespace

// Spot checks of the values a device starts with, before any setter has been called.
TEST_F(RecordingDeviceTest, NewDeviceHoldsTheDefaultState)
{
    const GfxDeviceState& s = m_pDevice->State();
    EXPECT_EQ(s.m_uRenderState[GFX_RS_CULLMODE], GFX_CULL_CCW);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_ZENABLE], GFX_ZB_TRUE);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_ZFUNC], GFX_CMP_LESSEQUAL);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_ZWRITEENABLE], 1u);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILMASK], 0xFFFFFFFFu);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILWRITEMASK], 0xFFFFFFFFu);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_STENCILFUNC], GFX_CMP_ALWAYS);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_AMBIENT], 0u);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_LIGHTING], 1u);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_SRCBLEND], GFX_BLEND_ONE);
    EXPECT_EQ(s.m_uRenderState[GFX_RS_DESTBLEND], GFX_BLEND_ZERO);
    // Stage 0 starts out modulating while stage 1 is switched off, so a single texture works
    // without further setup.
    EXPECT_EQ(s.m_uStageState[0][GFX_TSS_COLOROP], GFX_TOP_MODULATE);
    EXPECT_EQ(s.m_uStageState[1][GFX_TSS_COLOROP], GFX_TOP_DISABLE);
    EXPECT_EQ(s.m_uStageState[1][GFX_TSS_ALPHAOP], GFX_TOP_DISABLE);
    EXPECT_EQ(s.m_uStageState[1][GFX_TSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(s.m_uSamplerState[0][GFX_SAMP_ADDRESSU], GFX_TADDRESS_WRAP);
    // No light is on, although lighting itself is.
    for (bool enabled : s.m_bLightEnabled)
        EXPECT_FALSE(enabled);

    // The depth test's default depends on the creation parameters: without an automatic depth
    // buffer it starts switched off.
    GfxPresentParameters noDepth = RecordingDevice::DefaultParameters();
    noDepth.m_bEnableAutoDepthStencil = false;
    RecordingDevice* flat = RecordingDevice::Create(noDepth);
    EXPECT_EQ(flat->State().m_uRenderState[GFX_RS_ZENABLE], GFX_ZB_FALSE);
    flat->Release();
}

// The pool decides whether a buffer blocks a reset. The same parameters are refused while the
// default pool buffer lives and accepted once it is gone.
TEST_F(RecordingDeviceTest, ResetIsRefusedWhileADefaultPoolBufferLives)
{
    GfxVertexBuffer* shadow = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64000, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY, 0x112, GFX_POOL_DEFAULT,
                                            &shadow),
              S_OK);
    GfxVertexBuffer* managed = MakeQuadBuffer();
    // A copy of the current parameters, so nothing about them can be the reason for the refusal.
    GfxPresentParameters params = m_pDevice->PresentParameters();
    EXPECT_EQ(m_pDevice->Reset(&params), GFXERR_INVALIDCALL);
    // A refused reset is not counted.
    EXPECT_EQ(m_pDevice->ResetCount(), 0u);

    GfxSafeRelease(shadow);
    // GfxSafeRelease clears the caller's pointer as well as dropping the reference.
    EXPECT_EQ(shadow, nullptr);
    EXPECT_EQ(m_pDevice->Reset(&params), S_OK);  // a managed buffer does not stand in the way
    EXPECT_EQ(m_pDevice->ResetCount(), 1u);
    void* data = nullptr;
    EXPECT_EQ(managed->Lock(0, 0, &data, 0), S_OK);  // and survives the reset
    EXPECT_NE(data, nullptr);
    managed->Release();
}

// Changes something in each of several groups of state first, so a reset that passes over one of
// them shows up in the comparison.
TEST_F(RecordingDeviceTest, ResetReturnsEveryStateToTheDefaults)
{
    GfxVertexBuffer* vb = MakeQuadBuffer();
    GfxTexture* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), S_OK);
    m_pDevice->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    m_pDevice->SetRenderState(GFX_RS_STENCILENABLE, 1);
    m_pDevice->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_ADD);
    m_pDevice->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    GfxLight light{};
    light.m_Type = GFX_LIGHT_POINT;
    m_pDevice->SetLight(0, &light);
    m_pDevice->LightEnable(0, true);
    Matrix4 view = MatrixTranslation(1, 2, 3);
    m_pDevice->SetTransform(GFX_TS_VIEW, &view);
    float constant[4] = {1, 2, 3, 4};
    m_pDevice->SetVertexShaderConstantF(8, constant, 1);
    m_pDevice->SetTexture(0, texture);
    m_pDevice->SetStreamSource(0, vb, 0, 32);
    m_pDevice->SetFVF(0x112);

    GfxPresentParameters params = m_pDevice->PresentParameters();
    // The changed width has to show in the back buffer description afterwards.
    params.m_uBackBufferWidth = 800;
    ASSERT_EQ(m_pDevice->Reset(&params), S_OK);
    GfxDeviceState expected = Defaults();
    // Compares the whole state as bytes, bindings included, so a stream or texture left bound
    // would fail it too.
    EXPECT_EQ(std::memcmp(&m_pDevice->State(), &expected, sizeof(expected)), 0);
    GfxSurfaceDesc desc;
    ASSERT_EQ(m_pDevice->GetBackBufferDesc(&desc), S_OK);
    EXPECT_EQ(desc.m_uWidth, 800u);
    // No unbinding is needed here, because the reset has already dropped the bindings.
    vb->Release();
    texture->Release();
}

// Arms one failure for each kind of creation, then carries on with the null results as if nothing
// had happened.
TEST_F(RecordingDeviceTest, FailedCreationYieldsNullThatEveryLaterCallTolerates)
{
    m_pDevice->FailCall(GFX_CALL_CREATE_VERTEX_BUFFER, E_OUTOFMEMORY);
    m_pDevice->FailCall(GFX_CALL_CREATE_INDEX_BUFFER, E_FAIL);
    m_pDevice->FailCall(GFX_CALL_CREATE_TEXTURE, E_FAIL);
    m_pDevice->FailCall(GFX_CALL_CREATE_VERTEX_SHADER, E_FAIL);
    GfxVertexBuffer* vb = reinterpret_cast<GfxVertexBuffer*>(0x1);  // must be overwritten
    GfxIndexBuffer* ib = nullptr;
    GfxTexture* texture = nullptr;
    GfxVertexShader* shader = nullptr;
    // The armed code comes back unchanged, so a test can tell E_OUTOFMEMORY from E_FAIL.
    EXPECT_EQ(m_pDevice->CreateVertexBuffer(1920, 0, 0, GFX_POOL_MANAGED, &vb), E_OUTOFMEMORY);
    EXPECT_EQ(m_pDevice->CreateIndexBuffer(6000, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &ib), E_FAIL);
    EXPECT_EQ(m_pDevice->CreateTexture(8, 8, 0, 0, GFX_FMT_DXT1, GFX_POOL_MANAGED, &texture), E_FAIL);
    EXPECT_EQ(m_pDevice->CreateVertexShader("void main() {}", &shader), E_FAIL);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(ib, nullptr);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(shader, nullptr);

    // What a renderer that never tests results goes on to do with them.
    ASSERT_EQ(m_pDevice->BeginScene(), S_OK);
    // Binding null is a valid way to unbind, so these calls succeed; the missing stream only
    // matters at the draw.
    EXPECT_EQ(m_pDevice->SetStreamSource(0, vb, 0, 32), S_OK);
    EXPECT_EQ(m_pDevice->SetIndices(ib), S_OK);
    EXPECT_EQ(m_pDevice->SetTexture(0, texture), S_OK);
    EXPECT_EQ(m_pDevice->SetVertexShader(shader), S_OK);
    EXPECT_EQ(m_pDevice->SetFVF(0x112), S_OK);
    EXPECT_EQ(m_pDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 0, 4, 0, 2), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->EndScene(), S_OK);
    // Releasing a null pointer this way does nothing.
    GfxSafeRelease(vb);
    GfxSafeRelease(ib);
    // Refused draws leave no record.
    EXPECT_TRUE(m_pDevice->Draws().empty());

    // The failures were used up: the next creation works.
    GfxVertexBuffer* next = MakeQuadBuffer();
    ASSERT_NE(next, nullptr);
    next->Release();
}

// The third argument is how many calls to let through first. With 2, calls 0 and 1 succeed, call 2
// fails, and call 3 succeeds again because the failure strikes once.
TEST_F(RecordingDeviceTest, FailureCanWaitForALaterCallOfItsKind)
{
    m_pDevice->FailCall(GFX_CALL_CREATE_VERTEX_BUFFER, E_FAIL, 2);
    GfxVertexBuffer* vb[4] = {};
    HRESULT results[4];
    for (int i = 0; i < 4; ++i)
        results[i] = m_pDevice->CreateVertexBuffer(32, 0, 0, GFX_POOL_MANAGED, &vb[i]);
    EXPECT_EQ(results[0], S_OK);
    EXPECT_EQ(results[1], S_OK);
    EXPECT_EQ(results[2], E_FAIL);
    EXPECT_EQ(results[3], S_OK);
    EXPECT_EQ(vb[2], nullptr);
    // Taken by reference so that each slot is cleared; slot 2 is already null.
    for (GfxVertexBuffer*& buffer : vb)
        GfxSafeRelease(buffer);
    // The failed call is counted along with the three that worked.
    EXPECT_EQ(m_pDevice->CallCount(GFX_CALL_CREATE_VERTEX_BUFFER), 4u);
}

// Draws twice with blending on and then off, to show that each record keeps a copy of the state
// from its own moment rather than a view of the current one.
TEST_F(RecordingDeviceTest, DrawRecordsTheEffectiveStateOfEachDraw)
{
    GfxVertexBuffer* vb = MakeQuadBuffer();
    ASSERT_EQ(m_pDevice->BeginScene(), S_OK);
    m_pDevice->SetFVF(0x112);
    m_pDevice->SetStreamSource(0, vb, 0, 32);
    m_pDevice->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    ASSERT_EQ(m_pDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2), S_OK);
    m_pDevice->SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    // One triangle starting at vertex 1 reads vertices 1 to 3, just reaching the end of the
    // buffer.
    ASSERT_EQ(m_pDevice->DrawPrimitive(GFX_PT_TRIANGLEFAN, 1, 1), S_OK);
    ASSERT_EQ(m_pDevice->EndScene(), S_OK);
    ASSERT_EQ(m_pDevice->Draws().size(), 2u);
    const GfxDrawRecord& first = m_pDevice->Draws()[0];
    EXPECT_EQ(first.m_State.m_uRenderState[GFX_RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(first.m_State.m_pStream, vb);
    // A strip of two triangles reads 2 + 2 = 4 vertices.
    EXPECT_EQ(first.m_Call.m_uElementCount, 4u);
    EXPECT_TRUE(first.m_Layout.m_bHasNormal);
    EXPECT_EQ(m_pDevice->Draws()[1].m_State.m_uRenderState[GFX_RS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(m_pDevice->Draws()[1].m_Call.m_uStartVertex, 1u);

    // The log keeps the order of the calls and their arguments.
    const std::vector<GfxCallRecord>& calls = m_pDevice->Calls();
    // The search starts at the front, so it finds the call that switched blending on, not the
    // later one that switched it off.
    auto blendCall = std::find_if(calls.begin(), calls.end(), [](const GfxCallRecord& c) {
        return c.m_Kind == GFX_CALL_SET_RENDER_STATE && c.m_uArgs[0] == GFX_RS_ALPHABLENDENABLE;
    });
    ASSERT_NE(blendCall, calls.end());
    EXPECT_EQ(blendCall->m_uArgs[1], 1u);
    // The draw must be the very next entry, so a further logged call between the two would break
    // this check.
    EXPECT_EQ((blendCall + 1)->m_Kind, GFX_CALL_DRAW_PRIMITIVE);
    EXPECT_EQ((blendCall + 1)->m_uArgs[0], GFX_PT_TRIANGLESTRIP);
    EXPECT_EQ((blendCall + 1)->m_uArgs[2], 2u);
    EXPECT_EQ((blendCall + 1)->m_Result, S_OK);
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// One row of the table below. The start is a vertex for a strip but an index for a list, and the
// last index has an effect only on the indexed cases.
struct RangeCase
{
    const char* m_pName;
    bool m_bIndexed;
    uint32_t m_uStart;
    uint32_t m_uPrimitives;
    uint16_t m_uLastIndex;
    HRESULT m_Expected;
};

// Each row runs as a test of its own, with its own device.
class DrawRangeTest : public RecordingDeviceTest, public ::testing::WithParamInterface<RangeCase>
{
};

// Four vertices in the stream and six indices: anything reaching past them is refused
// before any vertex is read.
TEST_P(DrawRangeTest, DrawReadingPastItsBuffersIsRefused)
{
    const RangeCase& c = GetParam();
    GfxVertexBuffer* vb = MakeQuadBuffer();
    GfxIndexBuffer* ib = nullptr;
    // Six 16-bit indices take 12 bytes.
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(12, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &ib), S_OK);
    uint16_t* indices = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&indices), 0);
    // The row's last index fills the sixth place. Valid vertices are 0 to 3, so 2 is fine and 4
    // points one past the stream.
    const uint16_t quad[6] = {0, 1, 2, 1, 3, c.m_uLastIndex};
    std::memcpy(indices, quad, sizeof(quad));
    ib->Unlock();
    ASSERT_EQ(m_pDevice->BeginScene(), S_OK);
    m_pDevice->SetFVF(0x112);
    m_pDevice->SetStreamSource(0, vb, 0, 32);
    m_pDevice->SetIndices(ib);
    HRESULT hr = c.m_bIndexed
                     ? m_pDevice->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 0, 4, c.m_uStart, c.m_uPrimitives)
                     : m_pDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, c.m_uStart, c.m_uPrimitives);
    EXPECT_EQ(hr, c.m_Expected);
    // A refused draw must leave the record empty as well as return the error.
    EXPECT_EQ(m_pDevice->Draws().size(), c.m_Expected == S_OK ? 1u : 0u);
    m_pDevice->EndScene();
    // Both bindings are dropped before the buffers are released, so the device holds nothing at
    // the end.
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

// The refused rows by their numbers: a strip from vertex 1 needs vertices 1 to 4 where only 0 to 3
// exist; a list from index 3 needs 3 + 6 = 9 indices of 6; and a draw of zero primitives is an
// error, not an empty success.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DrawRangeTest,
    ::testing::Values(RangeCase{"StripInside", false, 0, 2, 2, S_OK},
                      RangeCase{"StripOneVertexPast", false, 1, 2, 2, GFXERR_INVALIDCALL},
                      RangeCase{"ListInside", true, 0, 2, 2, S_OK},
                      RangeCase{"IndexPastTheStream", true, 0, 2, 4, GFXERR_INVALIDCALL},
                      RangeCase{"IndicesPastTheBuffer", true, 3, 2, 2, GFXERR_INVALIDCALL},
                      RangeCase{"NoPrimitives", false, 0, 0, 2, GFXERR_INVALIDCALL}),
    [](const auto& info) { return std::string(info.param.m_pName); });

// Format and stream are set just as for a draw that succeeds elsewhere, so the missing BeginScene
// is what gets it refused. EndScene without a matching begin is refused too.
TEST_F(RecordingDeviceTest, DrawOutsideASceneIsRefused)
{
    GfxVertexBuffer* vb = MakeQuadBuffer();
    m_pDevice->SetFVF(0x112);
    m_pDevice->SetStreamSource(0, vb, 0, 32);
    EXPECT_EQ(m_pDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->EndScene(), GFXERR_INVALIDCALL);
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// Loss has two stages. At first even Reset fails with the lost code; once the device reports that
// it can be reset, Reset succeeds and normal results return.
TEST_F(RecordingDeviceTest, LostDeviceReportsLossUntilResetBringsItBack)
{
    m_pDevice->SetLost(true);
    EXPECT_EQ(m_pDevice->Present(), GFXERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), GFXERR_DEVICELOST);
    GfxPresentParameters params = m_pDevice->PresentParameters();
    EXPECT_EQ(m_pDevice->Reset(&params), GFXERR_DEVICELOST);
    // Drawing while lost does nothing and does not fail.
    EXPECT_EQ(m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET, 0, 1.0f, 0), S_OK);
    // The clear returned success but was not recorded, which shows that it was skipped.
    EXPECT_TRUE(m_pDevice->Clears().empty());

    // The second argument moves the device on to the stage where a reset is accepted.
    m_pDevice->SetLost(true, true);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), GFXERR_DEVICENOTRESET);
    ASSERT_EQ(m_pDevice->Reset(&params), S_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(m_pDevice->Present(), S_OK);
}

// A texture is kept alive by the caller's references and, separately, by being bound. Release
// reports only the former, so it returns 0 while the texture still exists.
TEST_F(RecordingDeviceTest, BoundObjectOutlivesItsReleaseUntilUnbound)
{
    GfxTexture* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), S_OK);
    // Asking for 0 levels gives the full chain: 4x4, 2x2 and 1x1 make 3.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    m_pDevice->SetTexture(0, texture);
    EXPECT_EQ(texture->Release(), 0u);
    // The live count drops with the caller's last reference, even though the binding still holds
    // the texture.
    EXPECT_EQ(m_pDevice->LiveObjectCount(GFX_POOL_MANAGED), 0u);
    EXPECT_EQ(m_pDevice->State().m_pTextures[0], texture);  // still bound, still there
    // The texels must still be readable, not just the pointer unchanged.
    EXPECT_NE(m_pDevice->TextureLevelBytes(texture, 0, nullptr), nullptr);
    m_pDevice->SetTexture(0, nullptr);  // the last hold goes; the sanitizers watch the free
}

// An object holds a reference to its device, so the count returned by the device's Release tells
// how many such holds remain.
TEST_F(RecordingDeviceTest, ReleasingTheDeviceReportsObjectsStillHeld)
{
    GfxVertexBuffer* vb = MakeQuadBuffer();
    EXPECT_EQ(m_pDevice->Release(), 1u);  // the buffer keeps the device alive
    EXPECT_EQ(vb->Release(), 0u);         // and the device goes with it
    // The device is gone by now; null keeps TearDown from releasing it a second time.
    m_pDevice = nullptr;
}

// Objects belong to the device that made them, and binding one elsewhere is refused without
// changing the binding.
TEST_F(RecordingDeviceTest, ObjectOfAnotherDeviceIsRefused)
{
    RecordingDevice* other = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    GfxVertexBuffer* foreign = nullptr;
    ASSERT_EQ(other->CreateVertexBuffer(32, 0, 0, GFX_POOL_MANAGED, &foreign), S_OK);
    EXPECT_EQ(m_pDevice->SetStreamSource(0, foreign, 0, 32), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->State().m_pStream, nullptr);
    // The buffer goes before its own device, otherwise the count below would not be zero.
    foreign->Release();
    EXPECT_EQ(other->Release(), 0u);
}

// The range is checked against the buffer's 128 bytes: offset 100 plus 100 bytes ends at 200 and
// is refused, while 0 plus 128 fits exactly.
TEST_F(RecordingDeviceTest, LockOutsideTheBufferYieldsNull)
{
    GfxVertexBuffer* vb = MakeQuadBuffer();
    // Starts out as something other than null, so the check below proves that a failed lock
    // overwrites it.
    void* data = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(vb->Lock(100, 100, &data, 0), GFXERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(vb->Lock(0, 128, &data, 0), S_OK);
    EXPECT_NE(data, nullptr);
    vb->Release();
}

// Tries indices at or past the end of each table, where an unchecked write would land outside the
// state.
TEST_F(RecordingDeviceTest, StateIndicesOutsideTheirTablesAreRefused)
{
    // Sixteen floats make four constants of four floats each, enough for the largest count passed
    // below.
    float four[16] = {};
    EXPECT_EQ(m_pDevice->SetRenderState(static_cast<GfxRenderStateType>(GFX_RS_COUNT), 1), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetTextureStageState(GFX_MAX_STAGES, GFX_TSS_COLOROP, 1), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetSamplerState(GFX_MAX_STAGES, GFX_SAMP_MINFILTER, 1), GFXERR_INVALIDCALL);
    // The start is in range but the end is not: four constants from COUNT - 3 would reach index
    // COUNT, one past the last.
    EXPECT_EQ(m_pDevice->SetVertexShaderConstantF(GFX_VS_CONSTANT_COUNT - 3, four, 4), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetPixelShaderConstantF(GFX_PS_CONSTANT_COUNT - 1, four, 2), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetLight(GFX_MAX_LIGHTS, nullptr), GFXERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetTransform(static_cast<GfxTransformType>(99), nullptr), GFXERR_INVALIDCALL);
    // A null texture is accepted for a valid stage, so only the stage number can cause this
    // refusal.
    EXPECT_EQ(m_pDevice->SetTexture(GFX_MAX_STAGES, nullptr), GFXERR_INVALIDCALL);
    // The counterpart of the refused case above: starting one lower, the four constants end
    // exactly at the last one.
    EXPECT_EQ(m_pDevice->SetVertexShaderConstantF(GFX_VS_CONSTANT_COUNT - 4, four, 4), S_OK);
}
