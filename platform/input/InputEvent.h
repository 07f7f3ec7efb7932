// One input happening as the platform reports it: a key, a controller's axis or button,
// a controller plugged in or out, the window gaining or losing the focus. The window's
// messages become these before any device sees them.
#pragma once

#include <cstdint>

enum InputEventType
{
    INPUT_EVENT_NONE,
    INPUT_EVENT_KEY,               // m_iControl: SDL scan code; m_iValue 1 down, 0 up; m_bRepeat
    INPUT_EVENT_AXIS,              // m_iDevice, m_iControl: axis index, m_iValue -32768..32767
    INPUT_EVENT_BUTTON,            // m_iDevice, m_iControl: button index, m_iValue 1 down, 0 up
    INPUT_EVENT_DEVICE_ADDED,      // m_iDevice: the platform's device index
    INPUT_EVENT_DEVICE_REMOVED,    // m_iDevice
    INPUT_EVENT_FOCUS,             // m_iValue 1 gained, 0 lost
};

struct InputEvent
{
    InputEventType m_Type = INPUT_EVENT_NONE;
    int m_iDevice = 0;         // the platform's instance id of a controller
    int m_iControl = 0;
    int m_iValue = 0;
    bool m_bRepeat = false;
    bool m_bRawJoystick = false; // from a controller's plain joystick interface
};
