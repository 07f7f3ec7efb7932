// What the graphics system offers, asked once at start-up and kept as a tree: adapters
// with their usable display modes; per adapter the device types that work; per type
// every (adapter format, back-buffer format, windowed) combination that works, with its
// depth formats, multisample types, conflicts, vertex processing and present intervals.
// The picks and the settings dialog read only this tree.
#pragma once

#include "app/devices/CatalogEntries.h"

// Vetoes a vertex-processing type for a device's capabilities and back-buffer format.
using AcceptDeviceFn = bool (*)(const GfxCaps* caps, VertexProcessingType type, GfxFormat backBufferFormat);

// Bits per colour channel and alpha bits of a display or back-buffer format; 0 for others.
uint32_t FormatColorBits(GfxFormat format);
uint32_t FormatAlphaBits(GfxFormat format);
// The order of display modes for qsort: width, height, format, refresh rate, ascending.
int CompareDisplayModes(const void* a, const void* b);

class DeviceCatalog
{
public:
    DeviceCatalog();
    ~DeviceCatalog();
    DeviceCatalog(const DeviceCatalog&) = delete;
    DeviceCatalog& operator=(const DeviceCatalog&) = delete;

    // Builds the tree once: E_FAIL without a system, else S_OK or the first error of a step.
    HRESULT Build();

    uint32_t AdapterCount() const { return m_pAdapters ? m_pAdapters->Count() : 0; }
    AdapterEntry* AdapterAt(uint32_t index) const { return CatalogEntryAt<AdapterEntry>(m_pAdapters.get(), index); }

    GfxSystem* m_pDirect3D = nullptr;            // borrowed, set before building
    std::unique_ptr<GrowArray> m_pAdapters;      // AdapterEntry*, owned; null until built
    AcceptDeviceFn m_pfnAccept = nullptr;        // null accepts everything
    uint32_t m_uMinWidth = 640;
    uint32_t m_uMinHeight = 480;
    uint32_t m_uMinColorBits = 5;
    uint32_t m_uMinAlphaBits = 0;
    uint32_t m_uMinDepthBits = 15;
    uint32_t m_uMinStencilBits = 0;
    bool m_bUsesDepthBuffer = false;
    bool m_bUsesMixedVP = false;
    bool m_bRequiresWindowed = false;
    bool m_bRequiresFullscreen = false;
    std::unique_ptr<GrowArray> m_pAllowedAdapterFormats;  // GfxFormat; null until built

private:
    void FreeAdapters();
    HRESULT BuildDeviceEntries(AdapterEntry* adapter, const GrowArray* adapterFormats);
    HRESULT BuildFormatCombos(DeviceEntry* device, const GrowArray* adapterFormats);
    void CollectDepthFormats(FormatCombo* combo);
    void CollectMultisampleTypes(FormatCombo* combo);
    void CollectDepthMultisampleConflicts(FormatCombo* combo);
    void CollectVertexProcessingTypes(const DeviceEntry* device, FormatCombo* combo);
    void CollectPresentIntervals(const DeviceEntry* device, FormatCombo* combo);
};
