// Reading and writing the user's assignments file.
#include "platform/input/UserMapStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

const char* const FILE_HEADER = "Dravik input assignments 1";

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

bool UserMapStore::Read(const std::string& path, DeviceMaps* maps) const
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    if (!std::getline(in, line) || line != FILE_HEADER)
    {
        std::fprintf(stderr, "Input assignments in %s are damaged; the default controls apply.\n", path.c_str());
        return false;
    }
    while (std::getline(in, line))
    {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string device, object, rest;
        long action = -1;
        if (!(fields >> device >> action >> object) || (fields >> rest) || action < 0 || action > 0xFFFF)
        {
            std::fprintf(stderr, "Input assignments in %s are damaged; the default controls apply.\n", path.c_str());
            maps->clear();
            return false;
        }
        uint32_t objId = INPUT_OBJ_NONE;
        if (object != "-")
        {
            char* end = nullptr;
            unsigned long value = std::strtoul(object.c_str(), &end, 16);
            if (end == object.c_str() || *end != '\0' || value >= INPUT_OBJ_NONE)
            {
                std::fprintf(stderr, "Input assignments in %s are damaged; the default controls apply.\n",
                             path.c_str());
                maps->clear();
                return false;
            }
            objId = static_cast<uint32_t>(value);
        }
        (*maps)[device][static_cast<uint32_t>(action)] = objId;
    }
    return true;
}

bool UserMapStore::Find(const InputGuid& map, const std::string& deviceKey, uint32_t numActions,
                        std::vector<uint32_t>* objIds) const
{
    DeviceMaps maps;
    if (!Read(PathFor(map), &maps))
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
    std::string path = PathFor(map);
    DeviceMaps maps;
    Read(path, &maps);  // a damaged file is replaced
    auto& device = maps[deviceKey];
    device.clear();
    for (uint32_t i = 0; i < objIds.size(); ++i)
        device[i] = objIds[i];

    if (!MakeFolders(m_Folder))
    {
        std::fprintf(stderr, "Cannot create %s: %s\n", m_Folder.c_str(), std::strerror(errno));
        return false;
    }
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << FILE_HEADER << '\n';
        for (const auto& [key, actions] : maps)
            for (const auto& [action, objId] : actions)
            {
                out << key << ' ' << action << ' ';
                if (objId == INPUT_OBJ_NONE)
                    out << '-';
                else
                    out << std::hex << objId << std::dec;
                out << '\n';
            }
        out.flush();
        if (!out)
        {
            std::fprintf(stderr, "Cannot write %s\n", temp.c_str());
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "Cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
