// The framework's own failure codes, each with its symbolic name.
#pragma once

#include "platform/gfx/GfxTypes.h"

constexpr HRESULT APP_E_DIRECT3D_UNAVAILABLE = GfxMakeResult(0x82000001u);
// 0x82000002 has no name and no text of its own.
constexpr HRESULT APP_E_NO_COMPATIBLE_DEVICE = GfxMakeResult(0x82000003u);
constexpr HRESULT APP_E_DESKTOP_MODE_UNSUITABLE = GfxMakeResult(0x82000004u);
constexpr HRESULT APP_E_NO_HARDWARE_DEVICE = GfxMakeResult(0x82000005u);
constexpr HRESULT APP_E_HARDWARE_LACKS_FEATURES = GfxMakeResult(0x82000006u);
constexpr HRESULT APP_E_NO_WINDOWED_RENDERING = GfxMakeResult(0x82000007u);
constexpr HRESULT APP_E_NO_WINDOWED_RENDERING_IN_MODE = GfxMakeResult(0x82000008u);
constexpr HRESULT APP_E_HARDWARE_LACKS_FEATURES_IN_MODE = GfxMakeResult(0x82000009u);
constexpr HRESULT APP_E_OBJECTS_LEAKED = GfxMakeResult(0x8200000Au);
constexpr HRESULT APP_E_MEDIA_MISSING = GfxMakeResult(0x8200000Bu);
constexpr HRESULT APP_E_DEVICE_RESET_FAILED = GfxMakeResult(0x8200000Cu);
constexpr HRESULT APP_E_NULL_REFERENCE_DEVICE = GfxMakeResult(0x8200000Du);

// "APP_E_MEDIA_MISSING" and so on; null for a code outside the framework's set or 0x82000002.
const char* AppResultName(HRESULT code);
