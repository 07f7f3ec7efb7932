// Reading and writing the user's assignments file.
#include "platform/input/UserMapStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{

const char* const FILE_HEADER = "Dravik input assignments 1";
// Far above anything the game writes; a bigger file is not ours.
constexpr size_t MAX_FILE_BYTES = 1u << 20;
// Enough copies of damaged files for anyone; past that the save fails.
constexpr int MAX_DAMAGED_COPIES = 1000;

std::string g_LastSaveFailure;

bool MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/')
        {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// The whitespace-separated fields of a line, at most `limit` + 1 of them.
size_t SplitFields(std::string_view line, std::string_view* fields, size_t limit)
{
    size_t count = 0;
    size_t pos = 0;
    while (count <= limit)
    {
        pos = line.find_first_not_of(" \t\r", pos);
        if (pos == std::string_view::npos)
            break;
        size_t end = line.find_first_of(" \t\r", pos);
        if (end == std::string_view::npos)
            end = line.size();
        if (count < limit)
            fields[count] = line.substr(pos, end - pos);
        ++count;
        pos = end;
    }
    return count;
}

bool ParseLines(std::string_view text, std::map<std::string, std::map<uint32_t, uint32_t>>* maps)
{
    bool first = true;
    while (!text.empty())
    {
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (first)
        {
            if (line != FILE_HEADER)
                return false;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        std::string_view fields[3];
        if (SplitFields(line, fields, 3) != 3)
            return false;
        uint32_t action = 0;
        auto [actionEnd, actionError] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), action);
        if (actionError != std::errc() || actionEnd != fields[1].data() + fields[1].size() || action > 0xFFFF)
            return false;
        uint32_t objId = INPUT_OBJ_NONE;
        if (fields[2] != "-")
        {
            auto [end, error] = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), objId, 16);
            if (error != std::errc() || end != fields[2].data() + fields[2].size() || objId == INPUT_OBJ_NONE)
                return false;
        }
        (*maps)[std::string(fields[0])][action] = objId;
    }
    return !first;
}

bool Fail(const std::string& path, int error)
{
    g_LastSaveFailure = std::strerror(error);
    std::fprintf(stderr, "Dravik: the input assignments could not be saved to %s: %s\n", path.c_str(),
                 g_LastSaveFailure.c_str());
    return false;
}

// Renames without replacing what is already at `to` (false with EEXIST then).
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse to replace: look first.
    struct stat info{};
    if (lstat(to.c_str(), &info) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves a damaged file out of the way under the first free copy name, so nothing the
// user had is lost to the save.
bool KeepAside(const std::string& path)
{
    for (int i = 0; i < MAX_DAMAGED_COPIES; ++i)
    {
        std::string kept = path + ".damaged" + (i == 0 ? std::string() : "." + std::to_string(i));
        if (RenameNoReplace(path, kept))
        {
            std::fprintf(stderr, "Dravik: the damaged input assignments file %s is kept as %s\n", path.c_str(),
                         kept.c_str());
            return true;
        }
        if (errno == ENOENT)
            return true;  // gone since it was read: nothing to keep
        if (errno != EEXIST)
            break;
    }
    g_LastSaveFailure = std::strerror(errno);
    std::fprintf(stderr,
                 "Dravik: the input assignments could not be saved to %s: the damaged file there cannot be kept "
                 "aside (%s)\n",
                 path.c_str(), g_LastSaveFailure.c_str());
    return false;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
        {
            if (put == 0)
                errno = EIO;
            return false;
        }
        written += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

std::string InputGuid::ToString() const
{
    char text[40];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", m_uData1, m_wData2, m_wData3,
                  m_aData4[0], m_aData4[1], m_aData4[2], m_aData4[3], m_aData4[4], m_aData4[5], m_aData4[6],
                  m_aData4[7]);
    return text;
}

UserMapStore::UserMapStore(std::string folder) : m_Folder(folder.empty() ? DefaultFolder() : std::move(folder)) {}

std::string UserMapStore::DefaultFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/')
        base = config;
    else
    {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : ".") + "/.config";
    }
    return base + "/Ostrevan/Dravik";
}

