// Compresses A8R8G8B8 texels into DXT1 (opaque) and DXT5 blocks. The game only decodes
// DXT, so the encoder lives with the tool that writes the images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class DxtEncoder
{
public:
    // Encodes width x height texels (top row first) into 8-byte DXT1 blocks, always in the
    // four-colour mode so no texel turns transparent.
    static std::vector<uint8_t> EncodeDxt1(const uint32_t* texels, uint32_t width, uint32_t height);
    // Encodes into 16-byte DXT5 blocks: interpolated alpha, then the colour half.
    static std::vector<uint8_t> EncodeDxt5(const uint32_t* texels, uint32_t width, uint32_t height);

    // One 4 x 4 block of texels, row by row.
    static void EncodeColorBlock(const uint32_t block[16], uint8_t out[8]);
    static void EncodeAlphaBlock(const uint32_t block[16], uint8_t out[8]);
};
