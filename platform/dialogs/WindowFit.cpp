// Fitting a dialog window into the room on the desktop, and its content into the window.
#include "platform/dialogs/WindowFit.h"

#include <algorithm>

WindowFit FitWindow(int iWantWidth, int iWantHeight, int iLeastWidth, int iLeastHeight, const ScreenRect& usable,
                    int iScrollbarSize)
{
    const int roomWidth = std::max(usable.m_iWidth, 1);
    const int roomHeight = std::max(usable.m_iHeight, 1);
    const int wantWidth = std::max(iWantWidth, 1);
    const int wantHeight = std::max(iWantHeight, 1);
    const int leastWidth = std::clamp(iLeastWidth, 1, wantWidth);
    const int leastHeight = std::clamp(iLeastHeight, 1, wantHeight);
    WindowFit fit;
    // The bar of one side can leave too little room for the other side as well.
    fit.m_bScrollY = leastHeight > roomHeight;
    fit.m_bScrollX = leastWidth + (fit.m_bScrollY ? iScrollbarSize : 0) > roomWidth;
    if (fit.m_bScrollX && !fit.m_bScrollY && leastHeight + iScrollbarSize > roomHeight)
    {
        fit.m_bScrollY = true;
    }
    int width = wantWidth + (fit.m_bScrollY ? iScrollbarSize : 0);
    int height = wantHeight + (fit.m_bScrollX ? iScrollbarSize : 0);
    fit.m_Rect.m_iWidth = std::min(width, roomWidth);
    fit.m_Rect.m_iHeight = std::min(height, roomHeight);
    // Centred as SDL centres a window on its display.
    fit.m_Rect.m_iX = usable.m_iX + (roomWidth - fit.m_Rect.m_iWidth) / 2;
    fit.m_Rect.m_iY = usable.m_iY + (roomHeight - fit.m_Rect.m_iHeight) / 2;
    return fit;
}

WindowFit FitContent(int iLeastWidth, int iLeastHeight, int iClientWidth, int iClientHeight, int iScrollbarSize)
{
    WindowFit fit = FitWindow(iLeastWidth, iLeastHeight, iLeastWidth, iLeastHeight,
                              ScreenRect{0, 0, iClientWidth, iClientHeight}, iScrollbarSize);
    fit.m_Rect.m_iX = 0;
    fit.m_Rect.m_iY = 0;
    fit.m_Rect.m_iWidth = fit.m_bScrollX ? iLeastWidth : iClientWidth - (fit.m_bScrollY ? iScrollbarSize : 0);
    fit.m_Rect.m_iHeight = fit.m_bScrollY ? iLeastHeight : iClientHeight - (fit.m_bScrollX ? iScrollbarSize : 0);
    return fit;
}
