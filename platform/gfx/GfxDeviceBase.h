// The part of a graphics device that does not depend on how it draws: reference counts,
// the objects it creates (kept in system memory), state bookkeeping, argument checks and
// the device rules (reset, lost state). GlDevice and RecordingDevice derive from it and
// supply the drawing, clearing, presenting and shader checks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceState.h"

// Every device call, for the recording device's log and its failure injection.
enum GfxCallKind : uint32_t
{
    GFX_CALL_GET_DEVICE_CAPS,
    GFX_CALL_TEST_COOPERATIVE_LEVEL,
    GFX_CALL_RESET,
    GFX_CALL_PRESENT,
    GFX_CALL_GET_BACK_BUFFER_DESC,
    GFX_CALL_CREATE_VERTEX_BUFFER,
    GFX_CALL_CREATE_INDEX_BUFFER,
    GFX_CALL_CREATE_TEXTURE,
    GFX_CALL_CREATE_VERTEX_DECLARATION,
    GFX_CALL_CREATE_VERTEX_SHADER,
    GFX_CALL_CREATE_PIXEL_SHADER,
    GFX_CALL_SET_VERTEX_SHADER,
    GFX_CALL_SET_PIXEL_SHADER,
    GFX_CALL_SET_VERTEX_DECLARATION,
    GFX_CALL_SET_FVF,
    GFX_CALL_SET_VERTEX_SHADER_CONSTANT,
    GFX_CALL_SET_PIXEL_SHADER_CONSTANT,
    GFX_CALL_SET_TRANSFORM,
    GFX_CALL_GET_TRANSFORM,
    GFX_CALL_SET_MATERIAL,
    GFX_CALL_SET_LIGHT,
    GFX_CALL_LIGHT_ENABLE,
    GFX_CALL_SET_RENDER_STATE,
    GFX_CALL_GET_RENDER_STATE,
    GFX_CALL_SET_TEXTURE_STAGE_STATE,
    GFX_CALL_GET_TEXTURE_STAGE_STATE,
    GFX_CALL_SET_SAMPLER_STATE,
    GFX_CALL_GET_SAMPLER_STATE,
    GFX_CALL_SET_TEXTURE,
    GFX_CALL_SET_STREAM_SOURCE,
    GFX_CALL_SET_INDICES,
    GFX_CALL_DRAW_PRIMITIVE,
    GFX_CALL_DRAW_INDEXED_PRIMITIVE,
    GFX_CALL_CLEAR,
    GFX_CALL_BEGIN_SCENE,
    GFX_CALL_END_SCENE,
    GFX_CALL_COUNT
};

// One draw, with its arguments resolved.
struct GfxDrawCall
{
    bool m_bIndexed;
    GfxPrimitiveType m_Type;
    uint32_t m_uStartVertex;  // DrawPrimitive
    int32_t m_iBaseVertex;    // DrawIndexedPrimitive
    uint32_t m_uMinIndex;
    uint32_t m_uVertexCount;
    uint32_t m_uStartIndex;
    uint32_t m_uPrimitiveCount;
    uint32_t m_uElementCount;  // vertices or indices the primitives use
};

// The vertex elements the current layout feeds, from the FVF code or the declaration.
struct GfxVertexLayout
{
    bool m_bPretransformed;
    bool m_bHasNormal;
    bool m_bHasColor;
    uint32_t m_uTexCoordSets;
    uint32_t m_uPositionOffset, m_uNormalOffset, m_uColorOffset, m_uTexCoordOffset;
    uint32_t m_uPositionFloats;  // 3, or 4 for pre-transformed
};

