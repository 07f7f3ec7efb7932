// A graphics device for tests: it draws nothing, records every call with its result and
// every draw with the effective state at that moment, enforces the same device rules as
// the OpenGL device (no Reset while a default-pool object lives, Reset back to the
// default state, the lost state), and can be told to fail any call.
#pragma once

#include <vector>

#include "platform/gfx/GfxDeviceBase.h"

// One call: its kind, its result and up to three arguments, by kind:
//   SET_RENDER_STATE (state, value), GET_RENDER_STATE (state),
//   SET_TEXTURE_STAGE_STATE and SET_SAMPLER_STATE (stage, type, value), the GETs (stage, type),
//   SET_TEXTURE (stage), SET_TRANSFORM and GET_TRANSFORM (type), SET_FVF (fvf),
//   SET_*_SHADER_CONSTANT (start, count), SET_LIGHT (index), LIGHT_ENABLE (index, 0 or 1),
//   SET_STREAM_SOURCE (stream, offset, stride), DRAW_PRIMITIVE (type, start vertex, primitives),
//   DRAW_INDEXED_PRIMITIVE (type, start index, primitives), CLEAR (flags, colour, stencil),
//   CREATE_VERTEX_BUFFER (length, usage, pool), CREATE_INDEX_BUFFER (length, format, pool),
//   CREATE_TEXTURE (width, height, format); 0 for the others.
struct GfxCallRecord
{
    GfxCallKind m_Kind;
    HRESULT m_Result;
    uint32_t m_uArgs[3];
};

struct GfxDrawRecord
{
    GfxDrawCall m_Call;
    GfxVertexLayout m_Layout;
    GfxDeviceState m_State;
};

struct GfxClearRecord
{
    uint32_t m_uFlags;
    GfxColor m_Color;
    float m_fZ;
    uint32_t m_uStencil;
};

class RecordingDevice final : public GfxDeviceBase
{
public:
    // A device with one reference; Release it like any device.
    static RecordingDevice* Create(const GfxPresentParameters& params, const GfxCaps& caps = DefaultCaps());
    // A hardware device with vertex and pixel shaders 2.0.
    static GfxCaps DefaultCaps();
    // A 640 x 480 windowed back buffer with a 24-bit depth and 8-bit stencil buffer.
    static GfxPresentParameters DefaultParameters();

    // Makes a later call of this kind fail with code: after skip calls of that kind have
    // gone through, the next one fails. Several failures may be queued.
    void FailCall(GfxCallKind kind, HRESULT code = E_FAIL, uint32_t skip = 0);
    // Marks the device lost; canReset: TestCooperativeLevel already reports it resettable.
    void SetLost(bool lost, bool canReset = false) { SetLostState(lost, canReset); }

    const std::vector<GfxCallRecord>& Calls() const { return m_vCalls; }
    const std::vector<GfxDrawRecord>& Draws() const { return m_vDraws; }
    const std::vector<GfxClearRecord>& Clears() const { return m_vClears; }
    uint32_t CallCount(GfxCallKind kind) const;
    uint32_t PresentCount() const { return m_uPresents; }
    uint32_t ResetCount() const { return m_uResets; }
    void ClearRecords();

private:
    struct PendingFailure
    {
        GfxCallKind m_Kind;
        HRESULT m_Code;
        uint32_t m_uSkip;
    };

    RecordingDevice(const GfxPresentParameters& params, const GfxCaps& caps);

    HRESULT OnCall(GfxCallKind kind, uint32_t a0, uint32_t a1, uint32_t a2) override;
    void OnCallDone(GfxCallKind kind, HRESULT result) override;
    HRESULT DoReset(const GfxPresentParameters& params) override;
    HRESULT DoPresent() override;
    void DoClear(uint32_t flags, GfxColor color, float z, uint32_t stencil) override;
    void DoDraw(const GfxDrawCall& call, const GfxVertexLayout& layout) override;
    HRESULT DoCheckShader(bool vertex, const char* source) override;

    std::vector<PendingFailure> m_vFailures;
    std::vector<GfxCallRecord> m_vCalls;
    std::vector<GfxDrawRecord> m_vDraws;
    std::vector<GfxClearRecord> m_vClears;
    uint32_t m_uPendingArgs[3] = {};
    uint32_t m_uPresents = 0;
    uint32_t m_uResets = 0;
};
