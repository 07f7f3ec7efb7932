// Everything a device remembers between calls: render, stage and sampler states,
// transforms, light and material, bindings and the shader constant registers.
// Both devices keep one; the recording device copies it at every draw so a test can
// ask what the effective state of that draw was.
#pragma once

#include "platform/gfx/GfxResource.h"

constexpr uint32_t GFX_VS_CONSTANT_COUNT = 256;
constexpr uint32_t GFX_PS_CONSTANT_COUNT = 32;
constexpr uint32_t GFX_TEXTURE_MATRIX_COUNT = 8;

struct GfxDeviceState
{
    uint32_t m_uRenderState[GFX_RS_COUNT];
    uint32_t m_uStageState[GFX_MAX_STAGES][GFX_TSS_COUNT];
    uint32_t m_uSamplerState[GFX_MAX_STAGES][GFX_SAMP_COUNT];

    Matrix4 m_mWorld;
    Matrix4 m_mView;
    Matrix4 m_mProjection;
    Matrix4 m_mTexture[GFX_TEXTURE_MATRIX_COUNT];

    GfxMaterial m_Material;
    GfxLight m_Lights[GFX_MAX_LIGHTS];
    bool m_bLightEnabled[GFX_MAX_LIGHTS];

    // Bindings are borrowed: the device keeps them for comparison only and never
    // dereferences one that its owner has released while it was bound.
    GfxTexture* m_pTextures[GFX_MAX_STAGES];
    GfxVertexBuffer* m_pStream;
    uint32_t m_uStreamOffset;
    uint32_t m_uStreamStride;
    GfxIndexBuffer* m_pIndices;
    GfxVertexShader* m_pVertexShader;
    GfxPixelShader* m_pPixelShader;
    GfxVertexDeclaration* m_pDeclaration;
    uint32_t m_uFVF;
    // SetFVF and SetVertexDeclaration both set the vertex layout; the later call wins.
    bool m_bUsesFVF;

    float m_fVSConstants[GFX_VS_CONSTANT_COUNT][4];
    float m_fPSConstants[GFX_PS_CONSTANT_COUNT][4];

    // The state of a new device, and of a device after Reset. autoDepth: the device has
    // an automatic depth buffer, which turns the depth test on.
    void SetDefaults(bool autoDepth);
};

// The default light: a white directional light pointing down +z.
GfxLight GfxDefaultLight();
