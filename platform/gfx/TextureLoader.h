// Creates a texture from a DDS image in memory, keeping the image's format, size and
// levels, or converting it to another format with a full mip chain.
#pragma once

#include <cstddef>

#include "platform/gfx/GfxDevice.h"

class TextureLoader
{
public:
    // format GFX_FMT_UNKNOWN keeps the image's format and levels. Any other format
    // converts every level, and builds the levels the image lacks down to 1 x 1 with a
    // box filter. A damaged image fails with GFXERR_INVALIDDATA and creates nothing;
    // *out is null on every failure.
    static HRESULT CreateFromDds(GfxDevice* device, const void* data, size_t size, GfxFormat format, GfxPool pool,
                                 GfxTexture** out);
};
