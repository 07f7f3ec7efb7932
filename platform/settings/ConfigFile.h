// The file handling the game's own small files in its config folder share (the settings,
// the input assignments): reading at most 1 MiB of a regular file without ever blocking,
// keeping a damaged file aside under a name no earlier copy holds, and replacing a file
// through a fresh temporary one and a rename, so a crash never leaves half a file.
#pragma once

#include <cstddef>
#include <string>

// Far above anything the game writes; a bigger file is not ours.
constexpr size_t CONFIG_FILE_MAX_BYTES = 1u << 20;

enum ConfigRead
{
    CONFIG_READ,
    CONFIG_MISSING,
    CONFIG_NOT_REGULAR, // a FIFO, a device or a folder in the file's place
    CONFIG_TOO_BIG,
    CONFIG_FAILED,      // *pError says why
};

enum ConfigReplace
{
    CONFIG_REPLACED,
    CONFIG_CREATE_FAILED, // no temporary file could be made beside the file
    CONFIG_WRITE_FAILED,  // the temporary file could not be written whole
    CONFIG_RENAME_FAILED, // the temporary file could not take the file's place
};

// The open() the readers call; tests put one in its place that fails as a full table of
// descriptors or a failing disk would. Gives back the one it replaces; null restores the
// system's.
using ConfigFileOpen = int (*)(const char* path, int flags);
ConfigFileOpen SetConfigFileOpen(ConfigFileOpen open);

// Makes the folder and its parents; 0 when path is a folder at the end, else the errno
// of the step that failed.
int MakeConfigFolders(const std::string& path);

// The whole text of a regular file of at most CONFIG_FILE_MAX_BYTES. The open never
// waits, so a FIFO in the file's place cannot hold the game. *pError holds the errno of
// CONFIG_FAILED; *pFolder (may be null) tells a folder among CONFIG_NOT_REGULAR.
ConfigRead ReadConfigFile(const std::string& path, std::string* pText, int* pError, bool* pFolder = nullptr);

// Renames without ever replacing what is at to: 0, or the errno (EEXIST when to is taken).
int MoveWithoutReplacing(const std::string& from, const std::string& to);

// Moves path to the first free name of path.damaged, path.damaged.1, ... (at most
// maxCopies tried): 0 with *pKept the copy's name; ENOENT when path is gone; else the
// errno, with *pKept the name that could not be taken.
int KeepDamagedCopy(const std::string& path, int maxCopies, std::string* pKept);

// Writes text to a fresh temporary file beside path, flushes it to disk and renames it
// over path. A rename replaces whatever is at the name, a FIFO too, without opening it.
// On failure the temporary file is gone and *pError holds the errno; *pTemporary (may be
// null) its name.
ConfigReplace ReplaceConfigFile(const std::string& path, const std::string& text, int* pError,
                                std::string* pTemporary = nullptr);
