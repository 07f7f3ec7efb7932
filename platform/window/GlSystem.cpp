// SDL displays and modes as adapters; OpenGL devices on the game window.
#include "platform/window/GlSystem.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gfx/GlDevice.h"

namespace
{

// The display format an SDL mode corresponds to; unknown for formats the game skips.
GfxFormat DisplayFormat(Uint32 format)
{
    // Alpha is dropped: ARGB8888 and RGB888 both become X8R8G8B8, so a display reporting either
    // one answers to the same format in ModesOf.
    switch (format)
    {
    case SDL_PIXELFORMAT_RGB888:  // also named XRGB8888
    case SDL_PIXELFORMAT_ARGB8888:
        return GFX_FMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return GFX_FMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return GFX_FMT_X1R5G5B5;
    default: return GFX_FMT_UNKNOWN;
    }
}

// SDL gives a refresh rate of 0 when the rate is unspecified, and that 0 is passed on unchanged.
GfxDisplayMode ToMode(const SDL_DisplayMode& mode)
{
    return {static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), static_cast<uint32_t>(mode.refresh_rate),
            DisplayFormat(mode.format)};
}

}  // namespace

// Starts SDL's video subsystem only if it is not already running. The returned object already
// holds one reference, which the caller gives back through Release.
GlSystem* GlSystem::Create()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    return new GlSystem();
}

uint32_t GlSystem::Release()
{
    if (m_uRefs == 0)
        return 0;
    if (--m_uRefs > 0)
        return m_uRefs;
    // The object is gone after this, so the result is a literal 0 rather than a read of m_uRefs.
    delete this;
    return 0;
}

uint32_t GlSystem::GetAdapterCount()
{
    // SDL returns a negative number on failure. Cast directly, -1 would become 4294967295 and the
    // adapter range checks would let nearly every index through.
    int count = SDL_GetNumVideoDisplays();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

// The gate shared by the type, format, caps and device calls. The display count is asked afresh
// each time, so the valid range follows the displays SDL currently reports.
bool GlSystem::HasType(uint32_t adapter, GfxDeviceType type)
{
    return adapter < GetAdapterCount() && (type == GFX_DEVTYPE_HAL || type == GFX_DEVTYPE_REF);
}

HRESULT GlSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, GfxAdapterIdentifier* identifier)
{
    if (adapter >= GetAdapterCount() || identifier == nullptr)
        return GFXERR_INVALIDCALL;
    // Fields not filled in below read as zero.
    std::memset(identifier, 0, sizeof(*identifier));
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* name = SDL_GetDisplayName(static_cast<int>(adapter));
    // SDL may return null for either name, and null must not reach a %s. Names too long for their
    // field are cut short but stay terminated.
    std::snprintf(identifier->m_szDriver, sizeof(identifier->m_szDriver), "%s", driver ? driver : "");
    std::snprintf(identifier->m_szDescription, sizeof(identifier->m_szDescription), "OpenGL on %s",
                  name ? name : "display");
    std::snprintf(identifier->m_szDeviceName, sizeof(identifier->m_szDeviceName), "display%u", adapter);
    return S_OK;
}

// The modes of one display format: SDL's list, and the desktop mode itself where a video
// driver lists no modes of its own (a desktop can always keep its current mode).
std::vector<GfxDisplayMode> GlSystem::ModesOf(uint32_t adapter, GfxFormat format)
{
    std::vector<GfxDisplayMode> modes;
    int display = static_cast<int>(adapter);
    // A failed query gives a negative count, so the loop is skipped and only the desktop mode can
    // be listed.
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && DisplayFormat(mode.format) == format)
            modes.push_back(ToMode(mode));
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && DisplayFormat(desktop.format) == format)
    {
        GfxDisplayMode d = ToMode(desktop);
        bool listed = false;
        // Only the size is compared; the format already matches and the refresh rate is ignored.
        // With 1920x1080 at 144 Hz listed, a 1920x1080 desktop at 60 Hz is not added.
        for (const GfxDisplayMode& m : modes)
            listed = listed || (m.m_uWidth == d.m_uWidth && m.m_uHeight == d.m_uHeight);
        if (!listed)
            modes.push_back(d);
    }
    return modes;
}

uint32_t GlSystem::GetAdapterModeCount(uint32_t adapter, GfxFormat format)
{
    if (adapter >= GetAdapterCount())
        return 0;
    return static_cast<uint32_t>(ModesOf(adapter, format).size());
}

