// One key of typed, named values that outlive the run: the game's own settings. The
// real store is a file in the user's config folder; tests may keep one in memory.
#pragma once

#include <cstdint>

// The type numbers of the classic registry, so values keep their meaning.
enum SettingType : uint32_t
{
    SETTING_NONE = 0,
    SETTING_STRING = 1,
    SETTING_DWORD = 4,
};

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // Opens the key, creating it when absent; false when it cannot be opened or made.
    virtual bool Open() = 0;
    virtual void Close() = 0;

    // A value's type and bytes. True when the value exists and its bytes fit *pSize;
    // *pSize then holds the bytes copied. Otherwise false, pData untouched; *pSize holds
    // the stored size when the value exists but does not fit.
    virtual bool Query(const char* name, SettingType* pType, void* pData, uint32_t* pSize) = 0;
    // Stores a value's bytes exactly as given (a string with or without its terminator).
    virtual bool Set(const char* name, SettingType type, const void* pData, uint32_t size) = 0;
};
