// The DDS header and the levels, each level halved from the one before.
#include "DdsWriter.h"

#include "DxtEncoder.h"
#include "platform/gfx/TextureCodec.h"

namespace
{

// Builds a DDS file in memory: a 128-byte header block filled in by offset, then the mip levels
// appended from largest to smallest. Each level is encoded from A8R8G8B8 texels and the next one
// is halved from those same texels, not from the encoded bytes, so block compression errors do not
// pile up down the chain. An unsupported format or a texel count that does not match the size
// gives an empty vector.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> DdsWriter::Write(GfxFormat format, uint32_t width, uint32_t height,
                                      const std::vector<uint32_t>& texels)
{
    if (format != GFX_FMT_A8R8G8B8 && format != GFX_FMT_DXT1 && format != GFX_FMT_DXT5)
        return {};
    if (width == 0 || height == 0 || texels.size() != static_cast<size_t>(width) * height)
        return {};

    uint32_t levels = TextureCodec::FullChainLength(width, height);
    std::vector<uint8_t> out(128, 0);
    out[0] = 'D';
    out[1] = 'D';
    out[2] = 'S';
    out[3] = ' ';
    // The descriptor follows the four magic bytes, so the pixel format lands at file offset 76 and
    // the caps at 108.
    const size_t desc = 4, pixelFormat = desc + 72;
    Put32(out, desc, 124);
    Put32(out, desc + 4, HEADER_FLAGS);
    Put32(out, desc + 8, height);
    Put32(out, desc + 12, width);
    Put32(out, desc + 24, levels);
    Put32(out, pixelFormat, 32);
    if (format == GFX_FMT_A8R8G8B8)
    {
        Put32(out, pixelFormat + 4, 0x41);  // RGB with alpha
        Put32(out, pixelFormat + 12, 32);
        Put32(out, pixelFormat + 16, 0x00FF0000);
        Put32(out, pixelFormat + 20, 0x0000FF00);
        Put32(out, pixelFormat + 24, 0x000000FF);
        Put32(out, pixelFormat + 28, 0xFF000000);
        Put32(out, desc + 104, CAPS | CAPS_ALPHA);
    }
    else
    {
        Put32(out, pixelFormat + 4, 0x4);  // four-character code
        // The enum value itself goes into the file, so it has to equal the format's four-character
        // code.
        Put32(out, pixelFormat + 8, static_cast<uint32_t>(format));
        Put32(out, desc + 104, CAPS);
    }

    std::vector<uint32_t> level = texels, half;
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i)
    {
        if (format == GFX_FMT_A8R8G8B8)
        {
            // The old size is kept as an offset, because the resize may move the buffer and a
            // pointer taken earlier would dangle.
            size_t at = out.size();
            out.resize(at + static_cast<size_t>(w) * h * 4);
            TextureCodec::EncodeFromArgb(format, level.data(), w, h, out.data() + at, out.size() - at);
        }
        else
        {
            std::vector<uint8_t> blocks = format == GFX_FMT_DXT1 ? DxtEncoder::EncodeDxt1(level.data(), w, h)
                                                                 : DxtEncoder::EncodeDxt5(level.data(), w, h);
            out.insert(out.end(), blocks.begin(), blocks.end());
        }
        if (i + 1 == levels)
            break;
        // A side that reaches 1 stays there while the other goes on halving: 4 x 1 gives 2 x 1,
        // then 1 x 1.
        uint32_t hw = w > 1 ? w / 2 : 1, hh = h > 1 ? h / 2 : 1;
        half.assign(static_cast<size_t>(hw) * hh, 0);
        TextureCodec::Downsample(level.data(), w, h, half.data());
        level.swap(half);
        w = hw;
        h = hh;
    }
    return out;
}
