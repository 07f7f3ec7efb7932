// Bytes from outside the program (a path, a value of a file) as a message shows them, so
// that nothing of them reaches a terminal raw: valid UTF-8 text is kept as it is, so a
// folder named in Cyrillic or with accents stays readable, while control characters
// (below 0x20, 0x7f, and U+0080..U+009F) and every byte that is not part of valid UTF-8
// are shown as \xNN, each byte of them.
#pragma once

#include <cstddef>
#include <string>

std::string ShownBytes(const std::string& bytes);

// At most maxSize bytes of ShownBytes(bytes), cut only between what one byte or one kept
// character shows as, never inside a \xNN or a character; *pWhole tells whether all of
// bytes is shown.
std::string ShownBytes(const std::string& bytes, size_t maxSize, bool* pWhole);
