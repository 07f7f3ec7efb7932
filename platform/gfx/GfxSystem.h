// The graphics system: what the computer offers (adapters, display modes, device types,
// formats, capabilities) and the creation of a device on one of them. The application
// framework builds its device catalogue from it and creates its devices through it.
// GlSystem (platform/window) answers for the real displays and OpenGL; RecordingSystem
// answers from a description a test gives it and creates recording devices.
#pragma once

#include "platform/gfx/GfxDevice.h"

class GlContext;

struct GfxDisplayMode
{
    uint32_t m_uWidth;
    uint32_t m_uHeight;
    uint32_t m_uRefreshRate;
    GfxFormat m_Format;
};

struct GfxAdapterIdentifier
{
    char m_szDriver[512];
    char m_szDescription[512];
    char m_szDeviceName[32];
};

class GfxSystem : public GfxUnknown
{
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, GfxAdapterIdentifier* identifier) = 0;
    // Modes of one display format, in a fixed order.
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, GfxFormat format) = 0;
    virtual HRESULT EnumAdapterModes(uint32_t adapter, GfxFormat format, uint32_t mode, GfxDisplayMode* out) = 0;
    // The desktop's current mode.
    virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode* mode) = 0;
    virtual HRESULT CheckDeviceType(uint32_t adapter, GfxDeviceType type, GfxFormat displayFormat,
                                    GfxFormat backBufferFormat, bool windowed) = 0;
    virtual HRESULT CheckDeviceFormat(uint32_t adapter, GfxDeviceType type, GfxFormat adapterFormat, uint32_t usage,
                                      GfxResourceType resourceType, GfxFormat format) = 0;
    virtual HRESULT CheckDepthStencilMatch(uint32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
                                           GfxFormat renderTargetFormat, GfxFormat depthStencilFormat) = 0;
    // qualityLevels may be null.
    virtual HRESULT CheckDeviceMultiSampleType(uint32_t adapter, GfxDeviceType type, GfxFormat surfaceFormat,
                                               bool windowed, uint32_t multiSampleType, uint32_t* qualityLevels) = 0;
    virtual HRESULT GetDeviceCaps(uint32_t adapter, GfxDeviceType type, GfxCaps* caps) = 0;
    // window: the context the device draws through (the game window); *out is null on failure.
    virtual HRESULT CreateDevice(uint32_t adapter, GfxDeviceType type, GlContext* window, uint32_t behaviorFlags,
                                 const GfxPresentParameters* params, GfxDevice** out) = 0;
};

// Behaviour flags of CreateDevice.
constexpr uint32_t GFX_CREATE_MULTITHREADED = 0x04;
constexpr uint32_t GFX_CREATE_PUREDEVICE = 0x10;
constexpr uint32_t GFX_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t GFX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t GFX_CREATE_MIXED_VERTEXPROCESSING = 0x80;

// The multisample type without multisampling.
constexpr uint32_t GFX_MULTISAMPLE_NONE = 0;

// What both systems answer for the format questions: the back buffer of an OpenGL
// device is always 8-bit RGBA with a 24-bit depth and 8-bit stencil buffer, and any
// texture format the texel codec knows can be created (DXT is decoded where the driver
// cannot take it).
class GfxFormatRules
{
public:
    static bool IsDisplayFormat(GfxFormat format);
    static bool IsBackBufferFormat(GfxFormat format);
    static bool IsDepthStencilFormat(GfxFormat format);
    static HRESULT CheckFormat(uint32_t usage, GfxResourceType resourceType, GfxFormat format);
    // The capabilities of an OpenGL device of that type.
    static GfxCaps DeviceCaps(uint32_t adapter, GfxDeviceType type);
};
