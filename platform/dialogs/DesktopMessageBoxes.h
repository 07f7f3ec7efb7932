// The real message boxes: drawn with ImGui in a window of their own; SDL's plain box when
// no such window can be made; with no display at all the text goes to standard error and
// the default button answers.
#pragma once

#include "platform/dialogs/MessageBoxes.h"

class DesktopMessageBoxes : public MessageBoxes
{
public:
    BoxAnswer Show(const BoxRequest& request) override;

    // The last two steps on their own: SDL's plain box (false when it cannot be shown),
    // and the text on standard error.
    static bool ShowPlain(const BoxRequest& request, BoxAnswer* pAnswer);
    static BoxAnswer PrintToStandardError(const BoxRequest& request);
};
