// The described graphics system: what the framework tests will rely on it to answer.
#include <gtest/gtest.h>

#include "platform/gfx/GfxResultText.h"
#include "platform/gfx/RecordingSystem.h"

// The adapter's mode list is read from both ends of its range: twelve modes make 11 the last valid
// index and 12 the first refused one. The same holds for adapters, where a count of one leaves 0
// valid and 1 refused.
TEST(RecordingSystemTest, DefaultAdapterListsItsModesByFormat)
{
    RecordingSystem* system = RecordingSystem::Create();
    ASSERT_EQ(system->GetAdapterCount(), 1u);
    EXPECT_EQ(system->GetAdapterModeCount(0, GFX_FMT_X8R8G8B8), 12u);
    // A format with no modes yields a count of zero, not an error, so a caller can loop over
    // formats without special handling.
    EXPECT_EQ(system->GetAdapterModeCount(0, GFX_FMT_R5G6B5), 0u);
    GfxDisplayMode mode;
    // ASSERT instead of EXPECT, because the fields read next mean something only if the call
    // filled the structure.
    ASSERT_EQ(system->EnumAdapterModes(0, GFX_FMT_X8R8G8B8, 11, &mode), S_OK);
    EXPECT_EQ(mode.m_uWidth, 1920u);
    EXPECT_EQ(mode.m_uRefreshRate, 75u);
    EXPECT_EQ(system->EnumAdapterModes(0, GFX_FMT_X8R8G8B8, 12, &mode), GFXERR_INVALIDCALL);
    ASSERT_EQ(system->GetAdapterDisplayMode(0, &mode), S_OK);
    EXPECT_EQ(mode.m_uHeight, 1080u);
    EXPECT_EQ(system->GetAdapterDisplayMode(1, &mode), GFXERR_INVALIDCALL);
    // Create hands over one reference. A zero here shows that the queries above took none that
    // they kept.
    EXPECT_EQ(system->Release(), 0u);
}

TEST(RecordingSystemTest, FormatQuestionsFollowTheDescription)
{
    RecordingSystem* system = RecordingSystem::Create();
    // The description is edited in place after creation, and the queries that follow see the
    // change. The list names what is refused, so a format left out of it, such as A4R4G4B4 below,
    // is accepted.
    system->Adapters()[0].m_vMissingTextureFormats = {GFX_FMT_DXT5};
    EXPECT_EQ(system->CheckDeviceFormat(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, 0, GFX_RTYPE_TEXTURE, GFX_FMT_DXT5),
              GFXERR_NOTAVAILABLE);
    EXPECT_EQ(system->CheckDeviceFormat(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, 0, GFX_RTYPE_TEXTURE, GFX_FMT_A4R4G4B4),
              S_OK);
    EXPECT_EQ(system->CheckDeviceFormat(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, 0, GFX_RTYPE_TEXTURE, GFX_FMT_DXT1),
              S_OK);
    // The same query with depth-stencil usage on a surface. D24S8 is on offer by default, which
    // the knobs test below relies on when it narrows the list.
    EXPECT_EQ(system->CheckDeviceFormat(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_USAGE_DEPTHSTENCIL,
                                        GFX_RTYPE_SURFACE, GFX_FMT_D24S8),
              S_OK);
    // DXT1 was accepted just above for the hardware type with otherwise equal arguments, so this
    // refusal comes from the device type alone.
    EXPECT_EQ(system->CheckDeviceFormat(0, GFX_DEVTYPE_SW, GFX_FMT_X8R8G8B8, 0, GFX_RTYPE_TEXTURE, GFX_FMT_DXT1),
              GFXERR_NOTAVAILABLE);
    EXPECT_EQ(system->CheckDeviceType(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8, true), S_OK);
    EXPECT_EQ(system->CheckDeviceType(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_FMT_A2R10G10B10, false),
              GFXERR_NOTAVAILABLE);
    // Starts at 7, a value the description does not give, so that reading 1 afterwards proves the
    // call wrote its answer.
    uint32_t quality = 7;
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, true, 0, &quality), S_OK);
    EXPECT_EQ(quality, 1u);
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, true, 2, &quality),
              GFXERR_NOTAVAILABLE);
    GfxCaps caps;
    EXPECT_EQ(system->GetDeviceCaps(0, GFX_DEVTYPE_SW, &caps), GFXERR_NOTAVAILABLE);
    EXPECT_EQ(system->Release(), 0u);
}

