// One device choice made from the catalogue: a windowed and a full-screen half and the
// switch that says which of them is current. The halves borrow their entries from the
// catalogue, which outlives every copy.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxSystem.h"

struct AdapterEntry;
struct DeviceEntry;
struct FormatCombo;

// Best first in a combination's list; the values are stored in the settings file.
enum VertexProcessingType : uint32_t
{
    SOFTWARE_VP = 0,
    MIXED_VP = 1,
    HARDWARE_VP = 2,
    PURE_HARDWARE_VP = 3,
};

// The creation flags a vertex-processing type asks for; 0 for an unknown value.
uint32_t VertexProcessingFlags(VertexProcessingType type);

struct DeviceChoice
{
    AdapterEntry* m_pAdapterEntry = nullptr;
    DeviceEntry* m_pDeviceEntry = nullptr;
    FormatCombo* m_pFormatCombo = nullptr;
    GfxDisplayMode m_DisplayMode = {};
    // Meaningful only when the catalogue uses a depth buffer.
    GfxFormat m_DepthFormat = GFX_FMT_UNKNOWN;
    uint32_t m_MultisampleType = GFX_MULTISAMPLE_NONE;
    uint32_t m_dwMultisampleQuality = 0;
    VertexProcessingType m_eVertexProcessing = SOFTWARE_VP;
    // Set by the application; no pick changes it.
    uint32_t m_dwPresentInterval = GFX_PRESENT_INTERVAL_DEFAULT;
};

struct DeviceSettings
{
    bool m_bWindowed = false;
    // Its display mode is the adapter's desktop mode.
    DeviceChoice m_Windowed;
    // Client size of the window when the windowed half was chosen.
    int m_iWindowedWidth = 0;
    int m_iWindowedHeight = 0;
    // Its display mode is the mode the screen switches to.
    DeviceChoice m_Fullscreen;

    DeviceChoice& Current() { return m_bWindowed ? m_Windowed : m_Fullscreen; }
    const DeviceChoice& Current() const { return m_bWindowed ? m_Windowed : m_Fullscreen; }
};
