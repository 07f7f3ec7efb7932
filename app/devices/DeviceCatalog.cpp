// Building and freeing the device catalogue.
#include "app/devices/DeviceCatalog.h"

#include <cstdlib>

namespace
{

// The bit counts are held beside the format so that candidates can be compared with the required
// minimum before the device is asked.
struct DepthCandidate
{
    GfxFormat m_Format;
    uint32_t m_uDepthBits;
    uint32_t m_uStencilBits;
};

// Tried in this order, so the first listed format of a combination is the best one.
constexpr DepthCandidate DEPTH_CANDIDATES[] = {
    {GFX_FMT_D24S8, 24, 8}, {GFX_FMT_D24X4S4, 24, 4}, {GFX_FMT_D16, 16, 0},
    {GFX_FMT_D15S1, 15, 1}, {GFX_FMT_D24X8, 24, 0},   {GFX_FMT_D32, 32, 0},
};

constexpr GfxFormat ALLOWED_ADAPTER_FORMATS[] = {GFX_FMT_X8R8G8B8, GFX_FMT_X1R5G5B5, GFX_FMT_R5G6B5,
                                                 GFX_FMT_A2R10G10B10};

// The order here is the order in which combinations are tried and stored for each adapter format.
constexpr GfxFormat BACK_BUFFER_FORMATS[] = {GFX_FMT_A8R8G8B8, GFX_FMT_X8R8G8B8, GFX_FMT_A2R10G10B10,
                                             GFX_FMT_R5G6B5,   GFX_FMT_A1R5G5B5, GFX_FMT_X1R5G5B5};

constexpr GfxDeviceType DEVICE_TYPES[] = {GFX_DEVTYPE_HAL, GFX_DEVTYPE_SW, GFX_DEVTYPE_REF};

// Inclusive: the loop over multisample types also tries this value.
constexpr uint32_t MAX_MULTISAMPLE_TYPE = 16;

constexpr uint32_t PRESENT_INTERVALS[] = {GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT,
                                          GFX_PRESENT_INTERVAL_ONE,       GFX_PRESENT_INTERVAL_TWO,
                                          GFX_PRESENT_INTERVAL_THREE,     GFX_PRESENT_INTERVAL_FOUR};

// For records: Add is given the record's own pointer and At hands it back. The array does not
// delete the records, so the destructors below do.
std::unique_ptr<GrowArray> NewPointerArray() { return std::make_unique<GrowArray>(1, 0); }

// For plain values: Add is given the address of a value and At returns the address of an element,
// which CatalogValueAt reads.
template <typename T>
std::unique_ptr<GrowArray> NewValueArray()
{
    return std::make_unique<GrowArray>(0, static_cast<unsigned>(sizeof(T)));
}

}  // namespace

uint32_t VertexProcessingFlags(VertexProcessingType type)
{
    switch (type)
    {
    case SOFTWARE_VP: return GFX_CREATE_SOFTWARE_VERTEXPROCESSING;
    case MIXED_VP: return GFX_CREATE_MIXED_VERTEXPROCESSING;
    case HARDWARE_VP: return GFX_CREATE_HARDWARE_VERTEXPROCESSING;
    // The pure device flag is added to hardware processing and does not replace it.
    case PURE_HARDWARE_VP: return GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_PUREDEVICE;
    }
    return 0;
}

// Counts bits per colour channel, not per pixel, and takes the narrowest channel: R5G6B5 gives 5
// and R3G3B2 gives 2. An unlisted format gives 0 and so fails any minimum above zero.
uint32_t FormatColorBits(GfxFormat format)
{
    switch (format)
    {
    case GFX_FMT_R8G8B8:
    case GFX_FMT_X8R8G8B8:
    case GFX_FMT_A8R8G8B8: return 8;
    case GFX_FMT_R5G6B5:
    case GFX_FMT_X1R5G5B5:
    case GFX_FMT_A1R5G5B5: return 5;
    case GFX_FMT_A4R4G4B4:
    case GFX_FMT_X4R4G4B4: return 4;
    case GFX_FMT_R3G3B2:
    case GFX_FMT_A8R3G3B2: return 2;
    case GFX_FMT_A2R10G10B10:
    case GFX_FMT_A2B10G10R10: return 10;
    default: return 0;
    }
}

