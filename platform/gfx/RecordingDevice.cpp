// The recording device: bookkeeping of GfxDeviceBase plus logs and injected failures.
#include "platform/gfx/RecordingDevice.h"

#include "platform/gfx/GfxSystem.h"

// Fills in the hooks that GfxDeviceBase declares, so a test can inspect afterwards what was asked
// of the device. OnCall notes the arguments and decides whether to inject an error, the Do
// overrides log or count the effect, and OnCallDone joins the noted arguments with the result into
// one record. Both ends share m_uPendingArgs, so an OnCall needs its OnCallDone before the next
// OnCall.
RecordingDevice* RecordingDevice::Create(const GfxPresentParameters& params, const GfxCaps& caps)
{
    return new RecordingDevice(params, caps);
}

RecordingDevice::RecordingDevice(const GfxPresentParameters& params, const GfxCaps& caps)
    : GfxDeviceBase(caps, params)
{
}

GfxCaps RecordingDevice::DefaultCaps() { return GfxFormatRules::DeviceCaps(0, GFX_DEVTYPE_HAL); }

GfxPresentParameters RecordingDevice::DefaultParameters()
{
    GfxPresentParameters params = GfxWindowedParameters(640, 480);
    params.m_uPresentationInterval = GFX_PRESENT_INTERVAL_ONE;
    return params;
}

void RecordingDevice::FailCall(GfxCallKind kind, HRESULT code, uint32_t skip)
{
    m_vFailures.push_back({kind, code, skip});
}

HRESULT RecordingDevice::OnCall(GfxCallKind kind, uint32_t a0, uint32_t a1, uint32_t a2)
{
    m_uPendingArgs[0] = a0;
    m_uPendingArgs[1] = a1;
    m_uPendingArgs[2] = a2;
    for (size_t i = 0; i < m_vFailures.size(); ++i)
    {
        PendingFailure& failure = m_vFailures[i];
        if (failure.m_Kind != kind)
            continue;
        // With skip 2, two calls count 2 down to 0 and pass, the third fails and the fourth passes
        // again. Only the first queued entry of a kind is touched per call, so a second entry
        // starts counting once the first is gone.
        if (failure.m_uSkip > 0)
        {
            --failure.m_uSkip;
            return S_OK;
        }
        // Copied out first, because erase invalidates the reference.
        HRESULT code = failure.m_Code;
        m_vFailures.erase(m_vFailures.begin() + static_cast<std::ptrdiff_t>(i));
        return code;
    }
    return S_OK;
}

void RecordingDevice::OnCallDone(GfxCallKind kind, HRESULT result)
{
    m_vCalls.push_back({kind, result, {m_uPendingArgs[0], m_uPendingArgs[1], m_uPendingArgs[2]}});
    m_uPendingArgs[0] = m_uPendingArgs[1] = m_uPendingArgs[2] = 0;
}

uint32_t RecordingDevice::CallCount(GfxCallKind kind) const
{
    uint32_t count = 0;
    for (const GfxCallRecord& call : m_vCalls)
        count += call.m_Kind == kind ? 1 : 0;
    return count;
}

void RecordingDevice::ClearRecords()
{
    // Queued failures and the present and reset counters survive this.
    m_vCalls.clear();
    m_vDraws.clear();
    m_vClears.clear();
}

HRESULT RecordingDevice::DoReset(const GfxPresentParameters&)
{
    ++m_uResets;
    return S_OK;
}

HRESULT RecordingDevice::DoPresent()
{
    ++m_uPresents;
    return S_OK;
}

void RecordingDevice::DoClear(uint32_t flags, GfxColor color, float z, uint32_t stencil)
{
    m_vClears.push_back({flags, color, z, stencil});
}

void RecordingDevice::DoDraw(const GfxDrawCall& call, const GfxVertexLayout& layout)
{
    m_vDraws.push_back({call, layout, m_State});
}

HRESULT RecordingDevice::DoCheckShader(bool, const char* source)
{
    return source[0] != '\0' ? S_OK : GFXERR_INVALIDCALL;
}
