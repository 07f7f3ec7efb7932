// Records and codes of the action-mapped input layer: the action format a game hands
// to the input system, the buffered event record, device identities and the flags the
// device manager passes. Shaped after the action-mapping model the game was designed
// against, so the values the game's tables use keep their meaning.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/GfxTypes.h"

// Input-specific results (negative: failure).
constexpr HRESULT INPUT_E_NOTACQUIRED = GfxMakeResult(0x8007000Cu);  // device not acquired (window not in front)
constexpr HRESULT INPUT_E_UNPLUGGED = GfxMakeResult(0x80040209u);    // the device was removed
constexpr HRESULT INPUT_S_BUFFEROVERFLOW = 1;                        // events were merged to make room

struct InputGuid
{
    uint32_t m_uData1 = 0;
    uint16_t m_wData2 = 0;
    uint16_t m_wData3 = 0;
    uint8_t m_aData4[8] = {};

    bool operator==(const InputGuid&) const = default;
    bool IsNull() const { return *this == InputGuid{}; }
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
    std::string ToString() const;
};

// One action of a format: what the game calls it (m_uAppData, handed back in every event),
// what it means (m_uSemantic), and where the system mapped it (device, object, how).
struct InputAction
{
    uint32_t m_uAppData = 0;
    uint32_t m_uSemantic = 0;
    uint32_t m_uFlags = 0;
    const char* m_pszActionName = nullptr;
    InputGuid m_guidInstance;  // the device it is mapped on; null when unmapped
    uint32_t m_uObjId = 0;     // the control on that device
    uint32_t m_uHow = 0;       // INPUT_HOW_*
};

constexpr uint32_t INPUT_HOW_UNMAPPED = 0;
constexpr uint32_t INPUT_HOW_DEFAULT = 0x1;     // mapped by the semantic's default
constexpr uint32_t INPUT_HOW_USERCONFIG = 0x8;  // mapped from the user's own assignment

constexpr int INPUT_MAX_ACTION_NAME = 260;

struct InputActionFormat
{
    uint32_t m_uSize = 0;
    uint32_t m_uActionSize = 0;
    uint32_t m_uDataSize = 0;
    uint32_t m_uNumActions = 0;
    InputAction* m_pActions = nullptr;
    InputGuid m_guidActionMap;
    uint32_t m_uGenre = 0;
    uint32_t m_uBufferSize = 0;
    int32_t m_lAxisMin = 0;
    int32_t m_lAxisMax = 0;
    void* m_hInstance = nullptr;
    uint32_t m_uTimeStamp = 0;
    uint32_t m_uChecksum = 0;
    char m_szActionMap[INPUT_MAX_ACTION_NAME] = {};
};

// One buffered event: 20 bytes, the size the reader passes.
struct InputObjectData
{
    uint32_t m_uOfs = 0;     // the control's object id
    uint32_t m_uData = 0;    // axis value (signed, in the format's range) or 0x80 / 0 for a button or key
    uint32_t m_uTimeStamp = 0;
    uint32_t m_uSequence = 0;
    uint32_t m_uAppData = 0; // the mapped action's application data
};
static_assert(sizeof(InputObjectData) == 20);

constexpr uint32_t INPUT_DEVICE_KEYBOARD = 0x13;
constexpr uint32_t INPUT_DEVICE_GAMEPAD = 0x15;
constexpr uint32_t INPUT_DEVICE_JOYSTICK = 0x14;

struct InputDeviceInstance
{
    uint32_t m_uSize = sizeof(InputDeviceInstance);
    InputGuid m_guidInstance;
    InputGuid m_guidProduct;
    uint32_t m_uDevType = 0;
    char m_szInstanceName[260] = {};
    char m_szProductName[260] = {};
};

// A control of a device as the configuration window lists it.
struct InputControlInfo
{
    uint32_t m_uObjId = 0;
    bool m_bAxis = false;
    std::string m_Name;
};

// Cooperative levels, map flags, enumeration and configuration flags.
constexpr uint32_t INPUT_COOP_EXCLUSIVE = 0x1;
constexpr uint32_t INPUT_COOP_NONEXCLUSIVE = 0x2;
constexpr uint32_t INPUT_COOP_FOREGROUND = 0x4;
constexpr uint32_t INPUT_COOP_BACKGROUND = 0x8;

constexpr uint32_t INPUT_BUILD_HWDEFAULTS = 0x2;   // build from the defaults, ignoring the user's assignments
constexpr uint32_t INPUT_SET_FORCESAVE = 0x2;      // store the map as the user's assignments

constexpr uint32_t INPUT_ENUM_ATTACHEDONLY = 0x0;

constexpr uint32_t INPUT_CONFIGURE_DEFAULT = 0x0;
constexpr uint32_t INPUT_CONFIGURE_EDIT = 0x1;     // the user may change the mapping

constexpr int INPUT_ENUM_STOP = 0;
constexpr int INPUT_ENUM_CONTINUE = 1;

// The dead-zone property, in hundredths of a percent of the axis range.
constexpr uint32_t INPUT_PROP_DEADZONE = 5;

// Semantics: a genre's axes and buttons, any-device axes, and keys (the keyboard
// semantic plus the key's set-1 scan code, extended keys with 0x80 set).
constexpr uint32_t INPUT_SEMANTIC_KEYBOARD = 0x81000400;
constexpr uint32_t INPUT_SEMANTIC_ANY_AXIS_MASK = 0xFF000000;

constexpr bool InputSemanticIsKey(uint32_t semantic) { return (semantic & 0xFFFFFF00u) == INPUT_SEMANTIC_KEYBOARD; }
constexpr uint32_t InputSemanticScanCode(uint32_t semantic) { return semantic & 0xFFu; }
constexpr bool InputSemanticIsAnyAxis(uint32_t semantic) { return (semantic & 0xFF000000u) == 0xFF000000u && (semantic & 0x200u) != 0; }
// The genre's axes: the mode bits say axis (0x200) or button (0x400); the low byte numbers them from 1.
constexpr bool InputSemanticIsAxis(uint32_t semantic) { return (semantic & 0x00000600u) == 0x200u; }
constexpr bool InputSemanticIsButton(uint32_t semantic) { return (semantic & 0x00000600u) == 0x400u; }
constexpr uint32_t InputSemanticIndex(uint32_t semantic) { return semantic & 0xFFu; }

// Configuration window parameters: which format, users and colours it shows.
struct InputColorSet
{
    uint32_t m_uSize = 0;
    uint32_t m_cTextFore = 0;
    uint32_t m_cTextHighlight = 0;
    uint32_t m_cCalloutLine = 0;
    uint32_t m_cCalloutHighlight = 0;
    uint32_t m_cBorder = 0;
    uint32_t m_cControlFill = 0;
    uint32_t m_cHighlightFill = 0;
    uint32_t m_cAreaFill = 0;
};

struct InputConfigureParams
{
    uint32_t m_uSize = 0;
    uint32_t m_uUsers = 0;
    const char* m_pszUserNames = nullptr;
    uint32_t m_uFormats = 0;
    InputActionFormat* m_pFormats = nullptr;
    void* m_hwnd = nullptr;
    InputColorSet m_Colors;
    void* m_pUnkTargetSurface = nullptr;
};
static_assert(sizeof(InputColorSet) == 36);
