// Writing a whole file so that no reader ever sees half of it: the text goes into a fresh
// temporary file beside the target, under a name created exclusively (nothing already
// lying there is opened), is flushed to disk, and is renamed over the target. A target
// that is a symbolic link is written where its links end, so the link stays a link; what
// a link ends at is replaced only when it is a regular file or nothing, never a folder,
// a device, a FIFO or a socket. The new file keeps the mode of the one it replaces and,
// where the program may (run as root), its owner and group. What a run as root makes
// (a file where there was none, a folder) inside a folder of another owner takes that
// folder's owner and group, so that a player's own runs can still use it.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

enum FileReplace
{
    FILE_REPLACED,
    FILE_NOT_REGULAR,   // a link ends at something that is not a regular file: left as it is
    FILE_CREATE_FAILED, // no temporary file could be made beside the target
    FILE_WRITE_FAILED,  // the temporary file could not be written whole
    FILE_STEP_FAILED,   // the caller's step before the rename failed
    FILE_RENAME_FAILED, // the new file could not take the target's place, or a link could not be followed
};

// The name the symbolic links at path end at (path itself when it is no link), whether
// anything is there or not, its folder named plainly: 0, or the errno (ELOOP for links
// without end).
int FollowFileLinks(const std::string& path, std::string* pTarget);

// Replaces the file at path with text. *pError holds the errno of a failure (EISDIR for a
// link to a folder, EINVAL for a link to anything else of FILE_NOT_REGULAR); *pTarget
// (may be null) is the file written, or to be. beforeRename (may be empty) runs once the
// new file is complete, just before it takes the target's place, given the target's
// name; an errno it returns stops the replace. On any failure the temporary file is gone
// and the target is as it was.
FileReplace ReplaceFileWhole(const std::string& path, const std::string& text, int* pError,
                             std::string* pTarget = nullptr,
                             const std::function<int(const std::string& target)>& beforeRename = {});

// Makes the folder at path and every missing folder above it, each with mode (less the
// umask): 0, or the errno of the first that cannot be made (ENOTDIR when path ends at
// something else). Folders already there are left as they are.
int MakeFolders(const std::string& path, mode_t mode);
