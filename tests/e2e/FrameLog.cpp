// Preloaded into the program by the end-to-end tests: logs every presented frame as the
// kernel's wall-clock time after the swap, the monotonic time the program sees (faked or
// not) and the window's title, so a script can tell when the game first drew and how
// long its frames take on either clock.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
using SwapFn = void (*)(void*);
using TitleFn = const char* (*)(void*);

std::mutex g_logLock;
FILE* g_pLog = nullptr;
bool g_bTried = false;

FILE* Log()
{
    if (!g_bTried)
    {
        g_bTried = true;
        const char* path = std::getenv("DRAVIK_FRAME_LOG");
        if (path != nullptr && path[0] != '\0')
            g_pLog = std::fopen(path, "w");
    }
    return g_pLog;
}
}

// The window handle stays opaque: the log needs only its title.
extern "C" void SDL_GL_SwapWindow(void* window)
{
    static SwapFn s_realSwap = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static TitleFn s_title = reinterpret_cast<TitleFn>(dlsym(RTLD_NEXT, "SDL_GetWindowTitle"));
    if (s_realSwap != nullptr)
        s_realSwap(window);

    // Straight to the kernel, past any preloaded clock.
    timespec real{};
    syscall(SYS_clock_gettime, CLOCK_REALTIME, &real);
    timespec seen{};
    clock_gettime(CLOCK_MONOTONIC, &seen);
    std::lock_guard<std::mutex> hold(g_logLock);
    FILE* log = Log();
    if (log == nullptr)
        return;
    const char* title = s_title != nullptr ? s_title(window) : "";
    std::fprintf(log, "%lld%09ld %lld%09ld %s\n", static_cast<long long>(real.tv_sec), real.tv_nsec,
                 static_cast<long long>(seen.tv_sec), seen.tv_nsec, title ? title : "");
    std::fflush(log);
}
