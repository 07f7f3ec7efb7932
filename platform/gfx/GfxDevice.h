// The graphics device the renderer and the application shell draw through.
//
// Contract for every implementation (the OpenGL device and the recording fake):
// - A new device, and a device after a successful Reset, holds the default state of
//   GfxDeviceState::SetDefaults: cull counter-clockwise, depth test on with an automatic
//   depth buffer and less-or-equal, stencil masks all ones, stage 0 modulating the
//   texture with the diffuse colour, stage 1 and up disabled, ambient 0, no light on,
//   nothing bound.
// - Reset fails with GFXERR_INVALIDCALL while any default-pool object lives.
// - Creation calls set *out to null on failure. Every call accepts null objects where
//   an object is bound (binding null unbinds) and never dereferences a null out pointer;
//   the renderer does not test results, so a failed call must only leave its work undone.
// - While the device is lost, drawing calls succeed and do nothing, Present returns
//   GFXERR_DEVICELOST, and TestCooperativeLevel says when Reset can bring it back.
#pragma once

#include "platform/gfx/GfxResource.h"

class GfxDevice : public GfxUnknown
{
public:
    virtual HRESULT GetDeviceCaps(GfxCaps* caps) = 0;
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Reset(const GfxPresentParameters* params) = 0;
    virtual HRESULT Present() = 0;
    // The description of back buffer 0.
    virtual HRESULT GetBackBufferDesc(GfxSurfaceDesc* desc) = 0;

    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                       GfxVertexBuffer** out) = 0;
    virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, GfxFormat format, GfxPool pool,
                                      GfxIndexBuffer** out) = 0;
    // levels 0 means the full chain down to 1 x 1.
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  GfxFormat format, GfxPool pool, GfxTexture** out) = 0;
    virtual HRESULT CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) = 0;
    virtual HRESULT CreateVertexShader(const char* source, GfxVertexShader** out) = 0;
    virtual HRESULT CreatePixelShader(const char* source, GfxPixelShader** out) = 0;

    virtual HRESULT SetVertexShader(GfxVertexShader* shader) = 0;
    virtual HRESULT SetPixelShader(GfxPixelShader* shader) = 0;
    virtual HRESULT SetVertexDeclaration(GfxVertexDeclaration* declaration) = 0;
    virtual HRESULT SetFVF(uint32_t fvf) = 0;
    // count is in four-float registers.
    virtual HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;

    virtual HRESULT SetTransform(GfxTransformType type, const Matrix4* matrix) = 0;
    virtual HRESULT GetTransform(GfxTransformType type, Matrix4* matrix) = 0;
    virtual HRESULT SetMaterial(const GfxMaterial* material) = 0;
    virtual HRESULT SetLight(uint32_t index, const GfxLight* light) = 0;
    virtual HRESULT LightEnable(uint32_t index, bool enable) = 0;

    virtual HRESULT SetRenderState(GfxRenderStateType state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(GfxRenderStateType state, uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t* value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t value) = 0;
    virtual HRESULT GetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t* value) = 0;
    virtual HRESULT SetTexture(uint32_t stage, GfxTexture* texture) = 0;

    virtual HRESULT SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual HRESULT SetIndices(GfxIndexBuffer* buffer) = 0;
    virtual HRESULT DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;

    // rects must be null (the whole target) when count is 0.
    virtual HRESULT Clear(uint32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
};
