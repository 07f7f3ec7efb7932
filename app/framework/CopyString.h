// A bounded string copy whose result is always terminated.
#pragma once

#include "platform/gfx/GfxTypes.h"

// Copies src into dest like strncpy with a count of size (a shorter source is padded
// with zeros), then terminates at dest[size - 1]. E_INVALIDARG, dest untouched, for a
// null pointer or a size below 1.
HRESULT CopyString(char* dest, const char* src, int size);
