// Texel formats: sizes of mip levels, and conversion of a level to and from 32-bit
// A8R8G8B8 texels (0xAARRGGBB). Used by the DDS loader to convert images, by the OpenGL
// device to upload formats OpenGL has no direct form for, and by tests to check texels.
// Every function checks the byte count it is given and never reads or writes past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

class TextureCodec
{
public:
    static bool IsCompressed(GfxFormat format);
    // Bytes per texel of an uncompressed colour format; 0 for any other.
    static uint32_t BytesPerTexel(GfxFormat format);
    // The formats a texture may have.
    static bool IsTextureFormat(GfxFormat format);
    static bool HasAlpha(GfxFormat format);
    // Bytes of a level of this size and the bytes of one row (of one row of 4x4 blocks
    // for DXT); false for a format that is not a texture format.
    static bool LevelSize(GfxFormat format, uint32_t width, uint32_t height, uint64_t* bytes, uint32_t* pitch);
    // The number of levels of a full chain down to 1 x 1.
    static uint32_t FullChainLength(uint32_t width, uint32_t height);

    // Decodes a whole level into width x height texels, top row first.
    static bool DecodeToArgb(GfxFormat format, const uint8_t* source, size_t sourceBytes, uint32_t width,
                             uint32_t height, uint32_t* texels);
    // Encodes width x height texels into an uncompressed format.
    static bool EncodeFromArgb(GfxFormat format, const uint32_t* texels, uint32_t width, uint32_t height,
                               uint8_t* target, size_t targetBytes);
    // Halves a level with a 2 x 2 box filter (a side of 1 stays 1).
    static void Downsample(const uint32_t* texels, uint32_t width, uint32_t height, uint32_t* half);
};
