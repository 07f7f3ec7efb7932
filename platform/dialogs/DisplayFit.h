// Puts a dialog's SDL window on the usable room of the display it opens on (see WindowFit).
#pragma once

#include "platform/dialogs/WindowFit.h"

struct SDL_Window;

// The window manager's frame around a window's client area: all 0 without a window
// manager, and until it has told the window (some time after the window shows).
struct FrameBorders
{
    int m_iTop = 0;
    int m_iLeft = 0;
    int m_iBottom = 0;
    int m_iRight = 0;

    bool operator==(const FrameBorders&) const = default;
};

FrameBorders BordersOf(SDL_Window* pWindow);

// The room for pWindow's client area on the usable part of its display, less the window
// manager's frame where that is known; false where the display's room is not known.
bool RoomOnDisplay(SDL_Window* pWindow, ScreenRect* pRoom);

// Sizes and places pWindow for a client area of iWantWidth x iWantHeight, less where the
// display has no room for it, for content that can be laid out in no less than iLeast...
// (FitWindow); the window manager's frame, once the window shows and it is known, stays
// on the display too: a window placed before its frame was known is placed again once
// BordersOf tells another frame. Where the display's room is not known the window takes
// its wanted size, centred.
WindowFit PlaceOnDisplay(SDL_Window* pWindow, int iWantWidth, int iWantHeight, int iLeastWidth, int iLeastHeight,
                         int iScrollbarSize);
