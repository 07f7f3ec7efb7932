// The message loop's side of a window: the messages it delivers and the mouse cursor
// over it. GameWindow turns SDL's events into these messages; a test fake plays a script.
#pragma once

#include <cstdint>

enum WindowMessageType
{
    WINDOW_MSG_NONE,
    WINDOW_MSG_CLOSE,       // the user asked to close the window
    WINDOW_MSG_PAINT,       // the window's contents were uncovered
    WINDOW_MSG_SIZE,        // the client area changed size (m_iWidth, m_iHeight)
    WINDOW_MSG_MINIMIZED,
    WINDOW_MSG_MAXIMIZED,
    WINDOW_MSG_RESTORED,
    WINDOW_MSG_ACTIVATE,    // the window gained the keyboard focus
    WINDOW_MSG_DEACTIVATE,  // the window lost it
    WINDOW_MSG_KEYDOWN,     // m_iKey, m_bRepeat, m_bAlt
    WINDOW_MSG_KEYUP,
    WINDOW_MSG_COMMAND,     // an accelerator: m_uCommand
    // Game controllers (m_iDevice: SDL's instance id; m_bRawJoystick: from the plain
    // joystick interface, which a mapped controller also reports through).
    WINDOW_MSG_CONTROLLER_AXIS,     // m_iControl: axis, m_iValue -32768..32767
    WINDOW_MSG_CONTROLLER_BUTTON,   // m_iControl: button, m_iValue 1 down, 0 up
    WINDOW_MSG_CONTROLLER_ADDED,    // m_iDevice: SDL's device index
    WINDOW_MSG_CONTROLLER_REMOVED,
};

// The accelerator table of the window: Alt+Enter switches between window and full
// screen; F10 gives a command nothing handles.
constexpr uint32_t WINDOW_CMD_TOGGLE_FULLSCREEN = 40003;
constexpr uint32_t WINDOW_CMD_F10 = 40021;

// Key codes are USB HID usage ids (the keyboard's own numbering, which SDL's scan codes follow).
constexpr int WINDOW_KEY_RETURN = 40;
constexpr int WINDOW_KEY_ESCAPE = 41;
constexpr int WINDOW_KEY_SPACE = 44;
constexpr int WINDOW_KEY_F3 = 60;
constexpr int WINDOW_KEY_F4 = 61;
constexpr int WINDOW_KEY_F10 = 67;

struct WindowMessage
{
    WindowMessageType m_Type;
    int m_iWidth;
    int m_iHeight;
    int m_iKey;
    bool m_bRepeat;
    bool m_bAlt;
    uint32_t m_uCommand;
    int m_iDevice;
    int m_iControl;
    int m_iValue;
    bool m_bRawJoystick;
};

class MessageWindow
{
public:
    virtual ~MessageWindow() = default;
    // The next pending message; false when none is pending.
    virtual bool PollMessage(WindowMessage* message) = 0;
    // Waits for the next message (while the application is paused); false when waiting
    // failed and no message will come.
    virtual bool WaitMessage(WindowMessage* message) = 0;
    // Shows or hides the mouse cursor over the window.
    virtual void ShowCursor(bool show) = 0;
};
