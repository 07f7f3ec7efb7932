// The device settings form drawn with ImGui in a modal window of its own, titled with the
// form's title: labelled drop-down lists in three groups, the window-mode radio buttons,
// OK (also Return) and Cancel (also Escape and the close button). In an open list Up and
// Down move the choice, Return picks it and Escape closes the list alone.
#pragma once

#include "platform/dialogs/SettingsForm.h"

class ImGuiSettingsFormView final : public SettingsFormView
{
public:
    void Run(SettingsFormModel& model) override;
};
