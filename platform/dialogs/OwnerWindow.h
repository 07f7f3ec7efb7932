// The window a box or a settings window belongs to: the game's window, whose context is
// current when the box opens. The box is a modal dialog transient for it, so the window
// manager keeps it above the owner and lets other programs come over both; a click on the
// owner or the focus given to it hands the keys back to the box; and what the box's loop
// takes for the owner is painted again when uncovered. The owner's other events are for
// HeldEvents to keep or drop.
#pragma once

#include <SDL.h>

class OwnerWindow
{
public:
    // Makes owner (drawn through ownerContext) the owner of box, whose own context is
    // made current again after each paint of the owner. A null owner holds nothing; the
    // box is still marked a dialog. Called before the box is shown.
    void Hold(SDL_Window* owner, SDL_GLContext ownerContext, SDL_Window* box, SDL_GLContext boxContext);

    // The owner's events a box's loop must act on; true when the event is used up.
    bool Take(const SDL_Event& event);

private:
    void BringBoxBack();
    void Paint();

    SDL_Window* m_pOwner = nullptr;
    SDL_GLContext m_ownerContext = nullptr;
    Uint32 m_uOwnerId = 0;
    SDL_Window* m_pBox = nullptr;
    SDL_GLContext m_boxContext = nullptr;
};
