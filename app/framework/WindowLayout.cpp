// The framework's window size and place on the desktop.
#include "app/framework/WindowLayout.h"

// Derives the height from the truncated width, not from the desktop's height, then halves the
// space left over: 1920 x 1080 puts 1727 x 971 at 96, 54, and a shorter desktop of 1920 x 900
// makes m_iY negative, -35.
WindowLayout ComputeWindowLayout(int desktopWidth, int desktopHeight)
{
    constexpr float WIDTH_SHARE = 0.9f;
    constexpr double HEIGHT_PER_WIDTH = 0.5625;
    WindowLayout layout;
    layout.m_iClientWidth = static_cast<int>(static_cast<double>(desktopWidth) * static_cast<double>(WIDTH_SHARE));
    layout.m_iClientHeight = static_cast<int>(static_cast<double>(layout.m_iClientWidth) * HEIGHT_PER_WIDTH);
    layout.m_iX = (desktopWidth - layout.m_iClientWidth) / 2;
    layout.m_iY = (desktopHeight - layout.m_iClientHeight) / 2;
    return layout;
}