HRESULT GlSystem::EnumAdapterModes(uint32_t adapter, GfxFormat format, uint32_t index, GfxDisplayMode* out)
{
    if (adapter >= GetAdapterCount() || out == nullptr)
        return GFXERR_INVALIDCALL;
    // The list is rebuilt on each call by the same function that GetAdapterModeCount uses, so
    // indices run from 0 to that count less one while the displays stay unchanged.
    std::vector<GfxDisplayMode> modes = ModesOf(adapter, format);
    if (index >= modes.size())
        return GFXERR_INVALIDCALL;
    *out = modes[index];
    return S_OK;
}

HRESULT GlSystem::GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode* out)
{
    SDL_DisplayMode mode;
    // The range check comes first, so SDL is asked only about a display that exists. This is the
    // desktop's mode, even while a fullscreen window has switched the display to another.
    if (adapter >= GetAdapterCount() || out == nullptr ||
        SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &mode) != 0)
        return GFXERR_INVALIDCALL;
    *out = ToMode(mode);
    return S_OK;
}

HRESULT GlSystem::CheckDeviceType(uint32_t adapter, GfxDeviceType type, GfxFormat displayFormat,
                                  GfxFormat backBufferFormat, bool)
{
    if (!HasType(adapter, type))
        return GFXERR_NOTAVAILABLE;
    // The two formats are judged separately, never as a pair, and the windowed flag has no effect
    // on the answer.
    return GfxFormatRules::IsDisplayFormat(displayFormat) && GfxFormatRules::IsBackBufferFormat(backBufferFormat)
               ? S_OK
               : GFXERR_NOTAVAILABLE;
}

HRESULT GlSystem::CheckDeviceFormat(uint32_t adapter, GfxDeviceType type, GfxFormat, uint32_t usage,
                                    GfxResourceType resourceType, GfxFormat format)
{
    if (!HasType(adapter, type))
        return GFXERR_NOTAVAILABLE;
    return GfxFormatRules::CheckFormat(usage, resourceType, format);
}

HRESULT GlSystem::CheckDepthStencilMatch(uint32_t adapter, GfxDeviceType type, GfxFormat, GfxFormat,
                                         GfxFormat depthStencilFormat)
{
    if (!HasType(adapter, type))
        return GFXERR_NOTAVAILABLE;
    // The depth-stencil format alone decides; the adapter and render target formats are ignored.
    return GfxFormatRules::IsDepthStencilFormat(depthStencilFormat) ? S_OK : GFXERR_NOTAVAILABLE;
}

HRESULT GlSystem::CheckDeviceMultiSampleType(uint32_t adapter, GfxDeviceType type, GfxFormat, bool,
                                             uint32_t multiSampleType, uint32_t* qualityLevels)
{
    // The level count is optional. It is zeroed before the checks so that a refusal leaves 0,
    // while the accepted case, no multisampling, reports one level.
    if (qualityLevels != nullptr)
        *qualityLevels = 0;
    if (!HasType(adapter, type) || multiSampleType != GFX_MULTISAMPLE_NONE)
        return GFXERR_NOTAVAILABLE;
    if (qualityLevels != nullptr)
        *qualityLevels = 1;
    return S_OK;
}

HRESULT GlSystem::GetDeviceCaps(uint32_t adapter, GfxDeviceType type, GfxCaps* caps)
{
    if (!HasType(adapter, type) || caps == nullptr)
        return GFXERR_NOTAVAILABLE;
    *caps = GfxFormatRules::DeviceCaps(adapter, type);
    return S_OK;
}

HRESULT GlSystem::CreateDevice(uint32_t adapter, GfxDeviceType type, GlContext* window, uint32_t,
                               const GfxPresentParameters* params, GfxDevice** out)
{
    if (out == nullptr)
        return GFXERR_INVALIDCALL;
    *out = nullptr;
    if (!HasType(adapter, type) || window == nullptr || params == nullptr)
        return GFXERR_INVALIDCALL;
    // Stands as the error if Create returns null without setting a result of its own. Success is
    // judged by the pointer, not by this value.
    HRESULT hr = E_FAIL;
    *out = GlDevice::Create(window, *params, type, &hr);
    return *out != nullptr ? S_OK : hr;
}
