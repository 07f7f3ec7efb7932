// A device that forwards every call to another device but reports the shader versions
// it is given, so a test or benchmark can draw the fixed-function path on the OpenGL
// device (which always offers shaders 2.0).
#pragma once

#include "platform/gfx/GfxDevice.h"

// The override reaches no further than GetDeviceCaps. Resources are made by the inner device,
// state lives there and draws run there, so code steers clear of shaders only if it chooses its
// path from the reported caps. No state is copied here, and changes made directly on the inner
// device are visible through this one.
class CapsOverrideDevice final : public GfxDevice
{
public:
    // inner is borrowed and must outlive this device.
    CapsOverrideDevice(GfxDevice* inner, uint32_t vertexShaderVersion, uint32_t pixelShaderVersion)
        : m_pInner(inner), m_uVertexShaderVersion(vertexShaderVersion), m_uPixelShaderVersion(pixelShaderVersion)
    {
    }
    // Releases nothing: the inner device is borrowed, and its reference count is left as it
    // stands.
    ~CapsOverrideDevice() override = default;

    // The count belongs to the inner device. A reference taken here keeps that device alive, not
    // this wrapper, whose lifetime is up to whoever created it.
    uint32_t AddRef() override { return m_pInner->AddRef(); }
    // Gives up a reference on the inner device and does not delete the wrapper, even when the
    // returned count is 0. Calls must be balanced with AddRef, or the owner of the inner device
    // loses its reference.
    uint32_t Release() override { return m_pInner->Release(); }

    // The other capabilities stay as the inner device reports them. On failure or with a null
    // pointer nothing is overwritten, and the inner device's result is returned as it is.
    HRESULT GetDeviceCaps(GfxCaps* caps) override
    {
        // The inner device fills the structure first; in the other order it would overwrite the
        // two versions.
        HRESULT hr = m_pInner->GetDeviceCaps(caps);
        if (GfxSucceeded(hr) && caps != nullptr)
        {
            caps->m_uVertexShaderVersion = m_uVertexShaderVersion;
            caps->m_uPixelShaderVersion = m_uPixelShaderVersion;
        }
        return hr;
    }
    HRESULT TestCooperativeLevel() override { return m_pInner->TestCooperativeLevel(); }
    // Resets the inner device, with its own rules about which resources may still exist. The two
    // stored versions are untouched, so the caps read the same afterwards.
    HRESULT Reset(const GfxPresentParameters* params) override { return m_pInner->Reset(params); }
    HRESULT Present() override { return m_pInner->Present(); }
    HRESULT GetBackBufferDesc(GfxSurfaceDesc* desc) override { return m_pInner->GetBackBufferDesc(desc); }

    // The buffer handed back is the inner device's own object, not a wrapper. That is why the Set
    // calls below can pass such pointers straight on.
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                               GfxVertexBuffer** out) override
    {
        return m_pInner->CreateVertexBuffer(length, usage, fvf, pool, out);
    }
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, GfxFormat format, GfxPool pool,
                              GfxIndexBuffer** out) override
    {
        return m_pInner->CreateIndexBuffer(length, usage, format, pool, out);
    }
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                          GfxPool pool, GfxTexture** out) override
    {
        return m_pInner->CreateTexture(width, height, levels, usage, format, pool, out);
    }
    HRESULT CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) override
    {
        return m_pInner->CreateVertexDeclaration(elements, out);
    }
    // Not held back by the reported version: even with 1.1 in the caps, the source still goes to
    // the inner device, which decides whether it compiles.
    HRESULT CreateVertexShader(const char* source, GfxVertexShader** out) override
    {
        return m_pInner->CreateVertexShader(source, out);
    }
    HRESULT CreatePixelShader(const char* source, GfxPixelShader** out) override
    {
        return m_pInner->CreatePixelShader(source, out);
    }

    HRESULT SetVertexShader(GfxVertexShader* shader) override { return m_pInner->SetVertexShader(shader); }
    HRESULT SetPixelShader(GfxPixelShader* shader) override { return m_pInner->SetPixelShader(shader); }
    HRESULT SetVertexDeclaration(GfxVertexDeclaration* declaration) override
    {
        return m_pInner->SetVertexDeclaration(declaration);
    }
    HRESULT SetFVF(uint32_t fvf) override { return m_pInner->SetFVF(fvf); }
    HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override
    {
        return m_pInner->SetVertexShaderConstantF(start, data, count);
    }
    HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override
    {
        return m_pInner->SetPixelShaderConstantF(start, data, count);
    }

    // Transforms, material and lights are what the fixed-function path draws with. They are passed
    // on unchanged, so the inner device must implement that path itself; nothing is emulated here.
    HRESULT SetTransform(GfxTransformType type, const Matrix4* matrix) override
    {
        return m_pInner->SetTransform(type, matrix);
    }
    HRESULT GetTransform(GfxTransformType type, Matrix4* matrix) override
    {
        return m_pInner->GetTransform(type, matrix);
    }
    HRESULT SetMaterial(const GfxMaterial* material) override { return m_pInner->SetMaterial(material); }
    HRESULT SetLight(uint32_t index, const GfxLight* light) override { return m_pInner->SetLight(index, light); }
    HRESULT LightEnable(uint32_t index, bool enable) override { return m_pInner->LightEnable(index, enable); }

    HRESULT SetRenderState(GfxRenderStateType state, uint32_t value) override
    {
        return m_pInner->SetRenderState(state, value);
    }
    // Answered by the inner device, so a value set before this wrapper existed is returned as
    // well.
    HRESULT GetRenderState(GfxRenderStateType state, uint32_t* value) override
    {
        return m_pInner->GetRenderState(state, value);
    }
    HRESULT SetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t value) override
    {
        return m_pInner->SetTextureStageState(stage, type, value);
    }
    HRESULT GetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t* value) override
    {
        return m_pInner->GetTextureStageState(stage, type, value);
    }
    HRESULT SetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t value) override
    {
        return m_pInner->SetSamplerState(sampler, type, value);
    }
    HRESULT GetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t* value) override
    {
        return m_pInner->GetSamplerState(sampler, type, value);
    }
    HRESULT SetTexture(uint32_t stage, GfxTexture* texture) override { return m_pInner->SetTexture(stage, texture); }

    HRESULT SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) override
    {
        return m_pInner->SetStreamSource(stream, buffer, offset, stride);
    }
    HRESULT SetIndices(GfxIndexBuffer* buffer) override { return m_pInner->SetIndices(buffer); }
    HRESULT DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override
    {
        return m_pInner->DrawPrimitive(type, startVertex, primitiveCount);
    }
    // Draws with whatever shaders, textures and buffers are set on the inner device at that
    // moment, including any set there directly.
    HRESULT DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) override
    {
        return m_pInner->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
    }

    HRESULT Clear(uint32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
                  uint32_t stencil) override
    {
        return m_pInner->Clear(count, rects, flags, color, z, stencil);
    }
    HRESULT BeginScene() override { return m_pInner->BeginScene(); }
    HRESULT EndScene() override { return m_pInner->EndScene(); }

private:
    // Borrowed and used without a null check, so it must be a valid device for as long as calls
    // are made here.
    GfxDevice* m_pInner;
    // Copied over the caps field unchanged, so it must use the same encoding, as
    // GfxShaderVersion(1, 1) produces.
    uint32_t m_uVertexShaderVersion;
    uint32_t m_uPixelShaderVersion;
};
