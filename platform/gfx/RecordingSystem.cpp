// The described graphics system of the framework tests.
#include "platform/gfx/RecordingSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Answers adapter, mode, format and caps queries from the editable list m_vAdapters, and creates
// RecordingDevice objects from the same description. Queries that name a device type first go
// through AdapterWithType, which turns a bad adapter index or an absent type into a null pointer.
// The list is read afresh on each query, so an edit made through Adapters() shows in the next
// answer. The new system holds one reference, and the Release that drops the last one deletes it.
RecordingSystem* RecordingSystem::Create()
{
    RecordingSystem* system = new RecordingSystem();
    system->m_vAdapters.push_back(DefaultAdapter());
    return system;
}

RecordingAdapter RecordingSystem::DefaultAdapter()
{
    RecordingAdapter adapter;
    adapter.m_sDescription = "Recording adapter";
    adapter.m_DesktopMode = {1920, 1080, 60, GFX_FMT_X8R8G8B8};
    const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    // Six sizes at two rates give 12 modes, ordered by size and then by rate. EnumAdapterModes
    // reports them in this order.
    for (const auto& size : sizes)
    {
        for (uint32_t rate : {60u, 75u})
            adapter.m_vModes.push_back({size[0], size[1], rate, GFX_FMT_X8R8G8B8});
    }
    adapter.m_HalCaps = GfxFormatRules::DeviceCaps(0, GFX_DEVTYPE_HAL);
    adapter.m_RefCaps = GfxFormatRules::DeviceCaps(0, GFX_DEVTYPE_REF);
    return adapter;
}

uint32_t RecordingSystem::Release()
{
    if (m_uRefs == 0)
        return 0;
    if (--m_uRefs > 0)
        return m_uRefs;
    delete this;
    return 0;
}

// Entries queue up per device type and are used in the order they were added; CreateDevice counts
// them down and removes them.
void RecordingSystem::FailCreateDevice(GfxDeviceType type, HRESULT code, uint32_t skip)
{
    m_vFailures.push_back({type, code, skip});
}

uint32_t RecordingSystem::CreateDeviceCount(GfxDeviceType type) const
{
    return type <= GFX_DEVTYPE_SW ? m_uCreated[type] : 0;
}

// Only the HAL and REF types can match, each when its flag on the adapter is set; any other type
// gives null. The pointer refers into m_vAdapters, so it must not be kept across a change to that
// list.
const RecordingAdapter* RecordingSystem::AdapterWithType(uint32_t adapter, GfxDeviceType type) const
{
    if (adapter >= m_vAdapters.size())
        return nullptr;
    const RecordingAdapter& a = m_vAdapters[adapter];
    if ((type == GFX_DEVTYPE_HAL && a.m_bHasHal) || (type == GFX_DEVTYPE_REF && a.m_bHasRef))
        return &a;
    return nullptr;
}

bool RecordingSystem::OffersDepthFormat(const RecordingAdapter& adapter, GfxFormat format)
{
    return std::find(adapter.m_vDepthFormats.begin(), adapter.m_vDepthFormats.end(), format) !=
           adapter.m_vDepthFormats.end();
}

HRESULT RecordingSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, GfxAdapterIdentifier* identifier)
{
    if (adapter >= m_vAdapters.size() || identifier == nullptr)
        return GFXERR_INVALIDCALL;
    // Clears the fields that are not filled in below, so the caller never sees stale data in them.
    // The snprintf calls cut long text to the field size and still terminate it.
    std::memset(identifier, 0, sizeof(*identifier));
    std::snprintf(identifier->m_szDriver, sizeof(identifier->m_szDriver), "recording");
    std::snprintf(identifier->m_szDescription, sizeof(identifier->m_szDescription), "%s",
                  m_vAdapters[adapter].m_sDescription.c_str());
    std::snprintf(identifier->m_szDeviceName, sizeof(identifier->m_szDeviceName), "display%u", adapter);
    return S_OK;
}

