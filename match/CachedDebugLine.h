// One line of the debug board that is rewritten often (the rules step's lines, the
// learning agent's). The line is looked up once, on first use, so it takes the same
// place on the board as a plain lookup would (the board keeps a site's line until it is
// cleared, which only a match start does, before the match's agents are made), and it
// is formatted again only when its text would change.
#pragma once

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "physics/DebugLines.h"

class CachedDebugLine
{
public:
    CachedDebugLine(const char* source, int number) : m_pSource(source), m_iNumber(number) {}

    // fmt is the same format at every call of this line; the arguments are numbers or
    // texts that never change at their address (names from constant tables).
    template <typename... Args>
    void Write(const char* fmt, Args... args)
    {
        static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>) && ...),
                      "numbers and constant texts only");
        constexpr size_t BYTES = (sizeof(Args) + ... + 0);
        static_assert(BYTES <= VALUE_BYTES, "too many values for one line");
        // Only the values' own bytes are compared and kept: one format, one count.
        unsigned char values[BYTES > 0 ? BYTES : 1] = {};
        size_t offset = 0;
        ((std::memcpy(values + offset, &args, sizeof args), offset += sizeof args), ...);
        char* line = Line();
        // Exact: the same format with the same bits of the same values prints the same
        // text. The remembered text goes back as snprintf would write it (its end
        // included, and no more), which also mends a line shared with another site (a
        // full board, a line written by index) that someone else wrote over.
        if (m_bWritten && std::memcmp(values, m_Values, BYTES) == 0)
        {
            std::memcpy(line, m_szText, m_uTextBytes);
            return;
        }
        std::snprintf(line, DebugLines::LINE_LENGTH, fmt, args...);
        std::memcpy(m_szText, line, DebugLines::LINE_LENGTH);
        m_uTextBytes = std::strlen(m_szText) + 1;
        std::memcpy(m_Values, values, BYTES);
        m_bWritten = true;
    }
    void Empty() { Line()[0] = '\0'; }

private:
    static constexpr size_t VALUE_BYTES = 96;

    char* Line()
    {
        if (m_pLine == nullptr)
            m_pLine = g_DebugLines.GetLine(m_pSource, m_iNumber);
        return m_pLine;
    }

    const char* m_pSource;
    int m_iNumber;
    char* m_pLine = nullptr;
    bool m_bWritten = false;
    size_t m_uTextBytes = 0;  // of m_szText, its end included
    unsigned char m_Values[VALUE_BYTES] = {};
    char m_szText[DebugLines::LINE_LENGTH] = {};
};
