// The modal ImGui window: its own SDL window, OpenGL context and ImGui context.
#include "platform/dialogs/ImGuiModalWindow.h"

#include "platform/dialogs/DisplayFit.h"
#include "platform/dialogs/FittedWindow.h"
#include "platform/dialogs/HeldEvents.h"
#include "platform/dialogs/OwnerWindow.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "backends/imgui_impl_opengl2.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float FONT_PIXELS = 15.0f;
constexpr Uint32 FRAME_MILLISECONDS = 15;

// The context attributes this window sets, put back afterwards for the game's window.
const SDL_GLattr SAVED_ATTRIBUTES[] = {
    SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_MAJOR_VERSION, SDL_GL_CONTEXT_MINOR_VERSION,
    SDL_GL_DOUBLEBUFFER,         SDL_GL_DEPTH_SIZE,            SDL_GL_STENCIL_SIZE,
    SDL_GL_SHARE_WITH_CURRENT_CONTEXT,
};
constexpr int SAVED_COUNT = static_cast<int>(sizeof(SAVED_ATTRIBUTES) / sizeof(SAVED_ATTRIBUTES[0]));

bool StartVideo()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Removes what is still queued for a window that is gone, so that no later loop takes
// its focus or key events for the game's own; every other event keeps its place.
void DropWindowEvents(Uint32 windowId)
{
    SDL_PumpEvents();
    std::vector<SDL_Event> events(256);
    std::vector<SDL_Event> others;
    for (;;)
    {
        int count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT, SDL_FIRSTEVENT,
                                   SDL_LASTEVENT);
        if (count <= 0)
        {
            break;
        }
        for (int i = 0; i < count; ++i)
        {
            if (HeldEvents::WindowOf(events[static_cast<size_t>(i)]) != windowId)
            {
                others.push_back(events[static_cast<size_t>(i)]);
            }
        }
    }
    if (!others.empty())
    {
        SDL_PeepEvents(others.data(), static_cast<int>(others.size()), SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

// Keeps the window that was in front when a box opened on the screen: SDL minimises a
// full-screen window that loses the focus, and a box must not hide the game for good.
class ForegroundKeeper
{
public:
    void Hold(SDL_Window* window)
    {
        m_bHeld = true;
        const Uint32 flags = window != nullptr ? SDL_GetWindowFlags(window) : 0;
        const bool shown = (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
        // A window the last box restored may not be reported shown again yet.
        m_pWindow = shown || (window != nullptr && window == s_pRestored) ? window : nullptr;
        const char* hint = SDL_GetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS);
        m_bHadHint = hint != nullptr;
        m_sHint = hint != nullptr ? hint : "";
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    }

    // After the box is gone: the window shown again (full screen again if it was) and
    // given back the focus, then the hint as it was.
    void Release()
    {
        if (!m_bHeld)
        {
            return;
        }
        m_bHeld = false;
        s_pRestored = nullptr;
        if (m_pWindow != nullptr)
        {
            SDL_PumpEvents();
            if ((SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MINIMIZED) != 0)
            {
                SDL_RestoreWindow(m_pWindow);
                s_pRestored = m_pWindow;
            }
            SDL_RaiseWindow(m_pWindow);
        }
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, m_bHadHint ? m_sHint.c_str() : nullptr);
    }

private:
    // Compared with, never used: it may be gone.
    static inline SDL_Window* s_pRestored = nullptr;
    bool m_bHeld = false;
    SDL_Window* m_pWindow = nullptr;
    bool m_bHadHint = false;
    std::string m_sHint;
};

class ScopedWindow
{
public:
    ~ScopedWindow()
    {
        if (m_pImGui != nullptr)
        {
            ImGui::SetCurrentContext(m_pImGui);
            if (m_bRendererReady)
            {
                ImGui_ImplOpenGL2_Shutdown();
            }
            if (m_bPlatformReady)
            {
                ImGui_ImplSDL2_Shutdown();
            }
            ImGui::DestroyContext(m_pImGui);
        }
        ImGui::SetCurrentContext(m_pPreviousImGui);
        if (m_context != nullptr)
        {
            SDL_GL_DeleteContext(m_context);
        }
        if (m_pWindow != nullptr)
        {
            Uint32 windowId = SDL_GetWindowID(m_pWindow);
            SDL_DestroyWindow(m_pWindow);
            DropWindowEvents(windowId);
        }
        // What the program still needs goes back once, ahead of what came since.
        m_Held.Release();
        m_Foreground.Release();
        if (m_pPreviousWindow != nullptr)
        {
            SDL_GL_MakeCurrent(m_pPreviousWindow, m_previousContext);
        }
        else
        {
            SDL_GL_MakeCurrent(nullptr, nullptr);
        }
        for (int i = 0; i < SAVED_COUNT; ++i)
        {
            SDL_GL_SetAttribute(SAVED_ATTRIBUTES[i], m_iSavedAttributes[i]);
        }
    }

    bool Open(const char* title)
    {
        m_pPreviousWindow = SDL_GL_GetCurrentWindow();
        m_previousContext = SDL_GL_GetCurrentContext();
        m_pPreviousImGui = ImGui::GetCurrentContext();
        m_Foreground.Hold(m_pPreviousWindow);
        for (int i = 0; i < SAVED_COUNT; ++i)
        {
            SDL_GL_GetAttribute(SAVED_ATTRIBUTES[i], &m_iSavedAttributes[i]);
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);

        m_pWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 120,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_pWindow == nullptr)
        {
            return false;
        }
        m_context = SDL_GL_CreateContext(m_pWindow);
        if (m_context == nullptr || SDL_GL_MakeCurrent(m_pWindow, m_context) != 0)
        {
            return false;
        }
        m_Owner.Hold(m_pPreviousWindow, m_previousContext, m_pWindow, m_context);
        SDL_GL_SetSwapInterval(0);

        m_pImGui = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_pImGui);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // The font loader stops the program on a missing file: look first.
        if (std::FILE* font = std::fopen(FONT_PATH, "rb"))
        {
            std::fclose(font);
            io.Fonts->AddFontFromFileTTF(FONT_PATH, FONT_PIXELS);
        }
        else
        {
            io.Fonts->AddFontDefault();
        }
        ImGui::StyleColorsLight();
        ImGuiStyle& style = ImGui::GetStyle();
        style.WindowRounding = 0.0f;
        style.WindowBorderSize = 0.0f;
        style.FrameBorderSize = 1.0f;
        style.FrameRounding = 2.0f;
        m_bPlatformReady = ImGui_ImplSDL2_InitForOpenGL(m_pWindow, m_context);
        m_bRendererReady = m_bPlatformReady && ImGui_ImplOpenGL2_Init();
        return m_bRendererReady;
    }

    SDL_Window* m_pWindow = nullptr;
    SDL_GLContext m_context = nullptr;
    ImGuiContext* m_pImGui = nullptr;
    bool m_bPlatformReady = false;
    bool m_bRendererReady = false;
    OwnerWindow m_Owner;
    HeldEvents m_Held;

