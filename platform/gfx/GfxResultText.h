// Names and English descriptions of the result codes of the graphics layer, for the
// framework's error messages. Every code yields some text: "Unknown" and "n/a" for one
// this table does not know.
#pragma once

#include "platform/gfx/GfxTypes.h"

// A missing file, as a result code.
constexpr HRESULT GFX_E_FILENOTFOUND = GfxMakeResult(0x80070002u);

class GfxResultText
{
public:
    static const char* Name(HRESULT code);
    static const char* Description(HRESULT code);
};
