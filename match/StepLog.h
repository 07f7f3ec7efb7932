// The match's learning log: one line per entry with the game time in minutes. The file
// is opened and closed for every line; a file that cannot be opened loses the line.
#pragma once

#include <cstdint>
#include <string>

struct StepLog
{
    std::string m_szFileName;

    // Appends the game minutes of steps (whole seconds, in minutes, six significant
    // digits), a space, the text and a line end.
    void Append(int64_t steps, const char* text) const;
};
