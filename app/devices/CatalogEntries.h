// The records of the device catalogue's tree: an adapter with its display modes and
// device types, a device type with its format combinations, and a combination with what
// it supports. Each record owns its lists and the records below it.
#pragma once

#include <memory>

#include "app/devices/DeviceSettings.h"
#include "app/framework/GrowArray.h"

// A depth/stencil format and a multisample type that cannot be used together.
struct DepthMultisampleConflict
{
    GfxFormat m_DepthFormat;
    uint32_t m_MultisampleType;
};

// One (adapter format, back-buffer format, windowed) combination that passed every check.
struct FormatCombo
{
    FormatCombo();
    ~FormatCombo();
    FormatCombo(const FormatCombo&) = delete;
    FormatCombo& operator=(const FormatCombo&) = delete;

    uint32_t m_uAdapterOrdinal = 0;
    GfxDeviceType m_DeviceType = GFX_DEVTYPE_HAL;
    GfxFormat m_AdapterFormat = GFX_FMT_UNKNOWN;
    GfxFormat m_BackBufferFormat = GFX_FMT_UNKNOWN;
    bool m_bWindowed = false;
    std::unique_ptr<GrowArray> m_pDepthFormats;           // GfxFormat
    std::unique_ptr<GrowArray> m_pMultisampleTypes;       // uint32_t
    std::unique_ptr<GrowArray> m_pMultisampleQualities;   // uint32_t, per type (same index)
    std::unique_ptr<GrowArray> m_pConflicts;              // DepthMultisampleConflict
    std::unique_ptr<GrowArray> m_pVertexProcessingTypes;  // VertexProcessingType, best first
    std::unique_ptr<GrowArray> m_pPresentIntervals;       // uint32_t
};

// One device type of an adapter that offers at least one combination.
struct DeviceEntry
{
    DeviceEntry();
    ~DeviceEntry();
    DeviceEntry(const DeviceEntry&) = delete;
    DeviceEntry& operator=(const DeviceEntry&) = delete;

    uint32_t m_uAdapterOrdinal = 0;
    GfxDeviceType m_DeviceType = GFX_DEVTYPE_HAL;
    GfxCaps m_Caps = {};
    std::unique_ptr<GrowArray> m_pFormatCombos;  // FormatCombo*, owned
};

struct AdapterEntry
{
    AdapterEntry();
    ~AdapterEntry();
    AdapterEntry(const AdapterEntry&) = delete;
    AdapterEntry& operator=(const AdapterEntry&) = delete;

    uint32_t m_uOrdinal = 0;
    GfxAdapterIdentifier m_Identifier = {};
    std::unique_ptr<GrowArray> m_pDisplayModes;   // GfxDisplayMode, sorted
    std::unique_ptr<GrowArray> m_pDeviceEntries;  // DeviceEntry*, owned
};

// Typed reads of the catalogue's arrays.
template <typename T>
inline T* CatalogEntryAt(const GrowArray* array, uint32_t index)
{
    return static_cast<T*>(array->At(index));
}

template <typename T>
inline T CatalogValueAt(const GrowArray* array, uint32_t index)
{
    return *static_cast<const T*>(array->At(index));
}
