// Default device state, written from what the renderer relies on after creation and
// after every reset.
#include "platform/gfx/GfxDeviceState.h"

#include <cstring>

// Builds the state a device starts from. SetDefaults clears the whole GfxDeviceState and then
// writes the values whose default is not zero, repeating some zeros for clarity. It fills the
// light slots through GfxDefaultLight, which zeroes a light before setting its type, colour and
// direction, so range, attenuation and cone angles stay 0.
GfxLight GfxDefaultLight()
{
    GfxLight light{};
    light.m_Type = GFX_LIGHT_DIRECTIONAL;
    light.m_Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.m_vDirection = {0.0f, 0.0f, 1.0f};
    return light;
}

// Bindings become null without a Release, which fits pointers the state only borrows. Calling it
// again discards everything set since the last call.
void GfxDeviceState::SetDefaults(bool autoDepth)
{
    // Must come first, as it would wipe anything written earlier. It also supplies the defaults
    // not written below: material, shader constants, bindings and light switches. A new member
    // must therefore tolerate being filled with zero bytes.
    std::memset(this, 0, sizeof(*this));

    uint32_t* rs = m_uRenderState;
    rs[GFX_RS_ZENABLE] = autoDepth ? GFX_ZB_TRUE : GFX_ZB_FALSE;
    rs[GFX_RS_FILLMODE] = 3;   // solid
    rs[GFX_RS_SHADEMODE] = 2;  // Gouraud
    rs[GFX_RS_ZWRITEENABLE] = 1;
    rs[GFX_RS_ALPHATESTENABLE] = 0;
    rs[GFX_RS_LASTPIXEL] = 1;
    rs[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
    rs[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
    rs[GFX_RS_CULLMODE] = GFX_CULL_CCW;
    rs[GFX_RS_ZFUNC] = GFX_CMP_LESSEQUAL;
    rs[GFX_RS_ALPHAREF] = 0;
    rs[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
    rs[GFX_RS_DITHERENABLE] = 0;
    rs[GFX_RS_ALPHABLENDENABLE] = 0;
    rs[GFX_RS_FOGENABLE] = 0;
    rs[GFX_RS_SPECULARENABLE] = 0;
    rs[GFX_RS_STENCILENABLE] = 0;
    rs[GFX_RS_STENCILFAIL] = GFX_STENCILOP_KEEP;
    rs[GFX_RS_STENCILZFAIL] = GFX_STENCILOP_KEEP;
    rs[GFX_RS_STENCILPASS] = GFX_STENCILOP_KEEP;
    rs[GFX_RS_STENCILFUNC] = GFX_CMP_ALWAYS;
    rs[GFX_RS_STENCILREF] = 0;
    rs[GFX_RS_STENCILMASK] = 0xFFFFFFFFu;
    rs[GFX_RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[GFX_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[GFX_RS_LIGHTING] = 1;
    rs[GFX_RS_AMBIENT] = 0;
    rs[GFX_RS_COLORVERTEX] = 1;
    rs[GFX_RS_LOCALVIEWER] = 1;
    rs[GFX_RS_NORMALIZENORMALS] = 0;
    rs[GFX_RS_DIFFUSEMATERIALSOURCE] = 1;   // vertex colour 1
    rs[GFX_RS_SPECULARMATERIALSOURCE] = 2;  // vertex colour 2
    rs[GFX_RS_AMBIENTMATERIALSOURCE] = 0;   // material
    rs[GFX_RS_EMISSIVEMATERIALSOURCE] = 0;  // material
    rs[GFX_RS_COLORWRITEENABLE] = 0xF;
    rs[GFX_RS_BLENDOP] = 1;  // add

    for (uint32_t stage = 0; stage < GFX_MAX_STAGES; ++stage)
    {
        uint32_t* ts = m_uStageState[stage];
        // Only stage 0 combines anything at the start.
        ts[GFX_TSS_COLOROP] = stage == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        ts[GFX_TSS_COLORARG1] = GFX_TA_TEXTURE;
        ts[GFX_TSS_COLORARG2] = GFX_TA_CURRENT;
        ts[GFX_TSS_ALPHAOP] = stage == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        ts[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        ts[GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
        // Each stage reads its own coordinate set: stage 3 stores 3, whose high word 0 means the
        // coordinates pass through unchanged.
        ts[GFX_TSS_TEXCOORDINDEX] = stage;
        ts[GFX_TSS_TEXTURETRANSFORMFLAGS] = GFX_TTFF_DISABLE;

        uint32_t* ss = m_uSamplerState[stage];
        ss[GFX_SAMP_ADDRESSU] = GFX_TADDRESS_WRAP;
        ss[GFX_SAMP_ADDRESSV] = GFX_TADDRESS_WRAP;
        ss[GFX_SAMP_ADDRESSW] = GFX_TADDRESS_WRAP;
        ss[GFX_SAMP_BORDERCOLOR] = 0;
        ss[GFX_SAMP_MAGFILTER] = GFX_TEXF_POINT;
        ss[GFX_SAMP_MINFILTER] = GFX_TEXF_POINT;
        ss[GFX_SAMP_MIPFILTER] = GFX_TEXF_NONE;
    }

    // The memset left all-zero matrices, which would collapse every vertex to one point.
    m_mWorld = MatrixIdentity();
    m_mView = MatrixIdentity();
    m_mProjection = MatrixIdentity();
    for (Matrix4& m : m_mTexture)
        m = MatrixIdentity();

    // Filled but not switched on: m_bLightEnabled is still false for each slot.
    for (GfxLight& light : m_Lights)
        light = GfxDefaultLight();

    m_uStreamStride = 0;
    m_bUsesFVF = true;
}
