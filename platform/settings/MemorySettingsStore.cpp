// The in-memory table of settings values.
#include "platform/settings/MemorySettingsStore.h"

#include <cstring>
#include <strings.h>

// Succeeds or fails purely on m_bOpenable. Values set before a Close are still in the table after
// the next Open, because neither call touches m_values.
bool MemorySettingsStore::Open()
{
    m_bOpen = m_bOpenable;
    return m_bOpen;
}

void MemorySettingsStore::Close()
{
    m_bOpen = false;
}

bool MemorySettingsStore::IsValidName(std::string_view name)
{
    if (name.empty() || name.size() > 255)
    {
        return false;
    }
    for (char ch : name)
    {
        unsigned char c = static_cast<unsigned char>(ch);
        // Every byte outside 0x21 to 0x7E is refused, so tabs, spaces and any UTF-8 letter (é is
        // 0xC3 0xA9) make a name invalid.
        if (c <= 0x20 || c >= 0x7F)
        {
            return false;
        }
    }
    return true;
}

// The pointer leads into m_values and holds only until Put appends, since push_back may move the
// entries.
SettingValue* MemorySettingsStore::Find(const char* name)
{
    for (SettingValue& value : m_values)
    {
        if (strcasecmp(value.m_sName.c_str(), name) == 0)
        {
            return &value;
        }
    }
    return nullptr;
}

void MemorySettingsStore::Put(const char* name, SettingType type, std::string bytes)
{
    // An existing entry keeps its place and first spelling: setting "Volume" and then "VOLUME"
    // leaves one entry, named "Volume".
    if (SettingValue* existing = Find(name))
    {
        existing->m_Type = type;
        existing->m_sBytes = std::move(bytes);
        return;
    }
    m_values.push_back({name, type, std::move(bytes)});
}

bool MemorySettingsStore::Query(const char* name, SettingType* pType, void* pData, uint32_t* pSize)
{
    if (!m_bOpen || name == nullptr || !IsValidName(name) || pSize == nullptr)
    {
        return false;
    }
    const SettingValue* value = Find(name);
    if (value == nullptr)
    {
        return false;
    }
    uint32_t size = static_cast<uint32_t>(value->m_sBytes.size());
    if (pType != nullptr)
    {
        *pType = value->m_Type;
    }
    // With 10 bytes stored and *pSize 4, *pSize becomes 10 and nothing is copied. A null pData
    // asks for the size the same way; only an empty value succeeds with it. The type is already
    // filled in by then.
    if (size > *pSize || (pData == nullptr && size > 0))
    {
        *pSize = size;
        return false;
    }
    if (size > 0)
    {
        std::memcpy(pData, value->m_sBytes.data(), size);
    }
    *pSize = size;
    return true;
}

bool MemorySettingsStore::Set(const char* name, SettingType type, const void* pData, uint32_t size)
{
    if (!m_bOpen || name == nullptr || !IsValidName(name) || (pData == nullptr && size > 0))
    {
        return false;
    }
    if (type == SETTING_DWORD && size != sizeof(uint32_t))
    {
        return false;
    }
    Put(name, type, std::string(static_cast<const char*>(pData), size));
    return true;
}