class GfxDeviceBase : public GfxDevice
{
public:
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetDeviceCaps(GfxCaps* caps) override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(const GfxPresentParameters* params) override;
    HRESULT Present() override;
    HRESULT GetBackBufferDesc(GfxSurfaceDesc* desc) override;

    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                               GfxVertexBuffer** out) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, GfxFormat format, GfxPool pool,
                              GfxIndexBuffer** out) override;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                          GfxPool pool, GfxTexture** out) override;
    HRESULT CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) override;
    HRESULT CreateVertexShader(const char* source, GfxVertexShader** out) override;
    HRESULT CreatePixelShader(const char* source, GfxPixelShader** out) override;

    HRESULT SetVertexShader(GfxVertexShader* shader) override;
    HRESULT SetPixelShader(GfxPixelShader* shader) override;
    HRESULT SetVertexDeclaration(GfxVertexDeclaration* declaration) override;
    HRESULT SetFVF(uint32_t fvf) override;
    HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;

    HRESULT SetTransform(GfxTransformType type, const Matrix4* matrix) override;
    HRESULT GetTransform(GfxTransformType type, Matrix4* matrix) override;
    HRESULT SetMaterial(const GfxMaterial* material) override;
    HRESULT SetLight(uint32_t index, const GfxLight* light) override;
    HRESULT LightEnable(uint32_t index, bool enable) override;

    HRESULT SetRenderState(GfxRenderStateType state, uint32_t value) override;
    HRESULT GetRenderState(GfxRenderStateType state, uint32_t* value) override;
    HRESULT SetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t value) override;
    HRESULT GetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t* value) override;
    HRESULT SetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t value) override;
    HRESULT GetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t* value) override;
    HRESULT SetTexture(uint32_t stage, GfxTexture* texture) override;

    HRESULT SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    HRESULT SetIndices(GfxIndexBuffer* buffer) override;
    HRESULT DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) override;

    HRESULT Clear(uint32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
                  uint32_t stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;

    // What the device holds now.
    const GfxDeviceState& State() const { return m_State; }
    const GfxPresentParameters& PresentParameters() const { return m_PresentParams; }
    // Objects of a pool that their creators still hold.
    uint32_t LiveObjectCount(GfxPool pool) const;
    bool InScene() const { return m_bInScene; }

    // The elements a layout feeds; false when the layout cannot be drawn.
    static bool DescribeLayout(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount,
                               bool usesFvf, GfxVertexLayout* layout);
    static uint32_t FvfStride(uint32_t fvf);

    // The bytes behind an object of this device, for drawing and for tests that read
    // back what was written; null for an object of another device.
    const uint8_t* BufferBytes(const GfxVertexBuffer* buffer) const;
    const uint8_t* BufferBytes(const GfxIndexBuffer* buffer) const;
    const uint8_t* TextureLevelBytes(const GfxTexture* texture, uint32_t level, uint32_t* size) const;
    // Rises with every unlock of the texture, so a device can upload it lazily.
    uint64_t TextureVersion(const GfxTexture* texture) const;
    // Rises with every unlock of a vertex or index buffer.
    uint64_t BufferVersion(const GfxUnknown* buffer) const;

    // Objects call these as their references come and go.
    void ChildCreated(GfxPool pool);
    void ChildReleased(GfxPool pool);
    void ChildDestroyed(const GfxUnknown* object);

protected:
    GfxDeviceBase(const GfxCaps& caps, const GfxPresentParameters& params);
    ~GfxDeviceBase() override;

    // Called at the start of every call with up to three of its arguments (which ones:
    // GfxCallRecord); a failure code makes the call fail with it.
    virtual HRESULT OnCall(GfxCallKind kind, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0);
    // Called with the result of every call.
    virtual void OnCallDone(GfxCallKind kind, HRESULT result);

    virtual HRESULT DoReset(const GfxPresentParameters& params) = 0;
    virtual HRESULT DoPresent() = 0;
    virtual void DoClear(uint32_t flags, GfxColor color, float z, uint32_t stencil) = 0;
    virtual void DoDraw(const GfxDrawCall& call, const GfxVertexLayout& layout) = 0;
    // A shader program's text is checked (compiled) when it is created.
    virtual HRESULT DoCheckShader(bool vertex, const char* source) = 0;
    // An object of this device is about to be freed.
    virtual void OnObjectDestroyed(const GfxUnknown* object);

    // Marks the device lost (canReset: TestCooperativeLevel reports that Reset will work).
    void SetLostState(bool lost, bool canReset);
    bool IsLost() const { return m_bLost; }
    // Called before TestCooperativeLevel and Present look at the lost state, so a device
    // can follow what happened to its window.
    virtual void UpdateLostState() {}
    // Releases the device's own hold on everything bound; called before the device dies.
    void UnbindAll();

    GfxCaps m_Caps;
    GfxPresentParameters m_PresentParams;
    GfxDeviceState m_State;

private:
    template <typename T>
    void Rebind(T*& slot, T* object);
    HRESULT CheckDrawable(const GfxDrawCall& call, GfxVertexLayout* layout) const;
    HRESULT Finish(GfxCallKind kind, HRESULT result);
    bool Owns(const GfxUnknown* object) const;

    uint32_t m_uRefs;
    uint32_t m_uLive[3];
    bool m_bLost;
    bool m_bCanReset;
    bool m_bInScene;
};