TEST(RecordingSystemTest, CreateDeviceFailsWhenToldAndOtherwiseMakesARecordingDevice)
{
    RecordingSystem* system = RecordingSystem::Create();
    // The failure is set for one device type. The REF creation further down must still succeed on
    // the same system.
    system->FailCreateDevice(GFX_DEVTYPE_HAL, GFXERR_NOTAVAILABLE);
    GfxPresentParameters params = RecordingDevice::DefaultParameters();
    // A non-null marker that is not a real object. It must not be dereferenced; it is there so
    // that the null check shows the failed call cleared the output pointer itself.
    GfxDevice* device = reinterpret_cast<GfxDevice*>(0x1);
    EXPECT_EQ(system->CreateDevice(0, GFX_DEVTYPE_HAL, nullptr, GFX_CREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              GFXERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    // The device is used through this pointer from here on, so a failure has to stop the test.
    ASSERT_EQ(system->CreateDevice(0, GFX_DEVTYPE_REF, nullptr, GFX_CREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
              S_OK);
    ASSERT_EQ(device, system->LastDevice());
    GfxCaps caps;
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.m_DeviceType, GFX_DEVTYPE_REF);
    // Creations are counted per device type, so the refused HAL request does not show in this
    // number. The flags checked next are likewise those of the REF call, not the HAL one.
    EXPECT_EQ(system->CreateDeviceCount(GFX_DEVTYPE_REF), 1u);
    EXPECT_EQ(system->LastBehaviorFlags(), GFX_CREATE_SOFTWARE_VERTEXPROCESSING);
    // Reaching zero shows that LastDevice() is a borrowed pointer: the system keeps no reference
    // of its own. The device goes first, then the system.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(system->Release(), 0u);
}

TEST(GfxResultTextTest, KnownCodesHaveNameAndDescriptionAndOthersSomeText)
{
    EXPECT_STREQ(GfxResultText::Name(GFXERR_INVALIDCALL), "GFXERR_INVALIDCALL");
    EXPECT_STREQ(GfxResultText::Description(GFXERR_INVALIDCALL), "Invalid call");
    // The code is 0x8876086C. Its top bit is set, so as a signed 32-bit number it is negative,
    // which is what marks an HRESULT as a failure.
    EXPECT_EQ(static_cast<int32_t>(GFXERR_INVALIDCALL), -2005530516);
    EXPECT_STREQ(GfxResultText::Name(GFXERR_OUTOFVIDEOMEMORY), "GFXERR_OUTOFVIDEOMEMORY");
    // A code missing from the table still gives printable text for both questions, so messages can
    // be built without a null check.
    EXPECT_STREQ(GfxResultText::Name(GfxMakeResult(0x82000005u)), "Unknown");
    EXPECT_STREQ(GfxResultText::Description(GfxMakeResult(0x82000005u)), "n/a");
}

// The knobs the device-catalogue tests turn: refused format pairs, multisample types per
// surface format, the depth formats on offer and a device type whose caps query fails.
TEST(RecordingSystemTest, KnobsRefuseWhatTheTestDescribes)
{
    RecordingSystem* system = RecordingSystem::Create();
    RecordingAdapter& adapter = system->Adapters()[0];
    // A refusal needs both halves to match. The checks below keep the first format and change the
    // second, then the reverse, and both are accepted.
    adapter.m_vRefusedFormatPairs = {{GFX_FMT_R5G6B5, GFX_FMT_A8R8G8B8}};
    // Each entry is surface format, multisample type and the quality count reported for it. Type 4
    // on X8R8G8B8 therefore answers 3, while type 2 has no entry and is refused.
    adapter.m_vMultisamples = {{GFX_FMT_X8R8G8B8, 0, 1}, {GFX_FMT_X8R8G8B8, 4, 3}};
    // Assigning replaces the default list, so D24S8 is now refused both as a surface format and in
    // the depth-stencil match.
    adapter.m_vDepthFormats = {GFX_FMT_D16};
    adapter.m_bRefCapsFail = true;

    EXPECT_EQ(system->CheckDeviceType(0, GFX_DEVTYPE_HAL, GFX_FMT_R5G6B5, GFX_FMT_A8R8G8B8, false),
              GFXERR_NOTAVAILABLE);
    EXPECT_EQ(system->CheckDeviceType(0, GFX_DEVTYPE_HAL, GFX_FMT_R5G6B5, GFX_FMT_X8R8G8B8, false), S_OK);
    EXPECT_EQ(system->CheckDeviceType(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8, true), S_OK);

    uint32_t quality = 0;
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, true, 4, &quality), S_OK);
    EXPECT_EQ(quality, 3u);
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, true, 2, &quality),
              GFXERR_NOTAVAILABLE);
    // A format without an entry still takes type 0 only.
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, GFX_FMT_D16, true, 0, nullptr), S_OK);
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, GFX_FMT_D16, true, 4, nullptr),
              GFXERR_NOTAVAILABLE);

    EXPECT_EQ(system->CheckDeviceFormat(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_USAGE_DEPTHSTENCIL,
                                        GFX_RTYPE_SURFACE, GFX_FMT_D24S8),
              GFXERR_NOTAVAILABLE);
    EXPECT_EQ(system->CheckDepthStencilMatch(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, GFX_FMT_D16),
              S_OK);
    EXPECT_EQ(system->CheckDepthStencilMatch(0, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, GFX_FMT_D24S8),
              GFXERR_NOTAVAILABLE);

    GfxCaps caps;
    // The knob covers REF alone; the HAL query after it still fills the structure.
    EXPECT_EQ(system->GetDeviceCaps(0, GFX_DEVTYPE_REF, &caps), GFXERR_NOTAVAILABLE);
    ASSERT_EQ(system->GetDeviceCaps(0, GFX_DEVTYPE_HAL, &caps), S_OK);
    // Fixed-function lights are computed on the device, so hardware vertex processing passes
    // an acceptance test that asks for them.
    EXPECT_EQ(caps.m_uVertexProcessingCaps & (GFX_VTXPCAPS_DIRECTIONALLIGHTS | GFX_VTXPCAPS_POSITIONALLIGHTS),
              GFX_VTXPCAPS_DIRECTIONALLIGHTS | GFX_VTXPCAPS_POSITIONALLIGHTS);
    EXPECT_EQ(system->Release(), 0u);
}
