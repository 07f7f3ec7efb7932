// Reading and writing the user's assignments file.
#include "platform/input/UserMapStore.h"

#include "platform/settings/ConfigFile.h"


#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

namespace
{

const char* const FILE_HEADER = "Dravik input assignments 1";
// Enough copies of damaged files for anyone; past that the save fails.
constexpr int MAX_DAMAGED_COPIES = 1000;

std::string g_LastSaveFailure;

// What was last said about each file: devices are enumerated again and again, each
// reading the file, and a fault is said once a run until the file reads well again.
std::mutex g_SaidLock;
std::map<std::string, std::string> g_Said;

void SayOnce(const std::string& path, const std::string& message)
{
    std::lock_guard<std::mutex> lock(g_SaidLock);
    std::string& said = g_Said[path];
    if (said != message)
    {
        std::fputs(message.c_str(), stderr);
        said = message;
    }
}

void ForgetSaid(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_SaidLock);
    g_Said.erase(path);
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
    std::fprintf(stderr, "Dravik: the input assignments could not be saved to %s: %s\n", ShownBytes(path).c_str(),
                 g_LastSaveFailure.c_str());
    return false;
}

// Moves a damaged file out of the way under the first free copy name, so nothing the
// user had is lost to the save: 0, or the errno (said).
int KeepAside(const std::string& path, const ConfigFileIdentity& read)
{
    std::string kept;
    const int error = KeepDamagedCopy(path, read, MAX_DAMAGED_COPIES, &kept);
    if (error == 0)
    {
        std::fprintf(stderr, "Dravik: the damaged input assignments file %s is kept as %s\n",
                     ShownBytes(path).c_str(), ShownBytes(kept).c_str());
        return 0;
    }
    if (error == ENOENT)
        return 0;  // gone since it was read, or another file in its place: nothing to keep
    g_LastSaveFailure = std::strerror(error);
    std::fprintf(stderr,
                 "Dravik: the input assignments could not be saved to %s: the damaged file there cannot be kept "
                 "aside (%s)\n",
                 ShownBytes(path).c_str(), g_LastSaveFailure.c_str());
    return error;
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

std::string UserMapStore::DefaultFolder() { return DefaultConfigFolder(); }

std::string UserMapStore::PathFor(const InputGuid& map) const { return m_Folder + "/" + map.ToString() + ".map"; }

std::string UserMapStore::LastSaveFailure() { return g_LastSaveFailure; }

UserMapStore::FileState UserMapStore::Read(const std::string& path, DeviceMaps* maps, ConfigFileIdentity* pIdentity,
                                           int* pError) const
{
    maps->clear();
    std::string text;
    int error = 0;
    bool folder = false;
    ConfigFileIdentity identity;
    switch (ReadConfigFile(path, &text, &error, &folder, pIdentity != nullptr ? pIdentity : &identity))
    {
    case CONFIG_READ: break;
    case CONFIG_MISSING:
        ForgetSaid(path);
        return FileState::MISSING;
    case CONFIG_NOT_REGULAR:
        SayOnce(path, "Dravik: the input assignments file " + ShownBytes(path) +
                          " is not a regular file; the default controls apply.\n");
        return folder ? FileState::FOLDER : FileState::DAMAGED;
    case CONFIG_TOO_BIG:
        SayOnce(path, "Dravik: the input assignments file " + ShownBytes(path) +
                          " is larger than 1 MiB; the default controls apply.\n");
        return FileState::DAMAGED;
    case CONFIG_LINK_NOT_REGULAR:
        // What the link points at is not ours: it stays, as a file that cannot be read does.
        SayOnce(path, "Dravik: the input assignments file " + ShownBytes(path) +
                          " is a link to something that is not a regular file; the default controls apply and the "
                          "assignments are not saved.\n");
        return FileState::UNREADABLE;
    case CONFIG_FAILED:
        // A file where a folder of the path should be: there are no assignments.
        if (error == ENOTDIR)
        {
            ForgetSaid(path);
            return FileState::MISSING;
        }
        // Not the content's fault: the user's assignments are still in it, so it stays.
        if (pError != nullptr)
            *pError = error;
        SayOnce(path, "Dravik: the input assignments file " + ShownBytes(path) + " cannot be read (" +
                          std::strerror(error) + "); the default controls apply and the assignments are not saved.\n");
        return FileState::UNREADABLE;
    }
    if (!ParseLines(text, maps))
    {
        SayOnce(path,
                "Dravik: the input assignments file " + ShownBytes(path) + " is damaged; the default controls apply.\n");
        maps->clear();
        return FileState::DAMAGED;
    }
    ForgetSaid(path);
    return FileState::READ;
}

bool UserMapStore::Find(const InputGuid& map, const std::string& deviceKey, uint32_t numActions,
                        std::vector<uint32_t>* objIds) const
{
    DeviceMaps maps;
    if (m_Folder.empty() || Read(PathFor(map), &maps) != FileState::READ)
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
    if (m_Folder.empty())
    {
        g_LastSaveFailure = "no home folder is known";
        std::fprintf(stderr, "Dravik: the input assignments could not be saved: neither XDG_CONFIG_HOME nor a home "
                             "folder is known\n");
        return false;
    }
    std::string path = PathFor(map);
    DeviceMaps maps;
    ConfigFileIdentity read;
    int readError = 0;
    FileState state = Read(path, &maps, &read, &readError);  // a damaged file is replaced, after it is kept aside
    if (state == FileState::UNREADABLE)
    {
        // Said on standard error once a run by the read; the window says it at every OK.
        g_LastSaveFailure = readError != 0 ? "the file cannot be read (" + std::string(std::strerror(readError)) +
                                                 ") and is left as it is"
                                           : "the file is a link to something that is not a regular file and is "
                                             "left as it is";
        return false;
    }
    auto& device = maps[deviceKey];
    device.clear();
    for (uint32_t i = 0; i < objIds.size(); ++i)
        device[i] = objIds[i];

    if (int error = MakeConfigFolders(m_Folder))
        return Fail(path, error);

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
    // A damaged file goes aside only once the new one is whole; a folder in the file's
    // place stays where it is, and the rename refuses to replace it.
    int error = 0;
    switch (ReplaceFileWhole(path, text, &error, nullptr, [&](const std::string&) {
        return state == FileState::DAMAGED ? KeepAside(path, read) : 0;
    }))
    {
    case FILE_REPLACED: return true;
    case FILE_STEP_FAILED: return false;  // said by KeepAside
    default: return Fail(path, error);
    }
}
