// Where a dialog window goes on the desktop: its wanted size where there is room for it,
// else as much as there is; centred, and never partly off the desktop. Content that
// cannot be laid out in the room left scrolls inside the window.
#pragma once

struct ScreenRect
{
    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
};

struct WindowFit
{
    ScreenRect m_Rect;
    bool m_bScrollX = false; // the content is wider than the window: it scrolls sideways
    bool m_bScrollY = false; // the content is taller than the window: it scrolls up and down
};

// iWantWidth x iWantHeight is the client size the window's content wants, iLeast... the
// least it can still be laid out in (no more than it wants); usable is the room on the
// desktop. A side that scrolls takes a scroll bar of iScrollbarSize pixels across the
// other side, so that side wants that much more room.
WindowFit FitWindow(int iWantWidth, int iWantHeight, int iLeastWidth, int iLeastHeight, const ScreenRect& usable,
                    int iScrollbarSize);

// The size content that can be laid out in no less than iLeastWidth x iLeastHeight is
// laid out at in a client area of iClientWidth x iClientHeight: the whole area where that
// is enough, the least size along a side that scrolls, and the rest of the area beside
// the other side's scroll bar. m_Rect is at 0, 0.
WindowFit FitContent(int iLeastWidth, int iLeastHeight, int iClientWidth, int iClientHeight, int iScrollbarSize);
