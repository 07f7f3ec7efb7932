// The assertion handler of the game: a box with the failed expression, its source and
// line, and the choice to abort (the program ends), retry (break into a debugger) or
// ignore (the program goes on).
#pragma once

#include "platform/dialogs/MessageBoxes.h"

constexpr const char* ASSERT_BOX_CAPTION = "Assertion Failed";

// Installs the handler over the given boxes (kept, not owned); null restores the
// throwing default of tests and tools.
void InstallAssertBox(MessageBoxes* pBoxes);

// The handler itself.
void AssertBoxHandler(const char* text, const char* file, int line);
