// Opens a web address in the user's browser through the desktop's opener.
//
// Contract: Open hands the address to the opener as one argument, never through a
// shell, so no character of it is interpreted. It returns false when the opener is
// missing, cannot be started, or fails within the wait; an opener still running at the
// end of the wait counts as started. A fake for tests records the address instead.
#pragma once

#include <string>

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool Open(const char* url) = 0;
};

// The real one: spawns `xdg-open` (found on PATH) with the address as its argument.
class DesktopUrlOpener : public UrlOpener
{
public:
    // waitMs: how long to wait for the opener's own verdict.
    explicit DesktopUrlOpener(const char* program = "xdg-open", int waitMs = 5000);
    bool Open(const char* url) override;

private:
    std::string m_sProgram;
    int m_iWaitMs;
};
