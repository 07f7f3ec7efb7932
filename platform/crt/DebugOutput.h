// The debugger output: one-line diagnostics a developer reads while the game runs.
// Lines go to stderr unless a writer is installed; tests install one that keeps them.
#pragma once

using DebugOutputWriter = void (*)(const char* line);

// Installs a writer (nullptr restores stderr) and returns the previous one.
DebugOutputWriter CrtSetDebugOutputWriter(DebugOutputWriter writer);

// Writes one line; a newline is added by the stderr writer.
void CrtOutputDebugString(const char* line);
