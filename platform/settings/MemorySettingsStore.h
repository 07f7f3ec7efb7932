// Settings kept in memory: the table of named values that the file store persists, and
// on its own the store that tests hand to the game instead of the user's file.
#pragma once

#include "platform/settings/SettingsStore.h"

#include <string>
#include <string_view>
#include <vector>

struct SettingValue
{
    std::string m_sName;
    SettingType m_Type = SETTING_NONE;
    std::string m_sBytes;
};

class MemorySettingsStore : public SettingsStore
{
public:
    bool Open() override;
    void Close() override;
    bool Query(const char* name, SettingType* pType, void* pData, uint32_t* pSize) override;
    bool Set(const char* name, SettingType type, const void* pData, uint32_t size) override;

    // Tests: a key that cannot be opened, and the values as stored.
    void SetOpenable(bool bOpenable) { m_bOpenable = bOpenable; }
    bool IsOpen() const { return m_bOpen; }
    const std::vector<SettingValue>& Values() const { return m_values; }

    // A name the store can keep: 1 to 255 printable characters without spaces.
    static bool IsValidName(std::string_view name);

protected:
    // Names compare without regard to case, as registry names do.
    SettingValue* Find(const char* name);
    void Put(const char* name, SettingType type, std::string bytes);

    std::vector<SettingValue> m_values;
    bool m_bOpen = false;
    bool m_bOpenable = true;
};
