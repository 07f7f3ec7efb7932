// The bounded string copy.
#include "app/framework/CopyString.h"

#include <cstring>

// A source of size characters or more loses its tail silently: the result is still S_OK.
HRESULT CopyString(char* dest, const char* src, int size)
{
    if (dest == nullptr || src == nullptr || size < 1)
    {
        return E_INVALIDARG;
    }
    std::strncpy(dest, src, static_cast<size_t>(size));
    dest[size - 1] = '\0';
    return S_OK;
}
