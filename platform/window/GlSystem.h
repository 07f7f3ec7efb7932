// The graphics system of the real computer: an adapter is an SDL display, its modes are
// SDL's display modes, the hardware device type is the default OpenGL driver of the
// game window's context, and the reference type is answered the same way (see
// CreateDevice). Devices are GlDevices on the game window.
#pragma once

#include <vector>

#include "platform/gfx/GfxSystem.h"

class GlSystem final : public GfxSystem
{
public:
    // Null when the video subsystem cannot start (no display).
    static GlSystem* Create();

    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override;

    uint32_t GetAdapterCount() override;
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
    // The reference type draws through the same context: which rasterizer a window's
    // context uses is fixed when the process first opens the display (set
    // LIBGL_ALWAYS_SOFTWARE=1 before start-up to run on Mesa's software rasterizer).
    HRESULT CreateDevice(uint32_t adapter, GfxDeviceType type, GlContext* window, uint32_t behaviorFlags,
                         const GfxPresentParameters* params, GfxDevice** out) override;

private:
    GlSystem() = default;
    ~GlSystem() override = default;
    bool HasType(uint32_t adapter, GfxDeviceType type);
    static std::vector<GfxDisplayMode> ModesOf(uint32_t adapter, GfxFormat format);

    uint32_t m_uRefs = 1;
};