private:
    SDL_Window* m_pPreviousWindow = nullptr;
    SDL_GLContext m_previousContext = nullptr;
    ImGuiContext* m_pPreviousImGui = nullptr;
    ForegroundKeeper m_Foreground;
    int m_iSavedAttributes[SAVED_COUNT] = {};
};

// Alt+Return switches the game to full screen and back; pressed as a box comes up it is
// no Return: neither the view nor ImGui gets it.
bool IsFullScreenKey(const SDL_Keysym& key)
{
    return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

// Takes every event out of the queue: this window's go to the view, the owner acts on what
// it must, and the rest is held once or dropped, so nothing piles up while the window is
// open. True when the loop must end; *pResult then says why.
bool TakeEvents(Uint32 windowId, OwnerWindow& owner, HeldEvents& held, ModalView& view, ModalResult* pResult)
{
    bool ended = false;
    // One pump a frame: a flood that outruns the loop must not keep it from drawing.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    {
        if (HeldEvents::WindowOf(event) != windowId)
        {
            if (!ended && owner.Take(event))
            {
                continue;
            }
            if (held.Hold(event) && !ended)
            {
                view.OnClose();
                *pResult = MODAL_QUIT;
                ended = true;
            }
            continue;
        }
        if (ended)
        {
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
        {
            view.OnClose();
            *pResult = MODAL_CLOSED;
            ended = true;
            continue;
        }
        if (event.type == SDL_KEYDOWN && IsFullScreenKey(event.key.keysym))
        {
            continue;
        }
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && view.OnKey(event.key.keysym.sym))
        {
            continue;
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    return ended;
}

// The client sizes a view wants and can still be laid out in, in whole pixels.
struct ViewSize
{
    int m_iWantWidth = 0;
    int m_iWantHeight = 0;
    int m_iLeastWidth = 0;
    int m_iLeastHeight = 0;
};

WindowFit Place(SDL_Window* window, const ViewSize& size)
{
    return PlaceOnDisplay(window, size.m_iWantWidth, size.m_iWantHeight, size.m_iLeastWidth, size.m_iLeastHeight,
                          static_cast<int>(std::ceil(ImGui::GetStyle().ScrollbarSize)));
}

// Asks the view its size inside a frame, so that fonts and text measuring are ready.
ViewSize MeasureView(SDL_Window* window, ModalView& view)
{
    ScreenRect room;
    if (!RoomOnDisplay(window, &room))
    {
        room = ScreenRect{};
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    float width = 0.0f;
    float height = 0.0f;
    view.Measure(static_cast<float>(room.m_iWidth), static_cast<float>(room.m_iHeight), &width, &height);
    float leastWidth = width;
    float leastHeight = height;
    view.LeastSize(&leastWidth, &leastHeight);
    ImGui::EndFrame();
    return ViewSize{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)),
                    static_cast<int>(std::ceil(leastWidth)), static_cast<int>(std::ceil(leastHeight))};
}

// One frame; false when the view ended the loop.
bool DrawFrame(SDL_Window* window, ModalView& view, const ViewSize& size)
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImVec2 least(static_cast<float>(size.m_iLeastWidth), static_cast<float>(size.m_iLeastHeight));
    bool scrolls = BeginFittedWindow("##modal", least,
                                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    bool goOn = view.Draw();
    EndFittedWindow(scrolls);
    ImGui::Render();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    const ImVec4 clear = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
    return goOn;
}
}

