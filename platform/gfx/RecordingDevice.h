// A graphics device for tests: it draws nothing, records every call with its result and
// every draw with the effective state at that moment, enforces the same device rules as
// the OpenGL device (no Reset while a default-pool object lives, Reset back to the
// default state, the lost state), and can be told to fail any call.
#pragma once

#include <vector>

#include "platform/gfx/GfxDeviceBase.h"

struct GfxCallRecord
{
    GfxCallKind m_Kind;
    HRESULT m_Result;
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

    HRESULT OnCall(GfxCallKind kind) override;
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
    uint32_t m_uPresents = 0;
    uint32_t m_uResets = 0;
};
