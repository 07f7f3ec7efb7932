// One line of the debug board that the rules step rewrites in every step. The line is
// looked up once per match, on first use, so it takes the same place on the board as a
// plain lookup would (the board keeps a site's line until it is cleared, which only a
// match start does), and it is formatted again only when its text would change.
#pragma once

#include <cstring>

#include "physics/DebugLines.h"

class CachedDebugLine
{
public:
    CachedDebugLine(const char* source, int number) : m_pSource(source), m_iNumber(number) {}

    // fmt takes up to four ints and is the same format at every call of this line.
    void Write(const char* fmt, int a, int b = 0, int c = 0, int d = 0)
    {
        char* line = Line();
        const int values[4] = {a, b, c, d};
        if (m_bWritten && std::memcmp(values, m_iValues, sizeof values) == 0 && std::strcmp(line, m_szText) == 0)
            return;  // the same text is already there
        std::snprintf(line, DebugLines::LINE_LENGTH, fmt, a, b, c, d);
        std::memcpy(m_szText, line, DebugLines::LINE_LENGTH);
        std::memcpy(m_iValues, values, sizeof values);
        m_bWritten = true;
    }

    void Empty() { Line()[0] = '\0'; }

private:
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
    int m_iValues[4] = {};
    char m_szText[DebugLines::LINE_LENGTH] = {};
};
