// A box over its owner: a modal dialog, given back the keys, the owner painted when uncovered.
#include "platform/dialogs/OwnerWindow.h"

#include "platform/window/WindowPainter.h"

#if defined(DRAVIK_HAVE_X11)
#include <SDL_syswm.h>
#endif

namespace
{

// The window type and state SDL does not set: a dialog, and modal for the window it is
// transient for. Set on the window before it is mapped, as the window manager reads them
// then. Other displays (Wayland) have no such properties; the box is then a plain window.
void MarkDialog(SDL_Window* box, bool modal)
{
#if defined(DRAVIK_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(box, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
    if (modal)
    {
        Atom state = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<unsigned char*>(&state), 1);
    }
    XFlush(display);
#else
    (void)box;
    (void)modal;
#endif
}

}  // namespace

void OwnerWindow::Hold(SDL_Window* owner, SDL_GLContext ownerContext, SDL_Window* box, SDL_GLContext boxContext)
{
    m_pOwner = owner != box ? owner : nullptr;
    m_ownerContext = ownerContext;
    m_pBox = box;
    m_boxContext = boxContext;
    m_uOwnerId = m_pOwner != nullptr ? SDL_GetWindowID(m_pOwner) : 0;
    if (box == nullptr)
        return;
    // Transient for the owner (SDL's modal-for) and modal: the window manager keeps the box
    // above the owner only, not above every program.
    if (m_pOwner != nullptr)
        SDL_SetWindowModalFor(box, m_pOwner);
    MarkDialog(box, m_pOwner != nullptr);
}

bool OwnerWindow::Take(const SDL_Event& event)
{
    if (m_pOwner == nullptr)
        return false;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != m_uOwnerId)
            return false;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
        {
            Paint();
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_TAKE_FOCUS)
        {
            // The window manager may still hand the owner the focus; a modal box takes it.
            BringBoxBack();
            return true;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.windowID != m_uOwnerId)
            return false;
        BringBoxBack();
        return true;
    default:
        return false;
    }
}

void OwnerWindow::BringBoxBack()
{
    if (m_pBox == nullptr)
        return;
    SDL_RaiseWindow(m_pBox);
    SDL_SetWindowInputFocus(m_pBox);
}

void OwnerWindow::Paint()
{
    auto* painter = static_cast<WindowPainter*>(SDL_GetWindowData(m_pOwner, WINDOW_PAINTER_DATA));
    if (painter == nullptr || m_ownerContext == nullptr || SDL_GL_MakeCurrent(m_pOwner, m_ownerContext) != 0)
        return;
    // Twice: after the window changed size (a device's switch to full screen) a driver may
    // show the first picture at the old size, as it takes the new one only at a swap, and
    // no further frame follows while the box is up.
    painter->PaintWindow();
    painter->PaintWindow();
    if (m_pBox != nullptr && m_boxContext != nullptr)
        SDL_GL_MakeCurrent(m_pBox, m_boxContext);
}