uint32_t RecordingSystem::GetAdapterModeCount(uint32_t adapter, GfxFormat format)
{
    if (adapter >= m_vAdapters.size())
        return 0;
    // Counts with the same format filter as EnumAdapterModes, so the valid mode indices there run
    // from 0 to this count minus 1.
    const std::vector<GfxDisplayMode>& modes = m_vAdapters[adapter].m_vModes;
    return static_cast<uint32_t>(std::count_if(modes.begin(), modes.end(),
                                               [format](const GfxDisplayMode& m) { return m.m_Format == format; }));
}

HRESULT RecordingSystem::EnumAdapterModes(uint32_t adapter, GfxFormat format, uint32_t mode, GfxDisplayMode* out)
{
    if (adapter >= m_vAdapters.size() || out == nullptr)
        return GFXERR_INVALIDCALL;
    for (const GfxDisplayMode& m : m_vAdapters[adapter].m_vModes)
    {
        if (m.m_Format != format)
            continue;
        // The index counts only modes of the requested format. With the default adapter and mode
        // 2, the first two matches lower it to 1 and 0, and the third, 800 x 600 at 60 Hz, is
        // returned. An index past the last match falls out of the loop and fails.
        if (mode-- == 0)
        {
            *out = m;
            return S_OK;
        }
    }
    return GFXERR_INVALIDCALL;
}

HRESULT RecordingSystem::GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode* mode)
{
    if (adapter >= m_vAdapters.size() || mode == nullptr)
        return GFXERR_INVALIDCALL;
    *mode = m_vAdapters[adapter].m_DesktopMode;
    return S_OK;
}

HRESULT RecordingSystem::CheckDeviceType(uint32_t adapter, GfxDeviceType type, GfxFormat displayFormat,
                                         GfxFormat backBufferFormat, bool)
{
    const RecordingAdapter* a = AdapterWithType(adapter, type);
    if (a == nullptr)
        return GFXERR_NOTAVAILABLE;
    // Refusals come before the general rules, so a test can deny a pair the rules would accept,
    // but it cannot allow one they reject.
    for (const RecordingFormatPair& pair : a->m_vRefusedFormatPairs)
    {
        if (pair.m_DisplayFormat == displayFormat && pair.m_BackBufferFormat == backBufferFormat)
            return GFXERR_NOTAVAILABLE;
    }
    return GfxFormatRules::IsDisplayFormat(displayFormat) && GfxFormatRules::IsBackBufferFormat(backBufferFormat)
               ? S_OK
               : GFXERR_NOTAVAILABLE;
}

HRESULT RecordingSystem::CheckDeviceFormat(uint32_t adapter, GfxDeviceType type, GfxFormat, uint32_t usage,
                                           GfxResourceType resourceType, GfxFormat format)
{
    const RecordingAdapter* a = AdapterWithType(adapter, type);
    if (a == nullptr)
        return GFXERR_NOTAVAILABLE;
    // The missing list applies to textures only; the same format asked for as another resource
    // type goes on to the checks below.
    if (resourceType == GFX_RTYPE_TEXTURE &&
        std::find(a->m_vMissingTextureFormats.begin(), a->m_vMissingTextureFormats.end(), format) !=
            a->m_vMissingTextureFormats.end())
        return GFXERR_NOTAVAILABLE;
    // Depth/stencil usage is decided by the adapter's own list, and only for surfaces. A depth
    // texture is therefore refused here, even when its format is listed.
    if (usage & GFX_USAGE_DEPTHSTENCIL)
        return resourceType == GFX_RTYPE_SURFACE && OffersDepthFormat(*a, format) ? S_OK : GFXERR_NOTAVAILABLE;
    return GfxFormatRules::CheckFormat(usage, resourceType, format);
}

HRESULT RecordingSystem::CheckDepthStencilMatch(uint32_t adapter, GfxDeviceType type, GfxFormat, GfxFormat,
                                                GfxFormat depthStencilFormat)
{
    const RecordingAdapter* a = AdapterWithType(adapter, type);
    if (a == nullptr)
        return GFXERR_NOTAVAILABLE;
    return OffersDepthFormat(*a, depthStencilFormat) ? S_OK : GFXERR_NOTAVAILABLE;
}

