// The format answers shared by the graphics systems.
#include "platform/gfx/GfxSystem.h"

#include "platform/gfx/GfxDeviceState.h"
#include "platform/gfx/TextureCodec.h"

// Answers format and capability questions from fixed rules, with no state and no driver query.
// CheckFormat picks a rule by usage first and resource type second, handing the format to one of
// the predicates here or to TextureCodec. DeviceCaps fills a capability record whose limits come
// from the same constants that size the arrays in GfxDeviceState.
bool GfxFormatRules::IsDisplayFormat(GfxFormat format)
{
    return format == GFX_FMT_X8R8G8B8 || format == GFX_FMT_R5G6B5 || format == GFX_FMT_X1R5G5B5;
}

bool GfxFormatRules::IsBackBufferFormat(GfxFormat format)
{
    // Drawn into 8 bits per channel either way; the smaller formats just get more.
    return format == GFX_FMT_A8R8G8B8 || format == GFX_FMT_X8R8G8B8 || format == GFX_FMT_R5G6B5 ||
           format == GFX_FMT_X1R5G5B5 || format == GFX_FMT_A1R5G5B5;
}

bool GfxFormatRules::IsDepthStencilFormat(GfxFormat format)
{
    return format == GFX_FMT_D24S8 || format == GFX_FMT_D24X8 || format == GFX_FMT_D16;
}

// The first matching usage bit decides: with both bits set (0x3), only the depth-stencil rule is
// applied.
HRESULT GfxFormatRules::CheckFormat(uint32_t usage, GfxResourceType resourceType, GfxFormat format)
{
    if (usage & GFX_USAGE_DEPTHSTENCIL)
        return resourceType == GFX_RTYPE_SURFACE && IsDepthStencilFormat(format) ? S_OK : GFXERR_NOTAVAILABLE;
    // The resource type is not looked at here, so a texture and a surface get the same answer.
    if (usage & GFX_USAGE_RENDERTARGET)
        return IsBackBufferFormat(format) ? S_OK : GFXERR_NOTAVAILABLE;
    if (resourceType == GFX_RTYPE_TEXTURE)
        return TextureCodec::IsTextureFormat(format) ? S_OK : GFXERR_NOTAVAILABLE;
    // Reached by surfaces without either usage bit and by vertex and index buffers.
    return GFXERR_NOTAVAILABLE;
}

GfxCaps GfxFormatRules::DeviceCaps(uint32_t adapter, GfxDeviceType type)
{
    // Fields not assigned below stay 0, so m_uPrimitiveMiscCaps reports no capability.
    GfxCaps caps{};
    caps.m_DeviceType = type;
    caps.m_uAdapterOrdinal = adapter;
    caps.m_uDevCaps = GFX_DEVCAPS_HWTRANSFORMANDLIGHT;
    caps.m_uPresentationIntervals = GFX_PRESENT_INTERVAL_IMMEDIATE | GFX_PRESENT_INTERVAL_ONE;
    // Fixed-function lighting runs in the driver for both types, so hardware vertex
    // processing can light the scene.
    caps.m_uVertexProcessingCaps = GFX_VTXPCAPS_DIRECTIONALLIGHTS | GFX_VTXPCAPS_POSITIONALLIGHTS;
    // Packed as major << 8 | minor, so 2.0 is 0x200.
    caps.m_uVertexShaderVersion = GfxShaderVersion(2, 0);
    caps.m_uPixelShaderVersion = GfxShaderVersion(2, 0);
    caps.m_uMaxVertexShaderConst = GFX_VS_CONSTANT_COUNT;
    caps.m_uMaxTextureWidth = 16384;
    caps.m_uMaxTextureHeight = 16384;
    caps.m_uMaxActiveLights = GFX_MAX_LIGHTS;
    caps.m_uMaxTextureBlendStages = GFX_MAX_STAGES;
    caps.m_uMaxSimultaneousTextures = GFX_MAX_STAGES;
    return caps;
}
