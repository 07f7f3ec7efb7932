// The desktop opener, spawned without a shell.
#include "platform/shell/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

DesktopUrlOpener::DesktopUrlOpener(const char* program, int waitMs) : m_sProgram(program), m_iWaitMs(waitMs) {}

bool DesktopUrlOpener::Open(const char* url)
{
    if (!url)
        return false;
    // The list must end in a null pointer. The cast only satisfies the char* element type that
    // posix_spawnp asks for.
    char* argv[] = {m_sProgram.data(), const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message below uses that and not errno.
    const int error = posix_spawnp(&pid, m_sProgram.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
    {
        std::fprintf(stderr, "Dravik: cannot start %s: %s\n", m_sProgram.c_str(), std::strerror(error));
        return false;
    }
    // xdg-open returns once the browser has the address; a slow one is left running.
    const timespec pause = {0, 20 * 1000 * 1000};
    // The default 5000 ms gives 250 looks, 20 ms apart; a wait of 0 or less returns true straight
    // after the spawn.
    for (int waited = 0; waited < m_iWaitMs; waited += 20)
    {
        int status = 0;
        // WNOHANG makes this return 0 while the opener still runs, and its pid once it has ended.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
        {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            // An opener ended by a signal has no exit code and is shown as -1.
            std::fprintf(stderr, "Dravik: %s failed to open the address (status %d)\n", m_sProgram.c_str(),
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return false;
        }
        // An interrupted call is tried again after the pause; any other error means the verdict
        // cannot be had.
        if (done < 0 && errno != EINTR)
            return false;
        nanosleep(&pause, nullptr);
    }
    return true;
}
