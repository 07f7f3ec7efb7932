// Reading, keeping aside and replacing the game's own files in its config folder.
#include "platform/settings/ConfigFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int SystemOpen(const char* path, int flags)
{
    return open(path, flags);
}

ConfigFileOpen g_ConfigFileOpen = SystemOpen;
}

ConfigFileOpen SetConfigFileOpen(ConfigFileOpen open)
{
    ConfigFileOpen previous = g_ConfigFileOpen;
    g_ConfigFileOpen = open != nullptr ? open : SystemOpen;
    return previous;
}

int MakeConfigFolders(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
        {
            slash = path.size();
        }
        const std::string partial = path.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
        {
            return errno;
        }
        start = slash + 1;
    }
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
    {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

ConfigRead ReadConfigFile(const std::string& path, std::string* pText, int* pError, bool* pFolder)
{
    if (pFolder != nullptr)
    {
        *pFolder = false;
    }
    // Without O_NONBLOCK a FIFO in the file's place would hold the game in open().
    int fd = g_ConfigFileOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        *pError = errno;
        return errno == ENOENT ? CONFIG_MISSING : CONFIG_FAILED;
    }
    struct stat info{};
    if (fstat(fd, &info) != 0)
    {
        *pError = errno;
        close(fd);
        return CONFIG_FAILED;
    }
    if (!S_ISREG(info.st_mode))
    {
        if (pFolder != nullptr)
        {
            *pFolder = S_ISDIR(info.st_mode);
        }
        close(fd);
        return CONFIG_NOT_REGULAR;
    }
    // In pieces up to the limit, whatever the size claims: a file may grow meanwhile.
    std::string text;
    char chunk[4096];
    ConfigRead result = CONFIG_READ;
    for (;;)
    {
        ssize_t got = read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            *pError = errno;
            result = CONFIG_FAILED;
            break;
        }
        if (got == 0)
        {
            break;
        }
        if (text.size() + static_cast<size_t>(got) > CONFIG_FILE_MAX_BYTES)
        {
            result = CONFIG_TOO_BIG;
            break;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    *pText = std::move(text);
    return result;
}

int MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    {
        return errno;
    }
    // A file system without the flag: a hard link refuses a taken name just as well.
    if (link(from.c_str(), to.c_str()) == 0)
    {
        unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK)
    {
        return errno;
    }
    // No hard links here, or a folder: look, then move. Only a name taken between the
    // two steps by another program could be lost.
    struct stat info{};
    if (lstat(to.c_str(), &info) == 0)
    {
        return EEXIST;
    }
    if (errno != ENOENT)
    {
        return errno;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int KeepDamagedCopy(const std::string& path, int maxCopies, std::string* pKept)
{
    // A damaged file may be all that is left of a hand edit: no earlier copy is replaced.
    int error = EEXIST;
    for (int copy = 0; copy < maxCopies && error == EEXIST; ++copy)
    {
        *pKept = path + ".damaged" + (copy == 0 ? std::string() : "." + std::to_string(copy));
        error = MoveWithoutReplacing(path, *pKept);
    }
    return error;
}

ConfigReplace ReplaceConfigFile(const std::string& path, const std::string& text, int* pError,
                                std::string* pTemporary)
{
    // mkostemp creates its name exclusively, so nothing at that name is ever opened.
    std::string temporary = path + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (pTemporary != nullptr)
    {
        *pTemporary = temporary;
    }
    if (fd < 0)
    {
        *pError = errno;
        return CONFIG_CREATE_FAILED;
    }
    int error = 0;
    size_t written = 0;
    while (error == 0 && written < text.size())
    {
        ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            error = put < 0 ? errno : EIO;
            break;
        }
        written += static_cast<size_t>(put);
    }
    if (error == 0 && fsync(fd) != 0)
    {
        error = errno;
    }
    if (close(fd) != 0 && error == 0)
    {
        error = errno;
    }
    if (error != 0)
    {
        unlink(temporary.c_str());
        *pError = error;
        return CONFIG_WRITE_FAILED;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0)
    {
        *pError = errno;
        unlink(temporary.c_str());
        return CONFIG_RENAME_FAILED;
    }
    return CONFIG_REPLACED;
}
