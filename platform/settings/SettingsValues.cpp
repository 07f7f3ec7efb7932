// The four value helpers over a settings store.
#include "platform/settings/SettingsValues.h"

#include <cstring>

HRESULT RegReadString(SettingsStore* store, const char* name, char* buffer, uint32_t size, const char* defaultText)
{
    if (buffer == nullptr || size == 0)
    {
        return E_INVALIDARG;
    }
    SettingType type = SETTING_NONE;
    uint32_t read = size;
    bool found = store != nullptr && store->Query(name, &type, buffer, &read);
    // A value of another type reads as missing; the bytes it left are overwritten below.
    if (found && type != SETTING_STRING)
    {
        found = false;
    }
    if (found)
    {
        // Stored without a terminator, a short string must not run into the old bytes.
        if (read < size)
        {
            buffer[read] = '\0';
        }
    }
    else
    {
        std::strncpy(buffer, defaultText != nullptr ? defaultText : "", size);
    }
    buffer[size - 1] = '\0';
    return found ? S_OK : E_FAIL;
}

HRESULT RegWriteString(SettingsStore* store, const char* name, const char* text)
{
    if (text == nullptr)
    {
        return E_INVALIDARG;
    }
    uint32_t size = static_cast<uint32_t>(std::strlen(text)) + 1u;
    return store != nullptr && store->Set(name, SETTING_STRING, text, size) ? S_OK : E_FAIL;
}

HRESULT RegReadDword(SettingsStore* store, const char* name, uint32_t* out, uint32_t defaultValue)
{
    if (out == nullptr)
    {
        return E_INVALIDARG;
    }
    SettingType type = SETTING_NONE;
    uint32_t value = 0;
    uint32_t read = sizeof(value);
    bool found = store != nullptr && store->Query(name, &type, &value, &read) && type == SETTING_DWORD &&
                 read == sizeof(value);
    *out = found ? value : defaultValue;
    return found ? S_OK : E_FAIL;
}

HRESULT RegWriteDword(SettingsStore* store, const char* name, uint32_t value)
{
    return store != nullptr && store->Set(name, SETTING_DWORD, &value, sizeof(value)) ? S_OK : E_FAIL;
}