HRESULT RecordingSystem::CheckDeviceMultiSampleType(uint32_t adapter, GfxDeviceType type, GfxFormat surfaceFormat,
                                                    bool, uint32_t multiSampleType, uint32_t* qualityLevels)
{
    // Zeroed before any check, so each failing path leaves 0 quality levels behind.
    if (qualityLevels != nullptr)
        *qualityLevels = 0;
    const RecordingAdapter* a = AdapterWithType(adapter, type);
    if (a == nullptr)
        return GFXERR_NOTAVAILABLE;
    bool listed = false;
    for (const RecordingMultisample& entry : a->m_vMultisamples)
    {
        if (entry.m_Format != surfaceFormat)
            continue;
        // Once a format has an entry, its entries are the complete list. If X8R8G8B8 is listed
        // only with type 4, a query for GFX_MULTISAMPLE_NONE on it fails too, so a test that adds
        // entries has to add the plain type as well.
        listed = true;
        if (entry.m_uType == multiSampleType)
        {
            if (qualityLevels != nullptr)
                *qualityLevels = entry.m_uQualities;
            return S_OK;
        }
    }
    if (listed || multiSampleType != GFX_MULTISAMPLE_NONE)
        return GFXERR_NOTAVAILABLE;
    if (qualityLevels != nullptr)
        *qualityLevels = 1;
    return S_OK;
}

HRESULT RecordingSystem::GetDeviceCaps(uint32_t adapter, GfxDeviceType type, GfxCaps* caps)
{
    const RecordingAdapter* a = AdapterWithType(adapter, type);
    // The null test on the adapter has to come first, as the last operand reads through that
    // pointer.
    if (a == nullptr || caps == nullptr || (type == GFX_DEVTYPE_HAL ? a->m_bHalCapsFail : a->m_bRefCapsFail))
        return GFXERR_NOTAVAILABLE;
    *caps = type == GFX_DEVTYPE_HAL ? a->m_HalCaps : a->m_RefCaps;
    // The stored caps may carry another ordinal, for instance when a default adapter is added at
    // index 1, so the queried index replaces it in the caller's copy.
    caps->m_uAdapterOrdinal = adapter;
    return S_OK;
}

HRESULT RecordingSystem::CreateDevice(uint32_t adapter, GfxDeviceType type, GlContext*, uint32_t behaviorFlags,
                                      const GfxPresentParameters* params, GfxDevice** out)
{
    if (out == nullptr)
        return GFXERR_INVALIDCALL;
    *out = nullptr;
    const RecordingAdapter* a = AdapterWithType(adapter, type);
    if (a == nullptr || params == nullptr || params->m_uBackBufferWidth == 0 || params->m_uBackBufferHeight == 0)
        return GFXERR_INVALIDCALL;
    // Runs after the argument checks, so a call with a null pointer, a zero back-buffer size or an
    // absent device type uses up neither a skip nor a failure.
    for (size_t i = 0; i < m_vFailures.size(); ++i)
    {
        PendingFailure& failure = m_vFailures[i];
        if (failure.m_Type != type)
            continue;
        if (failure.m_uSkip > 0)
        {
            --failure.m_uSkip;
            // Leaves the loop to create the device as usual; later entries of this type are not
            // looked at in this call.
            break;
        }
        HRESULT code = failure.m_Code;
        m_vFailures.erase(m_vFailures.begin() + static_cast<std::ptrdiff_t>(i));
        return code;
    }
    // Taken straight from the description: the flags that make GetDeviceCaps fail do not stop a
    // device from being created.
    GfxCaps caps = type == GFX_DEVTYPE_HAL ? a->m_HalCaps : a->m_RefCaps;
    caps.m_uAdapterOrdinal = adapter;
    // The caller receives the device's reference; m_pLastDevice is a borrowed pointer. An injected
    // failure returns earlier, leaving this pointer, the flags and the count as the last success
    // set them.
    m_pLastDevice = RecordingDevice::Create(*params, caps);
    m_uLastFlags = behaviorFlags;
    ++m_uCreated[type <= GFX_DEVTYPE_SW ? static_cast<uint32_t>(type) : 0u];
    *out = m_pLastDevice;
    return S_OK;
}