// Formats with an X in place of the alpha channel fall to the default and count as 0, since those
// bits hold no alpha.
uint32_t FormatAlphaBits(GfxFormat format)
{
    switch (format)
    {
    case GFX_FMT_A8R8G8B8:
    case GFX_FMT_A8R3G3B2: return 8;
    case GFX_FMT_A1R5G5B5: return 1;
    case GFX_FMT_A4R4G4B4: return 4;
    case GFX_FMT_A2R10G10B10:
    case GFX_FMT_A2B10G10R10: return 2;
    default: return 0;
    }
}

// Orders by width, then height, format and refresh rate, so 800x600 at 75 Hz comes before 1024x768
// at 60 Hz. The fields are compared rather than subtracted because an unsigned 640 - 800 would
// wrap to a large positive number.
int CompareDisplayModes(const void* a, const void* b)
{
    const GfxDisplayMode& x = *static_cast<const GfxDisplayMode*>(a);
    const GfxDisplayMode& y = *static_cast<const GfxDisplayMode*>(b);
    if (x.m_uWidth != y.m_uWidth)
        return x.m_uWidth < y.m_uWidth ? -1 : 1;
    if (x.m_uHeight != y.m_uHeight)
        return x.m_uHeight < y.m_uHeight ? -1 : 1;
    // The format compares as a signed number.
    int32_t fx = static_cast<int32_t>(x.m_Format), fy = static_cast<int32_t>(y.m_Format);
    if (fx != fy)
        return fx < fy ? -1 : 1;
    if (x.m_uRefreshRate != y.m_uRefreshRate)
        return x.m_uRefreshRate < y.m_uRefreshRate ? -1 : 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// The records free what they own, deepest first.

FormatCombo::FormatCombo()
    : m_pDepthFormats(NewValueArray<GfxFormat>()), m_pMultisampleTypes(NewValueArray<uint32_t>()),
      m_pMultisampleQualities(NewValueArray<uint32_t>()), m_pConflicts(NewValueArray<DepthMultisampleConflict>()),
      m_pVertexProcessingTypes(NewValueArray<VertexProcessingType>()), m_pPresentIntervals(NewValueArray<uint32_t>())
{
}

// Its arrays hold plain values, so releasing the arrays is enough.
FormatCombo::~FormatCombo() = default;

DeviceEntry::DeviceEntry() : m_pFormatCombos(NewPointerArray()) {}

// The body runs before the members are destroyed, so the array can still be walked while its
// combinations are deleted.
DeviceEntry::~DeviceEntry()
{
    for (uint32_t i = 0; i < m_pFormatCombos->Count(); ++i)
        delete CatalogEntryAt<FormatCombo>(m_pFormatCombos.get(), i);
}

AdapterEntry::AdapterEntry() : m_pDisplayModes(NewValueArray<GfxDisplayMode>()), m_pDeviceEntries(NewPointerArray())
{
}

AdapterEntry::~AdapterEntry()
{
    for (uint32_t i = 0; i < m_pDeviceEntries->Count(); ++i)
        delete CatalogEntryAt<DeviceEntry>(m_pDeviceEntries.get(), i);
}

DeviceCatalog::DeviceCatalog() = default;

DeviceCatalog::~DeviceCatalog() { FreeAdapters(); }

// Deleting an adapter deletes its device entries, and these delete their combinations, so one loop
// frees the whole tree. Pointers into the catalogue held from before are then invalid.
void DeviceCatalog::FreeAdapters()
{
    for (uint32_t i = 0; i < AdapterCount(); ++i)
        delete AdapterAt(i);
    m_pAdapters.reset();
}

// ---------------------------------------------------------------------------------------
// Building.

HRESULT DeviceCatalog::Build()
{
    if (m_pDirect3D == nullptr)
        return E_FAIL;
    // A second build replaces the first tree rather than losing it.
    FreeAdapters();
    m_pAdapters = NewPointerArray();
    m_pAllowedAdapterFormats = NewValueArray<GfxFormat>();
    for (GfxFormat format : ALLOWED_ADAPTER_FORMATS)
        m_pAllowedAdapterFormats->Add(&format);

    uint32_t adapterCount = m_pDirect3D->GetAdapterCount();
    for (uint32_t ordinal = 0; ordinal < adapterCount; ++ordinal)
    {
        // Owned here until the catalogue has taken it, so every early return or rejected adapter
        // frees the record with all it has gathered.
        auto adapter = std::make_unique<AdapterEntry>();
        adapter->m_uOrdinal = ordinal;
        m_pDirect3D->GetAdapterIdentifier(ordinal, 0, &adapter->m_Identifier);

        // Gathers each format once, and only from modes that pass the minimums. Combinations are
        // later built from this list, so a format without a usable mode is never tried.
        std::unique_ptr<GrowArray> adapterFormats = NewValueArray<GfxFormat>();
        for (uint32_t f = 0; f < m_pAllowedAdapterFormats->Count(); ++f)
        {
            GfxFormat allowed = CatalogValueAt<GfxFormat>(m_pAllowedAdapterFormats.get(), f);
            uint32_t modeCount = m_pDirect3D->GetAdapterModeCount(ordinal, allowed);
            for (uint32_t m = 0; m < modeCount; ++m)
            {
                GfxDisplayMode mode = {};
                if (GfxFailed(m_pDirect3D->EnumAdapterModes(ordinal, allowed, m, &mode)))
                    continue;
                // The size and colour limits apply to every mode, including those that only serve
                // windowed combinations through their format.
                if (mode.m_uWidth < m_uMinWidth || mode.m_uHeight < m_uMinHeight ||
                    FormatColorBits(mode.m_Format) < m_uMinColorBits)
                    continue;
                adapter->m_pDisplayModes->Add(&mode);
                if (!adapterFormats->Contains(&mode.m_Format))
                    adapterFormats->Add(&mode.m_Format);
            }
        }
        // Modes arrive grouped by format, so they can be sorted only after the last format is
        // done. With fewer than two there is nothing to sort, and an empty array has no element 0
        // to pass.
        GrowArray* modes = adapter->m_pDisplayModes.get();
        if (modes->Count() > 1)
            std::qsort(modes->At(0), modes->Count(), sizeof(GfxDisplayMode), CompareDisplayModes);

        HRESULT hr = BuildDeviceEntries(adapter.get(), adapterFormats.get());
        if (GfxFailed(hr))
            return hr;
        // The pointer is released only after Add succeeds; if Add fails, the unique_ptr still
        // frees the adapter. An adapter without a usable device type is dropped the same way.
        if (adapter->m_pDeviceEntries->Count() > 0 && GfxSucceeded(m_pAdapters->Add(adapter.get())))
            adapter.release();
    }
    return S_OK;
}

// Adds an entry for each device type with at least one combination. A type whose capabilities
// cannot be read is skipped and does not fail the build.
HRESULT DeviceCatalog::BuildDeviceEntries(AdapterEntry* adapter, const GrowArray* adapterFormats)
{
    for (GfxDeviceType type : DEVICE_TYPES)
    {
        auto device = std::make_unique<DeviceEntry>();
        device->m_uAdapterOrdinal = adapter->m_uOrdinal;
        device->m_DeviceType = type;
        if (GfxFailed(m_pDirect3D->GetDeviceCaps(adapter->m_uOrdinal, type, &device->m_Caps)))
            continue;
        HRESULT hr = BuildFormatCombos(device.get(), adapterFormats);
        if (GfxFailed(hr))
            return hr;
        if (device->m_pFormatCombos->Count() > 0 && GfxSucceeded(adapter->m_pDeviceEntries->Add(device.get())))
            device.release();
    }
    return S_OK;
}

// Tries each adapter format with six back-buffer formats, full screen and windowed, so two adapter
// formats give up to 24 candidates. A candidate that fails a step is freed by its unique_ptr at
// the continue.
HRESULT DeviceCatalog::BuildFormatCombos(DeviceEntry* device, const GrowArray* adapterFormats)
{
    for (uint32_t f = 0; f < adapterFormats->Count(); ++f)
    {
        GfxFormat adapterFormat = CatalogValueAt<GfxFormat>(adapterFormats, f);
        for (GfxFormat backBufferFormat : BACK_BUFFER_FORMATS)
        {
            // A minimum of 1 leaves A8R8G8B8, A2R10G10B10 and A1R5G5B5; a minimum of 0 keeps all
            // six.
            if (FormatAlphaBits(backBufferFormat) < m_uMinAlphaBits)
                continue;
            for (bool windowed : {false, true})
            {
                // If both requirements are set, neither turn of the loop passes and no combination
                // is built.
                if ((windowed && m_bRequiresFullscreen) || (!windowed && m_bRequiresWindowed))
                    continue;
                if (GfxFailed(m_pDirect3D->CheckDeviceType(device->m_uAdapterOrdinal, device->m_DeviceType,
                                                           adapterFormat, backBufferFormat, windowed)))
                    continue;
                auto combo = std::make_unique<FormatCombo>();
                combo->m_uAdapterOrdinal = device->m_uAdapterOrdinal;
                combo->m_DeviceType = device->m_DeviceType;
                combo->m_AdapterFormat = adapterFormat;
                combo->m_BackBufferFormat = backBufferFormat;
                combo->m_bWindowed = windowed;
                // Without a depth buffer the depth list stays empty. That does not reject the
                // combination, and the conflict search below then finds nothing to test.
                if (m_bUsesDepthBuffer)
                {
                    CollectDepthFormats(combo.get());
                    if (combo->m_pDepthFormats->Count() == 0)
                        continue;
                }
                CollectMultisampleTypes(combo.get());
                if (combo->m_pMultisampleTypes->Count() == 0)
                    continue;
                // Needs both the depth formats and the multisample types, so it must come after
                // the two steps that collect them.
                CollectDepthMultisampleConflicts(combo.get());
                CollectVertexProcessingTypes(device, combo.get());
                if (combo->m_pVertexProcessingTypes->Count() == 0)
                    continue;
                // Comes last and rejects nothing: the default interval is offered to every
                // combination.
                CollectPresentIntervals(device, combo.get());
                if (GfxSucceeded(device->m_pFormatCombos->Add(combo.get())))
                    combo.release();
            }
        }
    }
    return S_OK;
}

// Keeps a format if it has enough bits, can serve as a depth surface under the adapter format and
// also matches the back buffer. Minimums of 24 depth and 8 stencil bits leave only D24S8; 16 and 0
// rule out only D15S1.
void DeviceCatalog::CollectDepthFormats(FormatCombo* combo)
{
    for (const DepthCandidate& candidate : DEPTH_CANDIDATES)
    {
        if (candidate.m_uDepthBits < m_uMinDepthBits || candidate.m_uStencilBits < m_uMinStencilBits)
            continue;
        if (GfxSucceeded(m_pDirect3D->CheckDeviceFormat(combo->m_uAdapterOrdinal, combo->m_DeviceType,
                                                        combo->m_AdapterFormat, GFX_USAGE_DEPTHSTENCIL,
                                                        GFX_RTYPE_SURFACE, candidate.m_Format)) &&
            GfxSucceeded(m_pDirect3D->CheckDepthStencilMatch(combo->m_uAdapterOrdinal, combo->m_DeviceType,
                                                             combo->m_AdapterFormat, combo->m_BackBufferFormat,
                                                             candidate.m_Format)))
            combo->m_pDepthFormats->Add(&candidate.m_Format);
    }
}

void DeviceCatalog::CollectMultisampleTypes(FormatCombo* combo)
{
    for (uint32_t type = GFX_MULTISAMPLE_NONE; type <= MAX_MULTISAMPLE_TYPE; ++type)
    {
        uint32_t qualities = 0;
        if (GfxSucceeded(m_pDirect3D->CheckDeviceMultiSampleType(combo->m_uAdapterOrdinal, combo->m_DeviceType,
                                                                 combo->m_BackBufferFormat, combo->m_bWindowed, type,
                                                                 &qualities)))
        {
            // Both lists grow together, so an index found in one names the same multisample type
            // in the other. Adding to one alone would shift every later pair.
            combo->m_pMultisampleTypes->Add(&type);
            combo->m_pMultisampleQualities->Add(&qualities);
        }
    }
}

// The types were accepted for the back buffer only, so each is asked again for each depth format,
// and the refused pairs are recorded. Two depth formats and three types make six checks. No
// quality count is wanted here, hence the null pointer.
void DeviceCatalog::CollectDepthMultisampleConflicts(FormatCombo* combo)
{
    for (uint32_t d = 0; d < combo->m_pDepthFormats->Count(); ++d)
    {
        GfxFormat depth = CatalogValueAt<GfxFormat>(combo->m_pDepthFormats.get(), d);
        for (uint32_t m = 0; m < combo->m_pMultisampleTypes->Count(); ++m)
        {
            uint32_t type = CatalogValueAt<uint32_t>(combo->m_pMultisampleTypes.get(), m);
            if (GfxFailed(m_pDirect3D->CheckDeviceMultiSampleType(combo->m_uAdapterOrdinal, combo->m_DeviceType,
                                                                  depth, combo->m_bWindowed, type, nullptr)))
            {
                DepthMultisampleConflict conflict = {depth, type};
                combo->m_pConflicts->Add(&conflict);
            }
        }
    }
}

// Builds the candidates from best to worst, then lets the callback refuse them one by one. A
// device with hardware transform and pure support, with mixed processing in use, fills all four
// places; one without hardware transform gets software only.
void DeviceCatalog::CollectVertexProcessingTypes(const DeviceEntry* device, FormatCombo* combo)
{
    VertexProcessingType candidates[4];
    uint32_t count = 0;
    if (device->m_Caps.m_uDevCaps & GFX_DEVCAPS_HWTRANSFORMANDLIGHT)
    {
        if (device->m_Caps.m_uDevCaps & GFX_DEVCAPS_PUREDEVICE)
            candidates[count++] = PURE_HARDWARE_VP;
        candidates[count++] = HARDWARE_VP;
        if (m_bUsesMixedVP)
            candidates[count++] = MIXED_VP;
    }
    candidates[count++] = SOFTWARE_VP;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Without a callback every candidate is kept. If the callback refuses them all, the list
        // stays empty and the caller drops the combination.
        if (m_pfnAccept == nullptr || m_pfnAccept(&device->m_Caps, candidates[i], combo->m_BackBufferFormat))
            combo->m_pVertexProcessingTypes->Add(&candidates[i]);
    }
}

void DeviceCatalog::CollectPresentIntervals(const DeviceEntry* device, FormatCombo* combo)
{
    for (uint32_t interval : PRESENT_INTERVALS)
    {
        bool multiFrame = interval == GFX_PRESENT_INTERVAL_TWO || interval == GFX_PRESENT_INTERVAL_THREE ||
                          interval == GFX_PRESENT_INTERVAL_FOUR;
        // Intervals of two or more frames are offered only in full screen.
        if (combo->m_bWindowed && multiFrame)
            continue;
        // The default interval is taken without asking the capabilities; the others need their bit
        // set there.
        if (interval == GFX_PRESENT_INTERVAL_DEFAULT || (device->m_Caps.m_uPresentationIntervals & interval))
            combo->m_pPresentIntervals->Add(&interval);
    }
}
