// What a modal ImGui window shows: a view measures itself, draws one frame at a time,
// takes the keys it knows and settles its answer when the window is closed.
#pragma once

class ModalView
{
public:
    virtual ~ModalView() = default;

    // The client size the view wants, given the room the display has for it (0 where that
    // is not known); asked once, inside the first frame, so fonts and text measuring are
    // ready. It may want more than there is: the window then takes the room there is.
    virtual void Measure(float fRoomWidth, float fRoomHeight, float* pWidth, float* pHeight) = 0;
    // The least client size the view can still lay itself out in, asked right after
    // Measure with what it wanted; a smaller window scrolls. By default all it wants.
    virtual void LeastSize(float* pWidth, float* pHeight)
    {
        (void)pWidth;
        (void)pHeight;
    }
    // One frame of ImGui calls inside a window-filling ImGui window; false ends the loop.
    virtual bool Draw() = 0;
    // A key pressed in the window (an SDL key code, no repeats); true when taken.
    virtual bool OnKey(int keyCode)
    {
        (void)keyCode;
        return false;
    }
    // The close button, or a quit request of the program: the view settles its answer.
    virtual void OnClose() = 0;
};
