// Placing a dialog's window on its display.
#include "platform/dialogs/DisplayFit.h"

#include <SDL.h>

namespace
{
// SDL answers a negative index when it cannot name the display; display 0 then stands in, so both
// callers have an index they can pass on.
int DisplayOf(SDL_Window* pWindow)
{
    int display = SDL_GetWindowDisplayIndex(pWindow);
    return display < 0 ? 0 : display;
}
}

FrameBorders BordersOf(SDL_Window* pWindow)
{
    FrameBorders borders;
    if (SDL_GetWindowBordersSize(pWindow, &borders.m_iTop, &borders.m_iLeft, &borders.m_iBottom, &borders.m_iRight) !=
        0)
    {
        // A failed query counts as no frame at all, so two failed queries compare equal and do not
        // look like a changed frame.
        borders = FrameBorders{};
    }
    return borders;
}

bool RoomOnDisplay(SDL_Window* pWindow, ScreenRect* pRoom)
{
    SDL_Rect bounds{};
    // Bounds without any area count as unknown, like a failed query; *pRoom is left as it was in
    // both cases.
    if (SDL_GetDisplayUsableBounds(DisplayOf(pWindow), &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
    {
        return false;
    }
    // SDL places a window by its client area, so the frame is taken off here. Usable bounds of
    // 1920 x 1040 at 0, 0 with a frame of 30 on top and 5 on the other sides leave 1910 x 1005 at
    // 5, 30.
    const FrameBorders frame = BordersOf(pWindow);
    *pRoom = ScreenRect{bounds.x + frame.m_iLeft, bounds.y + frame.m_iTop, bounds.w - frame.m_iLeft - frame.m_iRight,
                        bounds.h - frame.m_iTop - frame.m_iBottom};
    return true;
}

WindowFit PlaceOnDisplay(SDL_Window* pWindow, int iWantWidth, int iWantHeight, int iLeastWidth, int iLeastHeight,
                         int iScrollbarSize)
{
    ScreenRect usable;
    if (!RoomOnDisplay(pWindow, &usable))
    {
        // The rectangle answered here carries only the wanted size. Its 0, 0 is not where the
        // window goes, as SDL centres it on the display.
        WindowFit fit;
        fit.m_Rect = ScreenRect{0, 0, iWantWidth, iWantHeight};
        int display = DisplayOf(pWindow);
        SDL_SetWindowSize(pWindow, iWantWidth, iWantHeight);
        SDL_SetWindowPosition(pWindow, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                              static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
        return fit;
    }
    WindowFit fit = FitWindow(iWantWidth, iWantHeight, iLeastWidth, iLeastHeight, usable, iScrollbarSize);
    // Asked again once shown, it must not move a window that is where it belongs.
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    SDL_GetWindowSize(pWindow, &width, &height);
    SDL_GetWindowPosition(pWindow, &x, &y);
    if (width != fit.m_Rect.m_iWidth || height != fit.m_Rect.m_iHeight)
    {
        SDL_SetWindowSize(pWindow, fit.m_Rect.m_iWidth, fit.m_Rect.m_iHeight);
    }
    if (x != fit.m_Rect.m_iX || y != fit.m_Rect.m_iY)
    {
        SDL_SetWindowPosition(pWindow, fit.m_Rect.m_iX, fit.m_Rect.m_iY);
    }
    return fit;
}
