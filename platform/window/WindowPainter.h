// Paints a window again while another loop takes its events: a box or a settings window
// over the game runs inside the game's frame, so nothing else would redraw what it
// uncovers. The game's window keeps its painter as SDL window data under
// WINDOW_PAINTER_DATA, where those loops find it.
#pragma once

constexpr const char* WINDOW_PAINTER_DATA = "dravik.painter";

class WindowPainter
{
public:
    // Draws the window's picture and shows it; the window's context is current. Does
    // nothing while there is nothing ready to draw.
    virtual void PaintWindow() = 0;

protected:
    ~WindowPainter() = default;
};
