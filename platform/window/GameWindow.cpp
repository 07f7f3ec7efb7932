// SDL window, OpenGL context and event translation.
#include "platform/window/GameWindow.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cstring>

namespace
{

// SDL is started once for the program; every window shares it.
bool StartVideo()
{
    // SDL counts each SDL_InitSubSystem call, so asking first keeps the count at one however many
    // callers come through here.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SDL_Window* AsWindow(void* window) { return static_cast<SDL_Window*>(window); }

// SDL's drivers that run without any display and show nothing.
bool ShowsNothing(const char* driver)
{
    // A null name, which SDL gives when no video driver is running, counts as showing nothing and
    // also keeps strcmp from reading a null pointer.
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

}  // namespace

// Builds the window first and the context on it second, and returns null as soon as a step fails.
// The caller owns the result, whose destructor releases both.
std::unique_ptr<GameWindow> GameWindow::Create(const std::string& title, int clientWidth, int clientHeight,
                                               bool hidden)
{
    if (!StartVideo())
        return nullptr;
    // The attributes must be set before SDL_CreateWindow, because the window's pixel format is
    // chosen from them there; changing them later does not alter an existing window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device draws into a frame buffer of its own; the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // A frame the user can drag to any size down to the minimum, as the framework expects.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE |
                   (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                          clientHeight, flags);
    if (window == nullptr)
        return nullptr;
    // A smaller client area leaves no room for a sensible back buffer.
    SDL_SetWindowMinimumSize(window, MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
    // Creating the context also makes it current on this thread, which the glGetString call below
    // depends on.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
    {
        // No GameWindow owns the window yet, so it has to be destroyed by hand here.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<GameWindow> result(new GameWindow());
    result->m_pWindow = window;
    result->m_pContext = context;
    // The renderer name is null when OpenGL cannot answer, and then counts as hardware. llvmpipe
    // and softpipe are Mesa's renderers that draw on the processor.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    result->m_bSoftware = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                                  std::strstr(renderer, "softpipe") != nullptr);
    return result;
}

// Must run before anything else starts SDL video for the driver choice to take effect; once video
// is running, only the checks at the end apply. pReason must not be null: it receives the cause on
// failure and is emptied on success.
bool GameWindow::OpenDisplay(std::string* pReason)
{
    // SDL_GetHint also sees the SDL_VIDEODRIVER environment variable, so a driver named there
    // skips the list too.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr)
    {
        // Only the drivers of real displays: when none opens, SDL then fails and says why
        // instead of falling back to one that shows nothing. A driver the user named stays.
        std::string drivers;
        // Keeps SDL's own order of preference: x11, wayland, offscreen and dummy become
        // "x11,wayland", which SDL tries from left to right.
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        {
            const char* driver = SDL_GetVideoDriver(i);
            if (ShowsNothing(driver))
                continue;
            if (!drivers.empty())
                drivers += ',';
            drivers += driver;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (!StartVideo())
    {
        *pReason = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // A driver the user named, such as dummy, starts without error and is turned down only here.
    if (ShowsNothing(driver) || SDL_GetNumVideoDisplays() < 1)
    {
        *pReason = std::string("SDL's ") + (driver != nullptr ? driver : "") + " video driver shows no window";
        return false;
    }
    pReason->clear();
    return true;
}

// Gives the size of the first display, starting SDL video if needed. Both values stay 0 when there
// is no answer, so callers must expect 0 x 0.
void GameWindow::GetDesktopSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    SDL_DisplayMode mode;
    if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        *width = mode.w;
        *height = mode.h;
    }
}

GameWindow::~GameWindow()
{
    // The context goes before the window it was made for. Both checks allow for an object whose
    // handles were never filled in.
    if (m_pContext != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pContext));
    if (m_pWindow != nullptr)
        SDL_DestroyWindow(AsWindow(m_pWindow));
}

// Turns one SDL event into a message. False means the event has no meaning here, and PollMessage
// and WaitMessage then go on to the next one; the message has been cleared even so.
bool GameWindow::Translate(const void* raw, WindowMessage* message)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    // Clearing everything first lets each case set only its own fields; m_bRawJoystick, for one,
    // stays false for controller buttons because of this.
    std::memset(message, 0, sizeof(*message));
    switch (event.type)
    {
    case SDL_QUIT:
        message->m_Type = WINDOW_MSG_CLOSE;
        return true;
    case SDL_WINDOWEVENT:
        // The queue is shared by all windows of the program, so window events of another one are
        // dropped here.
        if (event.window.windowID != SDL_GetWindowID(AsWindow(m_pWindow)))
            return false;
        switch (event.window.event)
        {
        // SDL may follow the closing of the last window with SDL_QUIT, so one click can bring two
        // close messages; handling of the message has to bear the repeat.
        case SDL_WINDOWEVENT_CLOSE: message->m_Type = WINDOW_MSG_CLOSE; return true;
        case SDL_WINDOWEVENT_EXPOSED: message->m_Type = WINDOW_MSG_PAINT; return true;
        // This event comes for sizes set by the program as well as by the user. The numbers are
        // window units, which on a high-DPI display differ from the pixels of GetDrawableSize.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            message->m_Type = WINDOW_MSG_SIZE;
            message->m_iWidth = event.window.data1;
            message->m_iHeight = event.window.data2;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED: message->m_Type = WINDOW_MSG_MINIMIZED; return true;
        case SDL_WINDOWEVENT_MAXIMIZED: message->m_Type = WINDOW_MSG_MAXIMIZED; return true;
        case SDL_WINDOWEVENT_RESTORED: message->m_Type = WINDOW_MSG_RESTORED; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: message->m_Type = WINDOW_MSG_ACTIVATE; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: message->m_Type = WINDOW_MSG_DEACTIVATE; return true;
        default: return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        bool down = event.type == SDL_KEYDOWN;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        // A scancode names the key's position on the keyboard, not its letter, so the keyboard
        // layout does not change it.
        int key = static_cast<int>(event.key.keysym.scancode);
        // The accelerators take their keys before anything else sees them.
        if (down && alt && (key == WINDOW_KEY_RETURN || event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER))
        {
            // Repeats are swallowed, or holding Alt+Enter would flip the screen mode over and
            // over.
            if (event.key.repeat)
                return false;
            message->m_Type = WINDOW_MSG_COMMAND;
            message->m_uCommand = WINDOW_CMD_TOGGLE_FULLSCREEN;
            return true;
        }
        // F10 has no repeat check, so holding it sends the command again. As with Alt+Enter, only
        // the press is taken: the release still arrives as an ordinary WINDOW_MSG_KEYUP without a
        // key-down before it.
        if (down && key == WINDOW_KEY_F10)
        {
            message->m_Type = WINDOW_MSG_COMMAND;
            message->m_uCommand = WINDOW_CMD_F10;
            return true;
        }
        message->m_Type = down ? WINDOW_MSG_KEYDOWN : WINDOW_MSG_KEYUP;
        message->m_iKey = key;
        message->m_bRepeat = event.key.repeat != 0;
        message->m_bAlt = alt;
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
    case SDL_JOYAXISMOTION:
        message->m_Type = WINDOW_MSG_CONTROLLER_AXIS;
        // A pad that SDL knows as a game controller can report one movement through both event
        // kinds. The flag tells them apart, since joystick axes have the device's own numbering
        // and controller axes SDL's common one.
        message->m_bRawJoystick = event.type == SDL_JOYAXISMOTION;
        message->m_iDevice = event.type == SDL_JOYAXISMOTION ? event.jaxis.which : event.caxis.which;
        message->m_iControl = event.type == SDL_JOYAXISMOTION ? event.jaxis.axis : event.caxis.axis;
        message->m_iValue = event.type == SDL_JOYAXISMOTION ? event.jaxis.value : event.caxis.value;
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        message->m_Type = WINDOW_MSG_CONTROLLER_BUTTON;
        message->m_iDevice = event.cbutton.which;
        message->m_iControl = event.cbutton.button;
        message->m_iValue = event.type == SDL_CONTROLLERBUTTONDOWN ? 1 : 0;
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        message->m_Type = WINDOW_MSG_CONTROLLER_BUTTON;
        // Shares the message type with controller buttons, so m_iControl can only be read together
        // with this flag.
        message->m_bRawJoystick = true;
        message->m_iDevice = event.jbutton.which;
        message->m_iControl = event.jbutton.button;
        message->m_iValue = event.type == SDL_JOYBUTTONDOWN ? 1 : 0;
        return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
    {
        bool added = event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_JOYDEVICEADDED;
        message->m_Type = added ? WINDOW_MSG_CONTROLLER_ADDED : WINDOW_MSG_CONTROLLER_REMOVED;
        message->m_bRawJoystick = event.type == SDL_JOYDEVICEADDED || event.type == SDL_JOYDEVICEREMOVED;
        // The number changes meaning: for an added device it is SDL's device index, for a removed
        // one the instance id, which is also what the axis and button messages carry. The two must
        // not be compared directly.
        message->m_iDevice = event.type == SDL_JOYDEVICEADDED || event.type == SDL_JOYDEVICEREMOVED ? event.jdevice.which
                                                                                                    : event.cdevice.which;
        return true;
    }
    default:
        return false;
    }
}

bool GameWindow::PollMessage(WindowMessage* message)
{
    SDL_Event event;
    // Events without a translation are taken off the queue and lost, so false means the queue is
    // empty, not that the next event was unknown.
    while (SDL_PollEvent(&event))
    {
        if (Translate(&event, message))
            return true;
    }
    return false;
}

bool GameWindow::WaitMessage(WindowMessage* message)
{
    SDL_Event event;
    // Blocks until an event translates; false comes only when SDL_WaitEvent itself reports an
    // error.
    while (SDL_WaitEvent(&event))
    {
        if (Translate(&event, message))
            return true;
    }
    return false;
}

void GameWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(AsWindow(m_pWindow), title.c_str()); }
void GameWindow::SetPosition(int x, int y) { SDL_SetWindowPosition(AsWindow(m_pWindow), x, y); }
void GameWindow::GetPosition(int* x, int* y) const { SDL_GetWindowPosition(AsWindow(m_pWindow), x, y); }
void GameWindow::SetClientSize(int width, int height) { SDL_SetWindowSize(AsWindow(m_pWindow), width, height); }
void GameWindow::GetClientSize(int* width, int* height) const { SDL_GetWindowSize(AsWindow(m_pWindow), width, height); }
void GameWindow::GetMinimumSize(int* width, int* height) const
{
    SDL_GetWindowMinimumSize(AsWindow(m_pWindow), width, height);
}
void GameWindow::Show() { SDL_ShowWindow(AsWindow(m_pWindow)); }
void GameWindow::SetPainter(WindowPainter* painter)
{
    // Only the pointer is stored, under the name WINDOW_PAINTER_DATA, so the painter stays the
    // caller's and must outlive its use through the window.
    SDL_SetWindowData(AsWindow(m_pWindow), WINDOW_PAINTER_DATA, painter);
}

bool GameWindow::SetFullscreen(bool fullscreen, int width, int height, int refreshRate)
{
    SDL_Window* window = AsWindow(m_pWindow);
    if (!fullscreen)
        return SDL_SetWindowFullscreen(window, 0) == 0;
    if (width > 0 && height > 0)
    {
        // Unknown format and a refresh rate of 0 leave the choice to SDL. It picks the closest
        // mode at least as large as asked, so 1000 x 700 may become 1024 x 768, and gives null
        // when every mode is too small.
        SDL_DisplayMode wanted = {SDL_PIXELFORMAT_UNKNOWN, width, height, refreshRate, nullptr};
        SDL_DisplayMode closest;
        // The display index is negative on error; the first display is used then.
        int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest) == nullptr ||
            SDL_SetWindowDisplayMode(window, &closest) != 0)
            return false;
        // The mode has to be set on the window before this switch, which applies it.
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    // A width or height of 0 or less comes here: the window covers the desktop at its present
    // mode, and refreshRate is not used.
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool GameWindow::IsFullscreen() const
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the plain full-screen bit, so one test against zero
    // covers both kinds.
    return (SDL_GetWindowFlags(AsWindow(m_pWindow)) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// SDL measures position and size without the frame and title bar. A 640 x 480 window at (100, 50)
// gives left 100, top 50, right 740, bottom 530, which PlaceWindow can take back unchanged.
void GameWindow::GetWindowArea(WindowRect* area) const
{
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(AsWindow(m_pWindow), &x, &y);
    SDL_GetWindowSize(AsWindow(m_pWindow), &w, &h);
    *area = {x, y, x + w, y + h};
}

void GameWindow::GetClientArea(WindowRect* area) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(AsWindow(m_pWindow), &w, &h);
    *area = {0, 0, w, h};
}

void GameWindow::PlaceWindow(const WindowRect& area)
{
    SDL_Window* window = AsWindow(m_pWindow);
    SDL_SetWindowPosition(window, area.m_iLeft, area.m_iTop);
    // An empty or inverted rectangle only moves and shows the window; its size stays as it was.
    if (area.Width() > 0 && area.Height() > 0)
        SDL_SetWindowSize(window, area.Width(), area.Height());
    SDL_ShowWindow(window);
}

bool GameWindow::IsMinimized() const { return (SDL_GetWindowFlags(AsWindow(m_pWindow)) & SDL_WINDOW_MINIMIZED) != 0; }

// SDL applies the grab while the window has the input focus.
void GameWindow::ClipCursor(bool clip) { SDL_SetWindowGrab(AsWindow(m_pWindow), clip ? SDL_TRUE : SDL_FALSE); }

// The cursor's visibility belongs to the whole program in SDL, not to this window.
void GameWindow::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// OpenGL calls act on the context current in the calling thread, so this must succeed on the
// thread that draws before it does so.
bool GameWindow::MakeCurrent()
{
    return SDL_GL_MakeCurrent(AsWindow(m_pWindow), static_cast<SDL_GLContext>(m_pContext)) == 0;
}

void GameWindow::SwapBuffers() { SDL_GL_SwapWindow(AsWindow(m_pWindow)); }

// The interval applies to the context that is current, not to this window as such, so MakeCurrent
// has to come first when several contexts exist.
void GameWindow::SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

// Gives real pixels, the unit for viewports and back buffers: at a display scale of 2, an 800 x
// 600 client area can be 1600 x 1200 here.
void GameWindow::GetDrawableSize(uint32_t* width, uint32_t* height) const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(AsWindow(m_pWindow), &w, &h);
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
}
