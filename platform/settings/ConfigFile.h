// The file handling the game's own small files in its config folder share (the settings,
// the input assignments): finding the folder, reading at most 1 MiB of a regular file
// without ever blocking, and keeping a damaged file aside under a name no earlier copy
// holds; files are replaced whole by ReplaceFileWhole. A file that is a symbolic link
// (dotfiles kept elsewhere) is read, kept aside and replaced where the link ends, so the
// link stays a link; a link to anything but a regular file is left as it is.
#pragma once

#include "platform/crt/FileReplace.h"
#include "platform/crt/ShownBytes.h" // how the stores' messages quote paths and bytes of a file

#include <cstddef>
#include <ctime>
#include <string>
#include <sys/types.h>

// Far above anything the game writes; a bigger file is not ours.
constexpr size_t CONFIG_FILE_MAX_BYTES = 1u << 20;

enum ConfigRead
{
    CONFIG_READ,
    CONFIG_MISSING,
    CONFIG_NOT_REGULAR, // a FIFO, a device or a folder in the file's place: damaged
    CONFIG_LINK_NOT_REGULAR, // a link to one of those: not ours, so left as it is like CONFIG_FAILED
    CONFIG_TOO_BIG,     // damaged
    CONFIG_FAILED,      // there, but not readable (*pError says why): no damage of its content
};

// What tells one file from another at the same name: another program's save by rename
// changes the inode, a rewrite in place the size or the times; the change time also moves
// when a copy puts the modification time back (cp -p, touch -d).
struct ConfigFileIdentity
{
    bool m_bKnown = false;
    dev_t m_Device = 0;
    ino_t m_Inode = 0;
    off_t m_Size = 0;
    timespec m_Modified{};
    timespec m_Changed{};
};

// The open() the readers call; tests put one in its place that fails as a full table of
// descriptors or a failing disk would. Gives back the one it replaces; null restores the
// system's.
using ConfigFileOpen = int (*)(const char* path, int flags);
ConfigFileOpen SetConfigFileOpen(ConfigFileOpen open);

// The game's config folder: Ostrevan/Dravik under $XDG_CONFIG_HOME when that is an
// absolute path, else under $HOME/.config when HOME is, else under the account's home
// folder; relative and empty values are ignored. Empty when no home folder is known.
std::string DefaultConfigFolder();

// Makes the folder and its parents, each 0700 (and, made by root in a folder of another
// owner, that owner's); 0 when path is a folder at the end, else the errno of the step
// that failed.
int MakeConfigFolders(const std::string& path);

// The whole text of a regular file of at most CONFIG_FILE_MAX_BYTES. The open never
// waits, so a FIFO in the file's place cannot hold the game. *pError holds the errno of
// CONFIG_FAILED; *pFolder (may be null) tells a folder among CONFIG_NOT_REGULAR;
// *pIdentity (may be null) is the file read, for KeepDamagedCopy. Of a link to something
// not a regular file *pError holds EISDIR (a folder) or EINVAL.
ConfigRead ReadConfigFile(const std::string& path, std::string* pText, int* pError, bool* pFolder = nullptr,
                          ConfigFileIdentity* pIdentity = nullptr);

// Renames without ever replacing what is at to: 0, or the errno (EEXIST when to is taken).
int MoveWithoutReplacing(const std::string& from, const std::string& to);

// Moves the file at path (where its links end) to the first free name of path.damaged,
// path.damaged.1, ... beside it (at most maxCopies tried), but only when it is still the
// file read: 0 with *pKept the copy's name; ENOENT when the file read is no longer there
// (gone, or another in its place); else the errno, with *pKept the name that could not be
// taken.
int KeepDamagedCopy(const std::string& path, const ConfigFileIdentity& read, int maxCopies, std::string* pKept);
