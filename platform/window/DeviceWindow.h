// The window work of device changes: full screen at a mode and back, placing the window,
// confining the mouse. GameWindow implements it on SDL; a test fake records the calls,
// so the device life cycle is tested without a display.
#pragma once

class GlContext;

// Screen coordinates; right and bottom are one past the last pixel.
struct WindowRect
{
    int m_iLeft;
    int m_iTop;
    int m_iRight;
    int m_iBottom;

    int Width() const { return m_iRight - m_iLeft; }
    int Height() const { return m_iBottom - m_iTop; }
};

class DeviceWindow
{
public:
    virtual ~DeviceWindow() = default;
    // The context devices on this window draw through; null where nothing is drawn.
    virtual GlContext* DeviceContext() = 0;
    // Full screen at the given mode (0 x 0: the desktop's), or back to the window.
    virtual bool SetFullscreen(bool fullscreen, int width, int height, int refreshRate) = 0;
    // The window's rectangle on the screen and its client rectangle (left and top 0).
    virtual void GetWindowArea(WindowRect* area) const = 0;
    virtual void GetClientArea(WindowRect* area) const = 0;
    // Moves and sizes the window to the rectangle and shows it.
    virtual void PlaceWindow(const WindowRect& area) = 0;
    // Confines the mouse to the window, or frees it.
    virtual void ClipCursor(bool clip) = 0;
};
