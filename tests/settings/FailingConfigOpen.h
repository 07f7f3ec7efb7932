// The readers' open failing for one path with one errno while the object lives, as a
// full table of descriptors, a failing disk or a file's permissions would make it, for
// root as well.
#pragma once

#include "platform/settings/ConfigFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>

class FailingConfigOpen
{
public:
    FailingConfigOpen(std::string path, int error)
    {
        s_path = std::move(path);
        s_error = error;
        m_previous = SetConfigFileOpen(&Open);
    }
    ~FailingConfigOpen() { SetConfigFileOpen(m_previous); }
    FailingConfigOpen(const FailingConfigOpen&) = delete;
    FailingConfigOpen& operator=(const FailingConfigOpen&) = delete;

private:
    static int Open(const char* path, int flags)
    {
        if (s_path == path)
        {
            errno = s_error;
            return -1;
        }
        return open(path, flags);
    }

    static inline std::string s_path;
    static inline int s_error = 0;
    ConfigFileOpen m_previous = nullptr;
};
