// A board of twenty diagnostic text lines that the match, the agents and the renderer
// write into. Each writing site (a source name and a site number) keeps its own line
// until the board is cleared; nothing reads the text back.
#pragma once

#include <map>
#include <string>

class DebugLines
{
public:
    static constexpr int LINE_COUNT = 20;
    static constexpr int LINE_LENGTH = 200;

    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    // Forgets every key and blanks every line.
    void Clear();

    // The line of the site "source" + number. The key is the plain concatenation, so
    // "A1", 2 and "A", 12 are one site. A new key takes the first line that is neither
    // handed out nor holding text; once none is left, it shares the last line.
    char* GetLine(const char* source, int number);

    // Bounded formatting into a site's line, or into a line by index (the state machines
    // write line 6 directly); text beyond 199 characters is cut.
    void Write(const char* source, int number, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    void WriteLine(int index, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

    const char* Text(int index) const;
    bool IsUsed(int index) const;

private:
    unsigned char m_bUsed[LINE_COUNT];
    char m_Lines[LINE_COUNT][LINE_LENGTH];
    std::map<std::string, int> m_Keys;
};

// Inline, so it is constructed before any global defined after this header in any file.
inline DebugLines g_DebugLines;
