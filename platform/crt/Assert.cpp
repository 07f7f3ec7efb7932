/*
 * Keeps one process-wide handler pointer; a failed assertion goes through it, or throws
 * AssertionError while it is null.
 */
#include "platform/crt/Assert.h"

namespace
{
void ThrowingHandler(const char* text, const char* file, int line)
{
    throw AssertionError(CrtAssertMessage(text, file, line));
}

constinit AssertHandler s_pfnHandler = nullptr;
}

AssertHandler CrtSetAssertHandler(AssertHandler handler)
{
    // The default is returned by address, never as null, so passing the result back later restores
    // the earlier behaviour.
    AssertHandler previous = s_pfnHandler ? s_pfnHandler : ThrowingHandler;
    s_pfnHandler = handler;
    return previous;
}

std::string CrtAssertMessage(const char* text, const char* file, int line)
{
    return std::string("Assertion failed: ") + text + ", file " + file + ", line " + std::to_string(line);
}

void CrtAssertFailed(const char* text, const char* file, int line)
{
    (s_pfnHandler ? s_pfnHandler : ThrowingHandler)(text, file, line);
}