bool ImGuiModalWindow::DisplayAvailable()
{
    if (!StartVideo())
    {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
           SDL_GetNumVideoDisplays() > 0;
}

ModalResult ImGuiModalWindow::Run(const char* pszTitle, ModalView& view)
{
    if (!DisplayAvailable())
    {
        return MODAL_NO_DISPLAY;
    }
    ScopedWindow window;
    if (!window.Open(pszTitle != nullptr ? pszTitle : ""))
    {
        return MODAL_NO_DISPLAY;
    }
    Uint32 windowId = SDL_GetWindowID(window.m_pWindow);
    const ViewSize size = MeasureView(window.m_pWindow, view);
    Place(window.m_pWindow, size);
    SDL_ShowWindow(window.m_pWindow);
    // The window manager's frame must fit as well: SDL learns it from the events after
    // the window shows, or later, and the window is placed again when it changes.
    SDL_PumpEvents();
    FrameBorders placedFrame = BordersOf(window.m_pWindow);
    Place(window.m_pWindow, size);
    SDL_RaiseWindow(window.m_pWindow);
    SDL_SetWindowInputFocus(window.m_pWindow);

    ModalResult result = MODAL_ENDED;
    for (;;)
    {
        if (TakeEvents(windowId, window.m_Owner, window.m_Held, view, &result))
        {
            return result;
        }
        if (BordersOf(window.m_pWindow) != placedFrame)
        {
            placedFrame = BordersOf(window.m_pWindow);
            Place(window.m_pWindow, size);
        }
        if (!DrawFrame(window.m_pWindow, view, size))
        {
            return MODAL_ENDED;
        }
        SDL_Delay(FRAME_MILLISECONDS);
    }
}
