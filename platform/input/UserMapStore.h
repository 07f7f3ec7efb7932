// The user's own control assignments, one file per action map named after its
// identifier in the game's config folder ($XDG_CONFIG_HOME/Ostrevan/Dravik/, by default
// ~/.config/Ostrevan/Dravik/). A line holds a device's product identifier, an action's
// index and the control assigned to it ("-" for none). Written to a temporary file and
// renamed, so a crash never leaves half a file; a link is written through and stays a
// link. A damaged file (unparsable, over 1 MiB, or no regular file at all) reads as no
// assignments and is kept aside by the next save; a file that cannot be read
// (permissions, an I/O error), or a link to anything but a regular file, reads as none
// too, but stays as it is: no save writes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/input/InputTypes.h"
#include "platform/settings/ConfigFile.h"

constexpr uint32_t INPUT_OBJ_NONE = 0xFFFFFFFFu;

class UserMapStore
{
public:
    // An empty folder means the default config folder; when no home folder is known
    // either, nothing is read and every save fails.
    explicit UserMapStore(std::string folder = std::string());

    // The assignments kept for a device under a map, one object id per action
    // (INPUT_OBJ_NONE: unassigned); false when there are none or the file is damaged.
    bool Find(const InputGuid& map, const std::string& deviceKey, uint32_t numActions, std::vector<uint32_t>* objIds) const;
    // Replaces the device's assignments under the map; a damaged file is renamed to
    // <name>.damaged (.damaged.1, .damaged.2, ... when taken) once the new one is whole. False (with a message)
    // when the file cannot be written, or is there but cannot be read.
    bool Save(const InputGuid& map, const std::string& deviceKey, const std::vector<uint32_t>& objIds) const;

    // Why the last failed Save failed, in a few words ("Permission denied"); empty once
    // a Save succeeds. For a window to show: the message names the file.
    static std::string LastSaveFailure();

    std::string PathFor(const InputGuid& map) const;
    // The config folder the settings use too; empty when no home folder is known.
    static std::string DefaultFolder();

private:
    using DeviceMaps = std::map<std::string, std::map<uint32_t, uint32_t>>;
    enum class FileState
    {
        MISSING,
        READ,
        DAMAGED,
        FOLDER,      // damaged too, but a folder is not ours to move
        UNREADABLE,  // there, but the read failed (*pError): not damaged, and not to be replaced
    };
    FileState Read(const std::string& path, DeviceMaps* maps, ConfigFileIdentity* pIdentity = nullptr,
                   int* pError = nullptr) const;

    std::string m_Folder;
};
