// The input configuration window as the model in the application sees it: each frame it
// is given what to show (devices, each action with its control, which row waits for a
// control) and hands back what the user did (clicks, and the keys and controller
// controls pressed). The real one draws with ImGui in a window of its own; tests script one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

struct InputConfigRow
{
    std::string m_Action;
    std::string m_Control;  // empty: nothing assigned
    bool m_bBinding = false;
};

struct InputConfigViewData
{
    std::string m_Title;
    std::vector<std::string> m_Devices;
    int m_iDevice = 0;
    std::vector<InputConfigRow> m_Rows;
    bool m_bEditable = false;
    std::string m_Hint;
    // ARGB colours of the configuration parameters.
    uint32_t m_cTextFore = 0xFFFFFFFF;
    uint32_t m_cTextHighlight = 0xFF3CBFF1;
    uint32_t m_cBorder = 0xFFFFFF00;
    uint32_t m_cControlFill = 0xFFFF8000;
    uint32_t m_cAreaFill = 0x80000000;
};

struct InputConfigViewInput
{
    int m_iSelectDevice = -1;
    int m_iBindRow = -1;
    bool m_bDefaults = false;
    bool m_bOk = false;
    bool m_bCancel = false;
    std::vector<InputEvent> m_Events;  // keys, controller buttons and axes, devices added or removed
};

class InputConfigView
{
public:
    virtual ~InputConfigView() = default;
    virtual bool Open(const InputConfigViewData& data) = 0;
    // One frame; false when the window was closed (read as Cancel).
    virtual bool Frame(const InputConfigViewData& data, InputConfigViewInput* input) = 0;
    virtual void Close() = 0;
};
