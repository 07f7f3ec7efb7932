// The window-filling ImGui window a dialog draws in. Where the client area is smaller than
// the least the content can be laid out in, the window scrolls and the content is laid
// out in a child of that size; elsewhere it is one plain window, as large as the client area.
#pragma once

#include "imgui.h"

// Begins the window over io.DisplaySize for content needing least; the content then lays
// itself out in the current ImGui window (GetWindowPos, GetWindowSize) as ever. iFlags
// are the window's flags where nothing scrolls. What it answers goes to EndFittedWindow.
bool BeginFittedWindow(const char* pszId, const ImVec2& least, ImGuiWindowFlags iFlags);
void EndFittedWindow(bool bScrolls);
