// Replacing a file whole, through a temporary file of its own and a rename; making folders.
#include "platform/crt/FileReplace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// As many links as the kernel follows in one open.
constexpr int MAX_LINKS = 40;

int WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            return put < 0 ? errno : EIO;
        }
        written += static_cast<size_t>(put);
    }
    return 0;
}

// The new file takes the old one's mode, and its owner where we may: a player's file
// rewritten by a run as root stays the player's.
void TakeOver(int fd, const struct stat& old)
{
    if (old.st_uid != geteuid() || old.st_gid != getegid())
    {
        // Not allowed for anyone but root (or a group of one's own): the file is then ours.
        [[maybe_unused]] const int ignored = fchown(fd, old.st_uid, old.st_gid);
    }
    // After the owner, which may clear the set-id bits.
    fchmod(fd, old.st_mode & 07777);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What a run as root makes in a player's folder is the player's, as package tools do it:
// a root-owned folder or file there would shut the player's own runs out of it.
void GiveToFolderOwner(int fd, const std::string& folder)
{
    struct stat info{};
    if (geteuid() == 0 && stat(folder.c_str(), &info) == 0 && info.st_uid != geteuid())
    {
        // A file the owner cannot be given is still root's and works for this run.
        [[maybe_unused]] const int ignored = fchown(fd, info.st_uid, info.st_gid);
    }
}

// The folder just made at path, unless someone has put anything else there since (a link
// is never followed, what is not ours never given away).
void GiveNewFolderToFolderOwner(const std::string& path)
{
    if (geteuid() != 0)
    {
        return;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        return;
    }
    struct stat made{};
    if (fstat(fd, &made) == 0 && made.st_uid == geteuid())
    {
        GiveToFolderOwner(fd, FolderOf(path));
    }
    close(fd);
}
}

int FollowFileLinks(const std::string& path, std::string* pTarget)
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

FileReplace ReplaceFileWhole(const std::string& path, const std::string& text, int* pError, std::string* pTarget,
                             const std::function<int(const std::string& target)>& beforeRename)
{
    std::string target;
    if (int error = FollowFileLinks(path, &target))
    {
        *pError = error;
        if (pTarget != nullptr)
        {
            *pTarget = path;
        }
        return FILE_RENAME_FAILED;
    }
    if (pTarget != nullptr)
    {
        *pTarget = target;
    }
    struct stat old{};
    const bool replaces = stat(target.c_str(), &old) == 0;
    // What a link points at is someone else's unless it is a plain file: a folder, a device
    // or a FIFO stays. Only the game's own name may be taken from one (a rename does that
    // without opening it).
    if (replaces && !S_ISREG(old.st_mode) && target != path)
    {
        *pError = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return FILE_NOT_REGULAR;
    }
    // mkostemp creates its name exclusively: a link or a FIFO at a name is never opened,
    // and two programs writing at once each write a file of their own.
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        *pError = errno;
        return FILE_CREATE_FAILED;
    }
    if (replaces && S_ISREG(old.st_mode))
    {
        TakeOver(fd, old);
    }
    else
    {
        GiveToFolderOwner(fd, FolderOf(target));
    }
    int error = WriteAll(fd, text);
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
        return FILE_WRITE_FAILED;
    }
    if (beforeRename)
    {
        if (int stepError = beforeRename(target))
        {
            unlink(temporary.c_str());
            *pError = stepError;
            return FILE_STEP_FAILED;
        }
    }
    if (rename(temporary.c_str(), target.c_str()) != 0)
    {
        *pError = errno;
        unlink(temporary.c_str());
        return FILE_RENAME_FAILED;
    }
    return FILE_REPLACED;
}

int MakeFolders(const std::string& path, mode_t mode)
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
        if (!partial.empty())
        {
            if (mkdir(partial.c_str(), mode) == 0)
            {
                GiveNewFolderToFolderOwner(partial);
            }
            else if (errno != EEXIST)
            {
                return errno;
            }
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
