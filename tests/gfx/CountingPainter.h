// The game's window under a box or the input window, for the tests of those windows: a
// painter that counts its paints, and what the player's desktop sends the game's window
// while the other is up.
#pragma once

#include "platform/window/WindowPainter.h"

#include <SDL.h>

#include <cstring>

// Paints nothing; counts the paints and the context each was made in.
class CountingPainter final : public WindowPainter
{
public:
    void PaintWindow() override
    {
        ++m_iPaints;
        m_Context = SDL_GL_GetCurrentContext();
    }
    int m_iPaints = 0;
    SDL_GLContext m_Context = nullptr;
};

// The game's window uncovered, then a Y typed into it: the key and its text.
inline void PushGameWindowEvents(Uint32 gameId)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = gameId;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = gameId;
    event.key.keysym.sym = SDLK_y;
    event.key.keysym.scancode = SDL_SCANCODE_Y;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = gameId;
    std::strcpy(event.text.text, "y");
    SDL_PushEvent(&event);
}
