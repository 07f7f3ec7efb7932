// Builds DDS images in memory for the tests: a header for the given format, size and
// level count, followed by the given bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/GfxTypes.h"

inline void DdsPut32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::vector<uint8_t> MakeDds(GfxFormat format, uint32_t width, uint32_t height, uint32_t levels,
                                    const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(128 + data.size(), 0);
    std::memcpy(out.data(), "DDS ", 4);
    DdsPut32(out, 4, 124);
    DdsPut32(out, 8, 0x1007 | (levels > 1 ? 0x20000 : 0));  // caps, height, width, pixel format, mip count
    DdsPut32(out, 12, height);
    DdsPut32(out, 16, width);
    DdsPut32(out, 28, levels);
    DdsPut32(out, 76, 32);  // pixel format size
    if (format == GFX_FMT_DXT1 || format == GFX_FMT_DXT3 || format == GFX_FMT_DXT5)
    {
        DdsPut32(out, 80, 0x4);
        DdsPut32(out, 84, format);
    }
    else if (format == GFX_FMT_A8R8G8B8)
    {
        DdsPut32(out, 80, 0x41);
        DdsPut32(out, 88, 32);
        DdsPut32(out, 92, 0xFF0000);
        DdsPut32(out, 96, 0xFF00);
        DdsPut32(out, 100, 0xFF);
        DdsPut32(out, 104, 0xFF000000u);
    }
    DdsPut32(out, 108, 0x1000 | (levels > 1 ? 0x400008 : 0));  // texture, complex and mip map
    if (!data.empty())
        std::memcpy(out.data() + 128, data.data(), data.size());
    return out;
}

// One DXT1 block: two 5:6:5 end points and sixteen 2-bit indices (texel 0 in the low bits).
inline void PutDxt1Block(std::vector<uint8_t>& out, uint16_t c0, uint16_t c1, uint32_t indices)
{
    uint8_t b[8] = {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
                    static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(indices), static_cast<uint8_t>(indices >> 8),
                    static_cast<uint8_t>(indices >> 16), static_cast<uint8_t>(indices >> 24)};
    out.insert(out.end(), b, b + 8);
}

// One DXT5 block: alpha end points with 3-bit indices, then a colour block.
inline void PutDxt5Block(std::vector<uint8_t>& out, uint8_t a0, uint8_t a1, uint64_t alphaIndices, uint16_t c0,
                         uint16_t c1, uint32_t indices)
{
    out.push_back(a0);
    out.push_back(a1);
    for (int i = 0; i < 6; ++i)
        out.push_back(static_cast<uint8_t>(alphaIndices >> (8 * i)));
    PutDxt1Block(out, c0, c1, indices);
}
