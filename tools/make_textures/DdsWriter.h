// Writes a square image and its full mip chain as a DDS file: A8R8G8B8, DXT1 or DXT5.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxTypes.h"

class DdsWriter
{
public:
    // Header flags: caps, height, width, pixel format, mip-map count.
    static constexpr uint32_t HEADER_FLAGS = 0x21007;
    // Caps: complex, texture, mip-map; alpha is added for uncompressed images with alpha.
    static constexpr uint32_t CAPS = 0x401008;
    static constexpr uint32_t CAPS_ALPHA = 0x2;

    // `texels` holds width x height A8R8G8B8 texels, top row first. The levels are box
    // filtered down to 1 x 1. Returns an empty vector for a format it cannot write.
    static std::vector<uint8_t> Write(GfxFormat format, uint32_t width, uint32_t height,
                                      const std::vector<uint32_t>& texels);
};
