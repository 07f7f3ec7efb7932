// Fitting a dialog window to the room on its desktop, and its content to the window.
#include "platform/dialogs/WindowFit.h"

#include <gtest/gtest.h>

namespace
{
// Scroll bar thickness handed to both functions. The expected numbers below have it worked in,
// such as 612 = 598 + 14 and 386 = 400 - 14, so changing it means recomputing those rows.
constexpr int BAR = 14;
}

TEST(WindowFit, PlacesTheWindowWhollyInTheRoom)
{
    // Rows are filled by position, so swapping two of the int fields would still compile and
    // quietly test something else.
    struct Case
    {
        const char* what;
        int wantWidth;
        int wantHeight;
        // A side scrolls when the room is smaller than this least, which counts as no more than
        // the want: a least of 900 x 900 with a want of 200 x 100 leaves the window unscrolled.
        int leastWidth;
        int leastHeight;
        ScreenRect usable;
        // Each side is the want cut to the room, then centred from the room's own origin: 560 wide
        // in a room starting at 1920 and 1280 wide gives x = 1920 + (1280 - 560) / 2 = 2280.
        ScreenRect placed;
        // A bar along one side takes its thickness from the other, which may then scroll too: 630
        // x 500 in 640 x 480 scrolls down, and 630 + 14 = 644 no longer fits across. At 160 x 120
        // a least height of 106 + 14 = 120 just fits, so that box scrolls across alone.
        bool scrollX;
        bool scrollY;
    };
    // A box that wants 598 x 674 can be laid out in 300 x 106: its text scrolls; the
    // input window wants 560 x 540 and can be laid out in 360 x 240: its table scrolls.
    const Case cases[] = {
        {"fits: centred as before", 598, 164, 300, 106, {0, 0, 1920, 1080}, {661, 458, 598, 164}, false, false},
        {"the input window where there is room", 560, 540, 360, 240, {0, 0, 1920, 1080}, {680, 270, 560, 540}, false,
         false},
        {"just fits", 640, 480, 640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}, false, false},
        {"taller: as high as the room", 598, 674, 300, 106, {0, 0, 640, 480}, {21, 0, 598, 480}, false, false},
        {"the input window on a small screen", 560, 540, 360, 240, {0, 0, 640, 480}, {40, 0, 560, 480}, false, false},
        {"wider: as wide as the room", 598, 164, 300, 106, {0, 0, 400, 300}, {0, 68, 400, 164}, false, false},
        {"taller than its least: scrolls, wider by the bar", 598, 674, 598, 674, {0, 0, 640, 480}, {14, 0, 612, 480},
         false, true},
        {"wider than its least: scrolls, higher by the bar", 800, 200, 800, 200, {0, 0, 640, 480}, {0, 133, 640, 214},
         true, false},
        {"both", 800, 600, 800, 600, {0, 0, 640, 480}, {0, 0, 640, 480}, true, true},
        {"taller, and the bar leaves too little width", 630, 500, 630, 500, {0, 0, 640, 480}, {0, 0, 640, 480}, true,
         true},
        {"wider, and the bar leaves too little height", 700, 470, 700, 470, {0, 0, 640, 480}, {0, 0, 640, 480}, true,
         true},
        {"a second display right of the first", 560, 540, 360, 240, {1920, 0, 1280, 1024}, {2280, 242, 560, 540},
         false, false},
        {"room below a panel, taller than the least", 598, 674, 598, 674, {100, 32, 800, 568}, {194, 32, 612, 568},
         false, true},
        {"room left of a panel, wider than the least", 900, 300, 900, 300, {0, 0, 600, 400}, {0, 43, 600, 314}, true,
         false},
        {"a very small desktop", 560, 540, 360, 240, {0, 0, 320, 200}, {0, 0, 320, 200}, true, true},
        {"a very small desktop, a box", 598, 164, 300, 106, {0, 0, 160, 120}, {0, 0, 160, 120}, true, false},
        {"a desktop of one pixel", 598, 164, 300, 106, {5, 7, 1, 1}, {5, 7, 1, 1}, true, true},
        {"a least larger than the want is the want", 200, 100, 900, 900, {0, 0, 640, 480}, {220, 190, 200, 100}, false,
         false},
    };
    for (const Case& c : cases)
    {
        WindowFit fit = FitWindow(c.wantWidth, c.wantHeight, c.leastWidth, c.leastHeight, c.usable, BAR);
        EXPECT_EQ(fit.m_Rect.m_iX, c.placed.m_iX) << c.what;
        EXPECT_EQ(fit.m_Rect.m_iY, c.placed.m_iY) << c.what;
        EXPECT_EQ(fit.m_Rect.m_iWidth, c.placed.m_iWidth) << c.what;
        EXPECT_EQ(fit.m_Rect.m_iHeight, c.placed.m_iHeight) << c.what;
        EXPECT_EQ(fit.m_bScrollX, c.scrollX) << c.what;
        EXPECT_EQ(fit.m_bScrollY, c.scrollY) << c.what;
    }
}

// The reverse step: the client size is given, and the size to lay the content out in is expected
// back.
TEST(WindowFit, LaysTheContentOutAtItsLeastAlongASideThatScrolls)
{
    struct Case
    {
        const char* what;
        int leastWidth;
        int leastHeight;
        // The 612 x 480 and 640 x 214 clients are sizes the first table expects for windows with
        // one bar, so both functions must agree on the bar's room.
        int clientWidth;
        int clientHeight;
        // A scrolling side gets its least; the other gets the client less the bar, here 400 - 14 =
        // 386 in the tall client.
        int layoutWidth;
        int layoutHeight;
        bool scrollX;
        bool scrollY;
    };
    const Case cases[] = {
        {"fits exactly", 598, 164, 598, 164, 598, 164, false, false},
        {"fits: fills the client", 360, 240, 560, 540, 560, 540, false, false},
        {"taller: beside the bar, at its least height", 598, 674, 612, 480, 598, 674, false, true},
        {"wider: above the bar, at its least width", 800, 200, 640, 214, 800, 200, true, false},
        {"wider in a tall client: the rest of the height", 360, 240, 300, 400, 360, 386, true, false},
        {"both", 360, 240, 320, 200, 360, 240, true, true},
    };
    for (const Case& c : cases)
    {
        WindowFit fit = FitContent(c.leastWidth, c.leastHeight, c.clientWidth, c.clientHeight, BAR);
        // For content the rectangle's size is the layout size; its position is not checked here.
        EXPECT_EQ(fit.m_Rect.m_iWidth, c.layoutWidth) << c.what;
        EXPECT_EQ(fit.m_Rect.m_iHeight, c.layoutHeight) << c.what;
        EXPECT_EQ(fit.m_bScrollX, c.scrollX) << c.what;
        EXPECT_EQ(fit.m_bScrollY, c.scrollY) << c.what;
    }
}
