// The game's window: an SDL window with an OpenGL compatibility-profile context that a
// GlDevice draws through, and the window's events turned into the few messages the
// application framework handles (close, paint, size, activation, keys, and the two
// accelerator commands). Only this folder and platform/gfx see SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/GlContext.h"
#include "platform/window/DeviceWindow.h"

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
};

class GameWindow final : public GlContext, public DeviceWindow
{
public:
    // The smallest client area a user can drag the window to.
    static constexpr int MIN_CLIENT_WIDTH = 100;
    static constexpr int MIN_CLIENT_HEIGHT = 100;

    // A hidden window is still a real window with a context (for tests under a virtual
    // display). Null when there is no display or no compatibility-profile context.
    static std::unique_ptr<GameWindow> Create(const std::string& title, int clientWidth, int clientHeight,
                                              bool hidden = false);
    // The size of the desktop of display 0, or 0 x 0 without a display.
    static void GetDesktopSize(int* width, int* height);
    ~GameWindow() override;

    // The next pending message; false when none is pending.
    bool PollMessage(WindowMessage* message);
    // Waits for the next message (while the application is paused).
    bool WaitMessage(WindowMessage* message);

    void SetTitle(const std::string& title);
    void SetPosition(int x, int y);
    void GetPosition(int* x, int* y) const;
    void SetClientSize(int width, int height);
    void GetClientSize(int* width, int* height) const;
    void GetMinimumSize(int* width, int* height) const;
    bool IsFullscreen() const;
    void Show();
    // Shows or hides the mouse cursor over the window.
    void ShowCursor(bool show);

    // DeviceWindow.
    GlContext* DeviceContext() override { return this; }
    bool SetFullscreen(bool fullscreen, int width = 0, int height = 0, int refreshRate = 0) override;
    void GetWindowArea(WindowRect* area) const override;
    void GetClientArea(WindowRect* area) const override;
    void PlaceWindow(const WindowRect& area) override;
    void ClipCursor(bool clip) override;

    // GlContext.
    bool MakeCurrent() override;
    void SwapBuffers() override;
    void SetSwapInterval(int interval) override;
    bool HasWindow() const override { return true; }
    void GetDrawableSize(uint32_t* width, uint32_t* height) const override;
    bool IsSoftware() const override { return m_bSoftware; }
    bool IsMinimized() const override;

private:
    GameWindow() = default;
    bool Translate(const void* event, WindowMessage* message);

    void* m_pWindow = nullptr;
    void* m_pContext = nullptr;
    bool m_bSoftware = false;
};
