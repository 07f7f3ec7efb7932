// Assertions that stay on in release builds. A failure goes to the installed handler:
// the game shows a box (abort, debug or ignore), tests and tools throw. A handler that
// returns means "ignore", so the code after an assertion must still be safe.
#pragma once

#include <stdexcept>
#include <string>

class AssertionError : public std::logic_error
{
public:
    explicit AssertionError(const std::string& what) : std::logic_error(what) {}
};

using AssertHandler = void (*)(const char* text, const char* file, int line);

// Installs a handler (nullptr restores the throwing default) and returns the previous one.
AssertHandler CrtSetAssertHandler(AssertHandler handler);

// The text every handler shows: "Assertion failed: <text>, file <file>, line <line>".
std::string CrtAssertMessage(const char* text, const char* file, int line);

void CrtAssertFailed(const char* text, const char* file, int line);

#define DRAVIK_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : CrtAssertFailed(#expr, __FILE__, __LINE__))

#define DRAVIK_ASSERT_MSG(expr, msg) \
    ((expr) ? static_cast<void>(0) : CrtAssertFailed(msg, __FILE__, __LINE__))
