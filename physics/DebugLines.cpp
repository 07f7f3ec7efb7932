/*
 * Keeps formatted text in a fixed table of lines. Write finds its line through the key map,
 * claiming one on first use, while WriteLine goes straight to an index and leaves map and flags
 * alone. Clear resets all three together.
 */
#include "physics/DebugLines.h"

#include <cstdarg>
#include <cstdio>

DebugLines::DebugLines() : m_bUsed{}, m_Lines{} { Clear(); }

DebugLines::~DebugLines() { m_Keys.clear(); }

void DebugLines::Clear()
{
    m_Keys.clear();
    for (int i = 0; i < LINE_COUNT; ++i)
    {
        m_bUsed[i] = 0;
        m_Lines[i][0] = 0;
    }
}

char* DebugLines::GetLine(const char* source, int number)
{
    std::string key = std::string(source) + std::to_string(number);
    auto it = m_Keys.find(key);
    if (it == m_Keys.end())
    {
        // Stays 19 when the search finds nothing free, so late keys overwrite each other there.
        int line = LINE_COUNT - 1;
        for (int i = 0; i < LINE_COUNT; ++i)
        {
            // The text test protects lines filled by WriteLine, which never sets the flag.
            if (m_bUsed[i] == 0 && m_Lines[i][0] == 0)
            {
                m_bUsed[i] = 1;
                line = i;
                break;
            }
        }
        it = m_Keys.emplace(std::move(key), line).first;
    }
    return m_Lines[it->second];
}

void DebugLines::Write(const char* source, int number, const char* fmt, ...)
{
    char* line = GetLine(source, number);
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, LINE_LENGTH, fmt, args);
    va_end(args);
}

void DebugLines::WriteLine(int index, const char* fmt, ...)
{
    if (index < 0 || index >= LINE_COUNT)
        return;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(m_Lines[index], LINE_LENGTH, fmt, args);
    va_end(args);
}

const char* DebugLines::Text(int index) const
{
    if (index < 0 || index >= LINE_COUNT)
        return "";
    return m_Lines[index];
}

// The range tests come first, so a bad index never reaches the array.
bool DebugLines::IsUsed(int index) const { return index >= 0 && index < LINE_COUNT && m_bUsed[index] != 0; }
