// A graphics system for tests of the application framework: adapters, modes, device
// types and format support come from a description the test edits, and CreateDevice
// makes recording devices (or fails when told to).
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/GfxSystem.h"
#include "platform/gfx/RecordingDevice.h"

struct RecordingFormatPair
{
    GfxFormat m_DisplayFormat;
    GfxFormat m_BackBufferFormat;
};

struct RecordingMultisample
{
    GfxFormat m_Format;
    uint32_t m_uType;
    uint32_t m_uQualities;
};

struct RecordingAdapter
{
    std::string m_sDescription;
    GfxDisplayMode m_DesktopMode;
    std::vector<GfxDisplayMode> m_vModes;
    bool m_bHasHal = true;
    bool m_bHasRef = true;
    GfxCaps m_HalCaps;
    GfxCaps m_RefCaps;
    // Texture formats CheckDeviceFormat denies on this adapter (to try the fallbacks).
    std::vector<GfxFormat> m_vMissingTextureFormats;
    // (display format, back-buffer format) pairs CheckDeviceType refuses, windowed or not.
    std::vector<RecordingFormatPair> m_vRefusedFormatPairs;
    // Multisample types a surface format takes, with their quality counts. A format
    // without an entry takes type 0 only, with one quality level.
    std::vector<RecordingMultisample> m_vMultisamples;
    // Depth/stencil formats the adapter offers, for every back buffer.
    std::vector<GfxFormat> m_vDepthFormats = {GFX_FMT_D24S8, GFX_FMT_D24X8, GFX_FMT_D16};
    // GetDeviceCaps of that type fails (as for a device type that is not installed).
    bool m_bHalCapsFail = false;
    bool m_bRefCapsFail = false;
};

class RecordingSystem final : public GfxSystem
{
public:
    // One adapter with a 1920 x 1080 desktop at 60 Hz in X8R8G8B8, its modes from
    // 640 x 480 up at 60 and 75 Hz, a hardware and a reference device type.
    static RecordingSystem* Create();
    static RecordingAdapter DefaultAdapter();

    std::vector<RecordingAdapter>& Adapters() { return m_vAdapters; }
    // The next CreateDevice of that type fails with code (after skip successful ones).
    void FailCreateDevice(GfxDeviceType type, HRESULT code, uint32_t skip = 0);
    // The device made by the last successful CreateDevice; borrowed, valid while it lives.
    RecordingDevice* LastDevice() const { return m_pLastDevice; }
    uint32_t CreateDeviceCount(GfxDeviceType type) const;
    uint32_t LastBehaviorFlags() const { return m_uLastFlags; }

    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override;

    uint32_t GetAdapterCount() override { return static_cast<uint32_t>(m_vAdapters.size()); }
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, GfxAdapterIdentifier* identifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, GfxFormat format) override;
    HRESULT EnumAdapterModes(uint32_t adapter, GfxFormat format, uint32_t mode, GfxDisplayMode* out) override;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode* mode) override;
    HRESULT CheckDeviceType(uint32_t adapter, GfxDeviceType type, GfxFormat displayFormat, GfxFormat backBufferFormat,
                            bool windowed) override;
    HRESULT CheckDeviceFormat(uint32_t adapter, GfxDeviceType type, GfxFormat adapterFormat, uint32_t usage,
                              GfxResourceType resourceType, GfxFormat format) override;
    HRESULT CheckDepthStencilMatch(uint32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
                                   GfxFormat renderTargetFormat, GfxFormat depthStencilFormat) override;
    HRESULT CheckDeviceMultiSampleType(uint32_t adapter, GfxDeviceType type, GfxFormat surfaceFormat, bool windowed,
                                       uint32_t multiSampleType, uint32_t* qualityLevels) override;
    HRESULT GetDeviceCaps(uint32_t adapter, GfxDeviceType type, GfxCaps* caps) override;
    HRESULT CreateDevice(uint32_t adapter, GfxDeviceType type, GlContext* window, uint32_t behaviorFlags,
                         const GfxPresentParameters* params, GfxDevice** out) override;

private:
    struct PendingFailure
    {
        GfxDeviceType m_Type;
        HRESULT m_Code;
        uint32_t m_uSkip;
    };

    RecordingSystem() = default;
    ~RecordingSystem() override = default;
    const RecordingAdapter* AdapterWithType(uint32_t adapter, GfxDeviceType type) const;
    static bool OffersDepthFormat(const RecordingAdapter& adapter, GfxFormat format);

    uint32_t m_uRefs = 1;
    std::vector<RecordingAdapter> m_vAdapters;
    std::vector<PendingFailure> m_vFailures;
    RecordingDevice* m_pLastDevice = nullptr;
    uint32_t m_uCreated[4] = {};
    uint32_t m_uLastFlags = 0;
};
