// The user's own control assignments, one file per action map named after its
// identifier in the game's config folder ($XDG_CONFIG_HOME/Ostrevan/Dravik/, by default
// ~/.config/Ostrevan/Dravik/). A line holds a device's product identifier, an action's
// index and the control assigned to it ("-" for none). Written to a temporary file and
// renamed, so a crash never leaves half a file; a damaged file reads as no assignments.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/input/InputTypes.h"

constexpr uint32_t INPUT_OBJ_NONE = 0xFFFFFFFFu;

class UserMapStore
{
public:
    // An empty folder means the default config folder.
    explicit UserMapStore(std::string folder = std::string());

    // The assignments kept for a device under a map, one object id per action
    // (INPUT_OBJ_NONE: unassigned); false when there are none or the file is damaged.
    bool Find(const InputGuid& map, const std::string& deviceKey, uint32_t numActions, std::vector<uint32_t>* objIds) const;
    // Replaces the device's assignments under the map; false (with a message) when the
    // file cannot be written.
    bool Save(const InputGuid& map, const std::string& deviceKey, const std::vector<uint32_t>& objIds) const;

    std::string PathFor(const InputGuid& map) const;
    static std::string DefaultFolder();

private:
    using DeviceMaps = std::map<std::string, std::map<uint32_t, uint32_t>>;
    bool Read(const std::string& path, DeviceMaps* maps) const;

    std::string m_Folder;
};
