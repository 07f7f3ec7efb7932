// Texel format sizes and conversions, including the DXT1, DXT3 and DXT5 block decoders.
#include "platform/gfx/TextureCodec.h"

#include <cstring>

namespace
{

// Converts between stored texel formats and 32-bit ARGB values, with no state kept between calls.
// Uncompressed formats are described by LayoutOf as a shift and a width per channel, which the
// decoder and encoder both loop over, using Expand and Reduce to change the channel depth. DXT
// data goes through DecodeDxt, which unpacks 4 x 4 blocks; there is no encoder for it.
// DecodeToArgb measures the input with LevelSize before it reads, since the helpers below it trust
// their pointers.
uint32_t Expand(uint32_t value, uint32_t bits)
{
    // Replicates the high bits into the low ones, so full scale maps to 255.
    if (bits == 0)
        return 255;
    uint32_t max = (1u << bits) - 1u;
    // Adding max / 2 rounds to the nearest value: 16 in 5 bits gives (4080 + 15) / 31 = 132. The
    // value must not exceed max, or the result leaves the 8-bit range.
    return (value * 255u + max / 2u) / max;
}

uint32_t Reduce(uint32_t value8, uint32_t bits)
{
    uint32_t max = (1u << bits) - 1u;
    // Rounds to nearest as well, so an expanded value comes back: 132 to 5 bits is (4092 + 127) /
    // 255 = 16.
    return (value8 * max + 127u) / 255u;
}

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// At most 4 bytes fit the result.
uint32_t ReadLe(const uint8_t* p, uint32_t bytes)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

void WriteLe(uint8_t* p, uint32_t bytes, uint32_t v)
{
    for (uint32_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Index 0 is alpha, then red, green and blue, matching the order from the top byte of an ARGB
// texel down. A width of 0 marks a channel the format does not store.
struct ChannelLayout
{
    uint32_t m_uBytes;
    uint32_t m_uShift[4];  // a, r, g, b
    uint32_t m_uBits[4];
};

// Returns false and leaves out untouched for formats without a fixed texel layout here, DXT
// included. Callers rely on that to tell the two groups apart.
bool LayoutOf(GfxFormat format, ChannelLayout* out)
{
    switch (format)
    {
    case GFX_FMT_A8R8G8B8: *out = {4, {24, 16, 8, 0}, {8, 8, 8, 8}}; return true;
    case GFX_FMT_X8R8G8B8: *out = {4, {24, 16, 8, 0}, {0, 8, 8, 8}}; return true;
    case GFX_FMT_R8G8B8: *out = {3, {0, 16, 8, 0}, {0, 8, 8, 8}}; return true;
    case GFX_FMT_R5G6B5: *out = {2, {0, 11, 5, 0}, {0, 5, 6, 5}}; return true;
    case GFX_FMT_X1R5G5B5: *out = {2, {15, 10, 5, 0}, {0, 5, 5, 5}}; return true;
    case GFX_FMT_A1R5G5B5: *out = {2, {15, 10, 5, 0}, {1, 5, 5, 5}}; return true;
    case GFX_FMT_A4R4G4B4: *out = {2, {12, 8, 4, 0}, {4, 4, 4, 4}}; return true;
    case GFX_FMT_X4R4G4B4: *out = {2, {12, 8, 4, 0}, {0, 4, 4, 4}}; return true;
    case GFX_FMT_R3G3B2: *out = {1, {0, 5, 2, 0}, {0, 3, 3, 2}}; return true;
    case GFX_FMT_A8R3G3B2: *out = {2, {8, 5, 2, 0}, {8, 3, 3, 2}}; return true;
    case GFX_FMT_A8: *out = {1, {0, 0, 0, 0}, {8, 0, 0, 0}}; return true;
    default: return false;
    }
}

uint32_t Rgb565ToArgb(uint32_t c)
{
    uint32_t r = Expand((c >> 11) & 0x1F, 5);
    uint32_t g = Expand((c >> 5) & 0x3F, 6);
    uint32_t b = Expand(c & 0x1F, 5);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The weights must add up to div, which keeps each channel within 8 bits; div / 2 rounds. Mixing
// 255 and 0 with weights 2 and 1 over 3 gives 511 / 3 = 170. The result is always opaque.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div)
{
    uint32_t out = 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8)
    {
        uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb + div / 2) / div) << shift;
    }
    return out;
}

// The colour half of a DXT block: two 5:6:5 end points and 2-bit indices. opaqueOnly
// forces the four-colour mode, as DXT3 and DXT5 always use it.
void DecodeColorBlock(const uint8_t* block, bool opaqueOnly, uint32_t colors[16])
{
    uint32_t c0 = ReadLe(block, 2), c1 = ReadLe(block + 2, 2);
    uint32_t palette[4];
    palette[0] = Rgb565ToArgb(c0);
    palette[1] = Rgb565ToArgb(c1);
    // The order of the raw 5:6:5 end points selects the mode; equal end points give the
    // three-colour mode unless opaqueOnly is set.
    if (c0 > c1 || opaqueOnly)
    {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    }
    else
    {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0x00000000u;  // transparent black
    }
    // Texel 0 sits in the lowest two bits and the texels run row by row, so texel 5 (second row,
    // second column) uses bits 10 and 11.
    uint32_t bits = ReadLe(block + 4, 4);
    for (uint32_t i = 0; i < 16; ++i)
        colors[i] = palette[(bits >> (2 * i)) & 3];
}

void DecodeDxt5Alpha(const uint8_t* block, uint32_t alpha[16])
{
    uint32_t a0 = block[0], a1 = block[1];
    uint32_t table[8];
    table[0] = a0;
    table[1] = a1;
    if (a0 > a1)
    {
        // Six steps between the end points: 255 and 0 give 219 in entry 2, down to 36 in entry 7.
        for (uint32_t i = 1; i < 7; ++i)
            table[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        // Four steps, leaving two entries for exact 0 and 255: end points 0 and 255 give 51, 102,
        // 153 and 204.
        for (uint32_t i = 1; i < 5; ++i)
            table[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // Sixteen 3-bit indices take 48 bits, more than a 32-bit value holds.
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (uint32_t i = 0; i < 16; ++i)
        alpha[i] = table[(bits >> (3 * i)) & 7];
}

// Expects a DXT format and a source already checked for size: anything but DXT1 is read as 16-byte
// blocks, and anything but DXT1 and DXT5 as DXT3.
bool DecodeDxt(GfxFormat format, const uint8_t* source, uint32_t width, uint32_t height, uint32_t* texels)
{
    uint32_t blockBytes = format == GFX_FMT_DXT1 ? 8 : 16;
    // Partial blocks count as whole ones: a width of 5 needs 2 blocks.
    uint32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    for (uint32_t by = 0; by < blocksY; ++by)
    {
        for (uint32_t bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            uint32_t colors[16];
            if (format == GFX_FMT_DXT1)
            {
                DecodeColorBlock(block, false, colors);
            }
            else
            {
                // The alpha half comes first, the colour half in the last 8 bytes.
                DecodeColorBlock(block + 8, true, colors);
                uint32_t alpha[16];
                if (format == GFX_FMT_DXT5)
                {
                    DecodeDxt5Alpha(block, alpha);
                }
                else
                {
                    // Two 4-bit alphas share a byte, the even texel in the low half: texel 5 is
                    // the high half of byte 2.
                    for (uint32_t i = 0; i < 16; ++i)
                        alpha[i] = Expand((block[i / 2] >> (4 * (i & 1))) & 0xF, 4);
                }
                for (uint32_t i = 0; i < 16; ++i)
                    colors[i] = (colors[i] & 0x00FFFFFFu) | (alpha[i] << 24);
            }
            for (uint32_t i = 0; i < 16; ++i)
            {
                uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Edge blocks still hold 16 texels; those outside the level are dropped. At width
                // 5 the second block writes only column 4.
                if (x < width && y < height)
                    texels[static_cast<size_t>(y) * width + x] = colors[i];
            }
        }
    }
    return true;
}

}  // namespace

bool TextureCodec::IsCompressed(GfxFormat format)
{
    return format == GFX_FMT_DXT1 || format == GFX_FMT_DXT3 || format == GFX_FMT_DXT5;
}

uint32_t TextureCodec::BytesPerTexel(GfxFormat format)
{
    ChannelLayout layout;
    return LayoutOf(format, &layout) ? layout.m_uBytes : 0;
}

bool TextureCodec::IsTextureFormat(GfxFormat format)
{
    return IsCompressed(format) || BytesPerTexel(format) != 0;
}

bool TextureCodec::HasAlpha(GfxFormat format)
{
    // DXT1 counts too, because its three-colour mode has a transparent entry.
    if (IsCompressed(format))
        return true;
    ChannelLayout layout;
    return LayoutOf(format, &layout) && layout.m_uBits[0] != 0;
}

bool TextureCodec::LevelSize(GfxFormat format, uint32_t width, uint32_t height, uint64_t* bytes, uint32_t* pitch)
{
    uint64_t rowBytes, rows;
    if (IsCompressed(format))
    {
        // A 5 x 5 DXT1 level has rows of 2 blocks, 16 bytes, and 2 such rows, 32 bytes in all.
        // Uncompressed rows are packed without padding.
        rowBytes = static_cast<uint64_t>((width + 3) / 4) * (format == GFX_FMT_DXT1 ? 8 : 16);
        rows = (height + 3) / 4;
    }
    else
    {
        uint32_t bpp = BytesPerTexel(format);
        if (bpp == 0)
            return false;
        rowBytes = static_cast<uint64_t>(width) * bpp;
        rows = height;
    }
    if (bytes != nullptr)
        *bytes = rowBytes * rows;
    if (pitch != nullptr)
        *pitch = static_cast<uint32_t>(rowBytes);
    return true;
}

uint32_t TextureCodec::FullChainLength(uint32_t width, uint32_t height)
{
    uint32_t size = width > height ? width : height;
    uint32_t levels = 1;
    // The longer side decides: 640 x 480 halves 9 times to reach 1, which makes 10 levels. A size
    // of 0 still counts as one level.
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

bool TextureCodec::DecodeToArgb(GfxFormat format, const uint8_t* source, size_t sourceBytes, uint32_t width,
                                uint32_t height, uint32_t* texels)
{
    uint64_t need;
    // The order matters: need is set only when LevelSize succeeds, so it is compared last. A
    // source longer than needed is accepted.
    if (source == nullptr || texels == nullptr || !LevelSize(format, width, height, &need, nullptr) ||
        need > sourceBytes)
        return false;
    if (IsCompressed(format))
        return DecodeDxt(format, source, width, height, texels);

    ChannelLayout layout;
    LayoutOf(format, &layout);
    size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t v = ReadLe(source + i * layout.m_uBytes, layout.m_uBytes);
        uint32_t out = 0;
        for (uint32_t c = 0; c < 4; ++c)
        {
            uint32_t bits = layout.m_uBits[c];
            // A missing alpha reads as opaque and a missing colour as 0, so an A8 byte of 0x80
            // becomes 0x80000000.
            uint32_t channel = bits ? Expand((v >> layout.m_uShift[c]) & ((1u << bits) - 1u), bits) : (c == 0 ? 255 : 0);
            out |= channel << (24 - 8 * c);
        }
        texels[i] = out;
    }
    return true;
}

bool TextureCodec::EncodeFromArgb(GfxFormat format, const uint32_t* texels, uint32_t width, uint32_t height,
                                  uint8_t* target, size_t targetBytes)
{
    ChannelLayout layout;
    // Compressed formats fail here, as they have no layout. This check and the size check come
    // before the first write, so a refused call leaves the target unchanged.
    if (texels == nullptr || target == nullptr || !LayoutOf(format, &layout))
        return false;
    size_t count = static_cast<size_t>(width) * height;
    if (count * layout.m_uBytes > targetBytes)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t v = 0;
        for (uint32_t c = 0; c < 4; ++c)
        {
            uint32_t bits = layout.m_uBits[c];
            if (bits == 0)
                continue;
            uint32_t channel8 = (texels[i] >> (24 - 8 * c)) & 0xFF;
            v |= Reduce(channel8, bits) << layout.m_uShift[c];
        }
        // Unused high bits of X formats are written as ones, like an opaque alpha.
        if (format == GFX_FMT_X8R8G8B8)
            v |= 0xFF000000u;
        else if (format == GFX_FMT_X1R5G5B5)
            v |= 0x8000u;
        else if (format == GFX_FMT_X4R4G4B4)
            v |= 0xF000u;
        WriteLe(target + i * layout.m_uBytes, layout.m_uBytes, v);
    }
    return true;
}

void TextureCodec::Downsample(const uint32_t* texels, uint32_t width, uint32_t height, uint32_t* half)
{
    // Halving rounds down, so an odd last column or row is not sampled: width 5 gives 2 and reads
    // columns 0 to 3.
    uint32_t hw = width > 1 ? width / 2 : 1, hh = height > 1 ? height / 2 : 1;
    for (uint32_t y = 0; y < hh; ++y)
    {
        for (uint32_t x = 0; x < hw; ++x)
        {
            // On a side of 1 both samples are the same texel, so the sum still has four terms and
            // the division by 4 holds.
            uint32_t x0 = width > 1 ? 2 * x : 0, x1 = width > 1 ? 2 * x + 1 : 0;
            uint32_t y0 = height > 1 ? 2 * y : 0, y1 = height > 1 ? 2 * y + 1 : 0;
            uint32_t s[4] = {texels[y0 * width + x0], texels[y0 * width + x1], texels[y1 * width + x0],
                             texels[y1 * width + x1]};
            uint32_t out = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8)
            {
                uint32_t sum = 0;
                for (uint32_t k = 0; k < 4; ++k)
                    sum += (s[k] >> shift) & 0xFF;
                // Adding 2 rounds: 255, 255, 0 and 0 give 512 / 4 = 128. Alpha is averaged like
                // the colours and does not weight them.
                out |= ((sum + 2) / 4) << shift;
            }
            half[y * hw + x] = out;
        }
    }
}
