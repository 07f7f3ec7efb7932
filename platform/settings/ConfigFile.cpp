// Reading and keeping aside the game's own files in its config folder.
#include "platform/settings/ConfigFile.h"

#include <cerrno>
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
        pIdentity->m_Changed = info.st_ctim;
    }
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool IsFileRead(const ConfigFileIdentity& read, const struct stat& info)
{
    return read.m_Device == info.st_dev && read.m_Inode == info.st_ino && read.m_Size == info.st_size &&
           SameTime(read.m_Modified, info.st_mtim) && SameTime(read.m_Changed, info.st_ctim);
}

// A link in the file's place that ends at a folder, a device, a FIFO or a socket: what it
// points at belongs to someone else.
bool IsLinkToNotRegular(const std::string& path, const struct stat& target, int* pError)
{
    struct stat link{};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
    {
        return false;
    }
    *pError = S_ISDIR(target.st_mode) ? EISDIR : EINVAL;
    return true;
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

ConfigFileOpen SetConfigFileOpen(ConfigFileOpen open)
{
    ConfigFileOpen previous = g_ConfigFileOpen;
    g_ConfigFileOpen = open != nullptr ? open : SystemOpen;
    return previous;
}

int MakeConfigFolders(const std::string& path)
{
    return MakeFolders(path, 0700);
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
            if (IsLinkToNotRegular(path, info, pError))
            {
                return CONFIG_LINK_NOT_REGULAR;
            }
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
    if (!S_ISREG(info.st_mode) && IsLinkToNotRegular(path, info, pError))
    {
        close(fd);
        return CONFIG_LINK_NOT_REGULAR;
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
    int error = FollowFileLinks(path, &target);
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
