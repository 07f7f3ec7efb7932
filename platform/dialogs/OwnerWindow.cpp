// A box over its owner: modal, given back the keys, the owner painted when uncovered.
#include "platform/dialogs/OwnerWindow.h"

#include "platform/window/WindowPainter.h"

void OwnerWindow::Hold(SDL_Window* owner, SDL_GLContext ownerContext, SDL_Window* box, SDL_GLContext boxContext)
{
    m_pOwner = owner != box ? owner : nullptr;
    m_ownerContext = ownerContext;
    m_pBox = box;
    m_boxContext = boxContext;
    m_uOwnerId = m_pOwner != nullptr ? SDL_GetWindowID(m_pOwner) : 0;
    // Transient for the owner and modal: the window manager keeps the box above it.
    if (m_pOwner != nullptr && box != nullptr)
        SDL_SetWindowModalFor(box, m_pOwner);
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
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID == m_uOwnerId;
    case SDL_KEYDOWN:
        return event.key.windowID == m_uOwnerId;
    case SDL_TEXTINPUT:
        return event.text.windowID == m_uOwnerId;
    case SDL_TEXTEDITING:
        return event.edit.windowID == m_uOwnerId;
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
    painter->PaintWindow();
    if (m_pBox != nullptr && m_boxContext != nullptr)
        SDL_GL_MakeCurrent(m_pBox, m_boxContext);
}