std::string UserMapStore::PathFor(const InputGuid& map) const { return m_Folder + "/" + map.ToString() + ".map"; }

std::string UserMapStore::LastSaveFailure() { return g_LastSaveFailure; }

UserMapStore::FileState UserMapStore::Read(const std::string& path, DeviceMaps* maps) const
{
    maps->clear();
    // Without O_NONBLOCK a FIFO in the file's place would hold the game in open().
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileState::MISSING;
        std::fprintf(stderr, "Dravik: the input assignments file %s cannot be read (%s); the default controls apply.\n",
                     path.c_str(), std::strerror(errno));
        return FileState::DAMAGED;
    }
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        std::fprintf(stderr, "Dravik: the input assignments file %s is not a regular file; the default controls apply.\n",
                     path.c_str());
        return S_ISDIR(info.st_mode) ? FileState::FOLDER : FileState::DAMAGED;
    }
    // Read in chunks up to the limit, whatever the size claims: a file may grow meanwhile.
    std::string text;
    text.reserve(std::min(static_cast<size_t>(info.st_size > 0 ? info.st_size : 0), MAX_FILE_BYTES));
    char chunk[4096];
    int error = 0;
    bool tooBig = false;
    for (;;)
    {
        ssize_t got = read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        if (text.size() + static_cast<size_t>(got) > MAX_FILE_BYTES)
        {
            tooBig = true;
            break;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    if (error != 0)
    {
        std::fprintf(stderr, "Dravik: the input assignments file %s cannot be read (%s); the default controls apply.\n",
                     path.c_str(), std::strerror(error));
        return FileState::DAMAGED;
    }
    if (tooBig)
    {
        std::fprintf(stderr, "Dravik: the input assignments file %s is larger than 1 MiB; the default controls apply.\n",
                     path.c_str());
        return FileState::DAMAGED;
    }
    if (!ParseLines(text, maps))
    {
        std::fprintf(stderr, "Input assignments in %s are damaged; the default controls apply.\n", path.c_str());
        maps->clear();
        return FileState::DAMAGED;
    }
    return FileState::READ;
}

bool UserMapStore::Find(const InputGuid& map, const std::string& deviceKey, uint32_t numActions,
                        std::vector<uint32_t>* objIds) const
{
    DeviceMaps maps;
    if (Read(PathFor(map), &maps) != FileState::READ)
        return false;
    auto found = maps.find(deviceKey);
    if (found == maps.end())
        return false;
    objIds->assign(numActions, INPUT_OBJ_NONE);
    for (const auto& [action, objId] : found->second)
        if (action < numActions)
            (*objIds)[action] = objId;
    return true;
}

bool UserMapStore::Save(const InputGuid& map, const std::string& deviceKey, const std::vector<uint32_t>& objIds) const
{
    g_LastSaveFailure.clear();
    std::string path = PathFor(map);
    DeviceMaps maps;
    FileState state = Read(path, &maps);  // a damaged file is replaced, after it is kept aside
    auto& device = maps[deviceKey];
    device.clear();
    for (uint32_t i = 0; i < objIds.size(); ++i)
        device[i] = objIds[i];

    if (!MakeFolders(m_Folder))
        return Fail(path, errno);
    // A folder in the file's place stays where it is: the rename below refuses to replace it.
    if (state == FileState::DAMAGED && !KeepAside(path))
        return false;

    std::string text = std::string(FILE_HEADER) + '\n';
    char line[32];
    for (const auto& [key, actions] : maps)
        for (const auto& [action, objId] : actions)
        {
            if (objId == INPUT_OBJ_NONE)
                std::snprintf(line, sizeof(line), " %u -\n", action);
            else
                std::snprintf(line, sizeof(line), " %u %x\n", action, objId);
            text += key;
            text += line;
        }
    // A fresh name opened exclusively: never an existing file, nor a FIFO that would block.
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(path, errno);
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok)
        ok = false, error = errno;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0)
        ok = false, error = errno;
    if (!ok)
    {
        unlink(temp.c_str());
        return Fail(path, error);
    }
    return true;
}
