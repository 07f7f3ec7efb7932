// Reading, keeping aside and replacing the game's own files in its config folder.
#include "platform/settings/ConfigFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
int SystemOpen(const char* path, int flags)
{
    return open(path, flags);
}

ConfigFileOpen g_ConfigFileOpen = SystemOpen;

// As many links as the kernel follows in one open.
constexpr int MAX_LINKS = 40;

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string AccountHome()
{
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
    {
        buffer.resize(buffer.size() * 2);
    }
    return error == 0 && found != nullptr && IsAbsolute(found->pw_dir) ? std::string(found->pw_dir) : std::string();
}

void Remember(const struct stat& info, ConfigFileIdentity* pIdentity)
{
    if (pIdentity != nullptr)
    {
        pIdentity->m_bKnown = true;
        pIdentity->m_Device = info.st_dev;
        pIdentity->m_Inode = info.st_ino;
        pIdentity->m_Size = info.st_size;
        pIdentity->m_Modified = info.st_mtim;
    }
}

bool IsFileRead(const ConfigFileIdentity& read, const struct stat& info)
{
    return read.m_Device == info.st_dev && read.m_Inode == info.st_ino && read.m_Size == info.st_size &&
           read.m_Modified.tv_sec == info.st_mtim.tv_sec && read.m_Modified.tv_nsec == info.st_mtim.tv_nsec;
}
}

std::string DefaultConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(config))
    {
        return std::string(config) + "/Ostrevan/Dravik";
    }
    const char* home = std::getenv("HOME");
    const std::string base = IsAbsolute(home) ? std::string(home) : AccountHome();
    return base.empty() ? std::string() : base + "/.config/Ostrevan/Dravik";
}

int FollowConfigLinks(const std::string& path, std::string* pTarget)
{
    std::string current = path;
    for (int hop = 0; hop <= MAX_LINKS; ++hop)
    {
        struct stat info{};
        const bool there = lstat(current.c_str(), &info) == 0;
        if (!there && errno != ENOENT)
        {
            return errno;
        }
        if (!there || !S_ISLNK(info.st_mode))
        {
            // The folder named plainly, for the messages that name a kept copy.
            const size_t slash = current.rfind('/');
            char* folder = hop == 0 || slash == std::string::npos || slash == 0
                               ? nullptr
                               : realpath(current.substr(0, slash).c_str(), nullptr);
            *pTarget = folder != nullptr ? std::string(folder) + current.substr(slash) : current;
            std::free(folder);
            return 0;
        }
        std::string text(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), text.data(), text.size());
        if (length < 0)
        {
            return errno;
        }
        if (static_cast<size_t>(length) >= text.size())
        {
            return ENAMETOOLONG;
        }
        text.resize(static_cast<size_t>(length));
        if (text.empty())
        {
            return ENOENT;
        }
        // A relative link is read from the folder that holds it.
        const size_t slash = current.rfind('/');
        current = text[0] == '/' || slash == std::string::npos ? text : current.substr(0, slash + 1) + text;
    }
    return ELOOP;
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

ConfigRead ReadConfigFile(const std::string& path, std::string* pText, int* pError, bool* pFolder,
                          ConfigFileIdentity* pIdentity)
{
    if (pFolder != nullptr)
    {
        *pFolder = false;
    }
    if (pIdentity != nullptr)
    {
        *pIdentity = ConfigFileIdentity();
    }
    struct stat info{};
    // Without O_NONBLOCK a FIFO in the file's place would hold the game in open().
    int fd = g_ConfigFileOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        *pError = errno;
        if (*pError == ENOENT)
        {
            return CONFIG_MISSING;
        }
        // Something not a file that refuses to open (a socket, a FIFO without read
        // permission) is damaged all the same; a file that does is not.
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        {
            Remember(info, pIdentity);
            return CONFIG_NOT_REGULAR;
        }
        return CONFIG_FAILED;
    }
    if (fstat(fd, &info) != 0)
    {
        *pError = errno;
        close(fd);
        return CONFIG_FAILED;
    }
    Remember(info, pIdentity);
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

int KeepDamagedCopy(const std::string& path, const ConfigFileIdentity& read, int maxCopies, std::string* pKept)
{
    // A linked file's copy is kept beside the file, and the link is left to the new one.
    std::string target;
    int error = FollowConfigLinks(path, &target);
    *pKept = (error == 0 ? target : path) + ".damaged";
    if (error != 0)
    {
        return error;
    }
    // Another copy of the game may have saved a good file here since the read: only the
    // very file read is moved. O_PATH looks without opening, so a FIFO cannot hold us.
    const int fd = open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        return errno;
    }
    struct stat info{};
    error = fstat(fd, &info) == 0 ? 0 : errno;
    close(fd);
    if (error != 0)
    {
        return error;
    }
    if (read.m_bKnown && !IsFileRead(read, info))
    {
        return ENOENT;
    }
    // A damaged file may be all that is left of a hand edit: no earlier copy is replaced.
    error = EEXIST;
    for (int copy = 0; copy < maxCopies && error == EEXIST; ++copy)
    {
        *pKept = target + ".damaged" + (copy == 0 ? std::string() : "." + std::to_string(copy));
        error = MoveWithoutReplacing(target, *pKept);
    }
    return error;
}

ConfigReplace ReplaceConfigFile(const std::string& path, const std::string& text, int* pError,
                                std::string* pTemporary, std::string* pTarget)
{
    // Through a link the file where it ends is replaced, beside itself, and the link stays.
    std::string target;
    if (int error = FollowConfigLinks(path, &target))
    {
        *pError = error;
        if (pTarget != nullptr)
        {
            *pTarget = path;
        }
        return CONFIG_RENAME_FAILED;
    }
    if (pTarget != nullptr)
    {
        *pTarget = target;
    }
    // mkostemp creates its name exclusively, so nothing at that name is ever opened.
    std::string temporary = target + ".XXXXXX";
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
    if (rename(temporary.c_str(), target.c_str()) != 0)
    {
        *pError = errno;
        unlink(temporary.c_str());
        return CONFIG_RENAME_FAILED;
    }
    return CONFIG_REPLACED;
}
