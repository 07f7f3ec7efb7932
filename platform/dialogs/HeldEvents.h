// What the loop of a modal window keeps of the events that are not its own, for the
// program's loop after it. The windows below a modal window are disabled while it is open:
// their input, exposes and close requests go nowhere, and neither does controller input.
// Kept are the quit request (once), controllers added or removed, and the last size, focus
// and minimised state of each window, so the queue does not grow however long the window
// stays open.
#pragma once

#include <SDL.h>

#include <vector>

class HeldEvents
{
public:
    // The window an event belongs to; 0 for events of no window (quit, devices, ...).
    static Uint32 WindowOf(const SDL_Event& event);

    // Takes an event out of the program's way: kept for later or dropped. True when it is
    // a quit request.
    bool Hold(const SDL_Event& event);
    bool QuitRequested() const { return m_bQuit; }
    // Puts what was kept back in the queue, ahead of whatever came since; holds nothing after.
    void Release();

private:
    // Replaces the kept event of the same window whose window event is one of kinds.
    void KeepLast(const SDL_Event& event, std::initializer_list<Uint8> kinds);

    std::vector<SDL_Event> m_vKept;
    bool m_bQuit = false;
};
