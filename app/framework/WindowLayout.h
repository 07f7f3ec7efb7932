// Where the framework puts its window: a 16:9 client area 90 % of the desktop's width,
// centred on the desktop.
#pragma once

struct WindowLayout
{
    int m_iClientWidth;
    int m_iClientHeight;
    int m_iX;
    int m_iY;
};

// The width is the desktop width times the single-precision 0.9 and the height that width
// times 0.5625, each product taken in double and truncated: 1920 gives 1727 x 971, where
// float products would round up to 1728. The window has no menu or frame of its own to
// allow for, so the client area is centred as it is.
WindowLayout ComputeWindowLayout(int desktopWidth, int desktopHeight);
