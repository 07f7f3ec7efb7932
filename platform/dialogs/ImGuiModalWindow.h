// A modal window of its own with an ImGui frame loop on SDL2 and OpenGL: message boxes
// and the settings windows draw in it, so they work before, beside or without the game's
// device. While it runs it takes only its own window's events and leaves every other
// event queued, in order, for the program's loop; a quit request ends it and stays queued.
#pragma once

#include "platform/dialogs/ModalView.h"

enum ModalResult : int
{
    MODAL_NO_DISPLAY = 0, // no window or context could be made; the view never ran
    MODAL_ENDED = 1,      // the view ended the loop
    MODAL_CLOSED = 2,     // the window's close button
    MODAL_QUIT = 3,       // the program was asked to quit
};

class ImGuiModalWindow
{
public:
    // True when there is a display to open windows on (not the dummy or offscreen driver).
    static bool DisplayAvailable();

    // Opens a window titled pszTitle, runs view until it ends and closes the window. The
    // OpenGL context that was current before is current again afterwards.
    static ModalResult Run(const char* pszTitle, ModalView& view);
};
