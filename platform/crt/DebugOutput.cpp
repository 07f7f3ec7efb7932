// Routes debugger lines to the installed writer or to stderr.
#include "platform/crt/DebugOutput.h"

#include <cstdio>

namespace
{
void StderrWriter(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
}

// Constant-initialised, so a line written by a static constructor elsewhere already finds the slot
// ready.
constinit DebugOutputWriter s_pfnWriter = nullptr;
}

DebugOutputWriter CrtSetDebugOutputWriter(DebugOutputWriter writer)
{
    // Never null: with nothing installed the caller gets StderrWriter and can hand it back.
    DebugOutputWriter previous = s_pfnWriter ? s_pfnWriter : StderrWriter;
    s_pfnWriter = writer;
    return previous;
}

void CrtOutputDebugString(const char* line)
{
    (s_pfnWriter ? s_pfnWriter : StderrWriter)(line != nullptr ? line : "");
}
