// Reading and writing one value, keeping a default when the value is missing.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/settings/SettingsStore.h"

#include <cstdint>

// Reads a string value into buffer (size bytes). A missing value, one of another type, or
// one longer than size bytes gives the default, at most size characters; the buffer always
// ends terminated. S_OK when a string value was read, else E_FAIL.
HRESULT RegReadString(SettingsStore* store, const char* name, char* buffer, uint32_t size, const char* defaultText);
// Writes text with its terminator. E_INVALIDARG for a null text; E_FAIL when not written.
HRESULT RegWriteString(SettingsStore* store, const char* name, const char* text);
// Reads a 32-bit value; a missing value or one of another type gives the default.
// S_OK when a 32-bit value was read, else E_FAIL.
HRESULT RegReadDword(SettingsStore* store, const char* name, uint32_t* out, uint32_t defaultValue);
HRESULT RegWriteDword(SettingsStore* store, const char* name, uint32_t value);
