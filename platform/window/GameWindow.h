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
#include "platform/window/MessageWindow.h"
#include "platform/window/WindowPainter.h"

class GameWindow final : public GlContext, public DeviceWindow, public MessageWindow
{
public:
    // The smallest client area a user can drag the window to.
    static constexpr int MIN_CLIENT_WIDTH = 100;
    static constexpr int MIN_CLIENT_HEIGHT = 100;

    // A hidden window is still a real window with a context (for tests under a virtual
    // display). Null when there is no display or no compatibility-profile context.
    static std::unique_ptr<GameWindow> Create(const std::string& title, int clientWidth, int clientHeight,
                                              bool hidden = false);
    // Opens the display the game's window will go on; false when there is none a window
    // shows on, with SDL's reason in *pReason. SDL is otherwise content with a driver that
    // draws nowhere, so this is asked before anything is shown.
    static bool OpenDisplay(std::string* pReason);
    // The size of the desktop of display 0, or 0 x 0 without a display.
    static void GetDesktopSize(int* width, int* height);
    ~GameWindow() override;

    // MessageWindow.
    bool PollMessage(WindowMessage* message) override;
    bool WaitMessage(WindowMessage* message) override;
    void ShowCursor(bool show) override;

    void SetTitle(const std::string& title);
    void SetPosition(int x, int y);
    void GetPosition(int* x, int* y) const;
    void SetClientSize(int width, int height);
    void GetClientSize(int* width, int* height) const;
    void GetMinimumSize(int* width, int* height) const;
    bool IsFullscreen() const;
    void Show();
    // What paints the window while a box over it runs; null for none. Borrowed.
    void SetPainter(WindowPainter* painter);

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
