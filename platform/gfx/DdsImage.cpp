// Reads the DDS header: magic, surface description, pixel format and mip count, and
// checks that every level it promises lies inside the given bytes.
#include "platform/gfx/DdsImage.h"

#include "platform/gfx/TextureCodec.h"

namespace
{

// The DDSD bit is tested in the description's flags word, the DDPF bits in the pixel format's
// flags word and the DDSCAPS2 bits in the second caps word.
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// Puts the value together byte by byte, lowest byte first, so it needs no alignment and does not
// depend on the byte order of the machine: 7C 00 00 00 gives 124. The caller must know that four
// bytes are there.
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct MaskFormat
{
    uint32_t m_uBits, m_uR, m_uG, m_uB, m_uA;
    GfxFormat m_Format;
};

// A row matches only when the bit count and all four masks are equal, so each alpha format has its
// own row beside the one without alpha.
constexpr MaskFormat MASK_FORMATS[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, GFX_FMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, GFX_FMT_X8R8G8B8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, GFX_FMT_R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, GFX_FMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, GFX_FMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, GFX_FMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, GFX_FMT_A4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, GFX_FMT_X4R4G4B4},
    {16, 0xE0, 0x1C, 0x3, 0xFF00, GFX_FMT_A8R3G3B2},
    {8, 0xE0, 0x1C, 0x3, 0, GFX_FMT_R3G3B2},
    {8, 0, 0, 0, 0xFF, GFX_FMT_A8},
};

GfxFormat FormatFromPixelFormat(const uint8_t* pf)
{
    uint32_t flags = Read32(pf + 4);
    if (flags & DDPF_FOURCC)
    {
        uint32_t fourCC = Read32(pf + 8);
        // The DXT values of GfxFormat are the four-character codes themselves, which is why the
        // code can be cast once it is known to be one of them.
        if (fourCC == GFX_FMT_DXT1 || fourCC == GFX_FMT_DXT3 || fourCC == GFX_FMT_DXT5)
            return static_cast<GfxFormat>(fourCC);
        return GFX_FMT_UNKNOWN;
    }
    if (!(flags & (DDPF_RGB | DDPF_ALPHA)))
        return GFX_FMT_UNKNOWN;
    uint32_t bits = Read32(pf + 12);
    uint32_t r = Read32(pf + 16), g = Read32(pf + 20), b = Read32(pf + 24);
    // The alpha mask counts only when a flag announces it. A stray value without the flag is taken
    // as 0, so a 32-bit image still matches X8R8G8B8.
    uint32_t a = (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? Read32(pf + 28) : 0;
    for (const MaskFormat& mf : MASK_FORMATS)
    {
        if (mf.m_uBits == bits && mf.m_uR == r && mf.m_uG == g && mf.m_uB == b && mf.m_uA == a)
            return mf.m_Format;
    }
    return GFX_FMT_UNKNOWN;
}

}  // namespace

// Starts from an empty image, so after a failure the level count is 0 and LevelData returns null.
HRESULT DdsImage::Parse(const void* data, size_t size)
{
    *this = DdsImage();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < HEADER_BYTES)
        return GFXERR_INVALIDDATA;
    if (bytes[0] != 'D' || bytes[1] != 'D' || bytes[2] != 'S' || bytes[3] != ' ')
        return GFXERR_INVALIDDATA;

    const uint8_t* desc = bytes + 4;
    if (Read32(desc) != 124 || Read32(desc + 72) != 32)  // description and pixel-format sizes
        return GFXERR_INVALIDDATA;
    uint32_t flags = Read32(desc + 4);
    uint32_t height = Read32(desc + 8);
    uint32_t width = Read32(desc + 12);
    uint32_t mipCount = Read32(desc + 24);
    uint32_t caps2 = Read32(desc + 108);
    const uint8_t* pixelFormat = desc + 72;

    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        return GFXERR_INVALIDDATA;
    if (caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME))
        return GFXERR_NOTAVAILABLE;
    // Tested before the format lookup, which would turn the unknown code into GFXERR_INVALIDDATA
    // instead of GFXERR_NOTAVAILABLE.
    if ((Read32(pixelFormat + 4) & DDPF_FOURCC) && Read32(pixelFormat + 8) == GfxFourCC('D', 'X', '1', '0'))
        return GFXERR_NOTAVAILABLE;

    GfxFormat format = FormatFromPixelFormat(pixelFormat);
    if (format == GFX_FMT_UNKNOWN)
        return GFXERR_INVALIDDATA;

    // A count without its flag, or a count of 0, means the top level alone.
    uint32_t levels = (flags & DDSD_MIPMAPCOUNT) && mipCount > 0 ? mipCount : 1;
    if (levels > TextureCodec::FullChainLength(width, height))
        return GFXERR_INVALIDDATA;

    size_t offset = HEADER_BYTES;
    for (uint32_t level = 0; level < levels; ++level)
    {
        uint32_t w = width >> level, h = height >> level;
        uint64_t levelBytes;
        TextureCodec::LevelSize(format, w ? w : 1, h ? h : 1, &levelBytes, nullptr);
        // Compares with what is left instead of adding to offset, so a huge level cannot wrap the
        // sum. The offset starts at 128, within size, and grows only by levels that fitted.
        if (levelBytes > size - offset)
            return GFXERR_INVALIDDATA;
        m_uOffset[level] = offset;
        m_uBytes[level] = static_cast<size_t>(levelBytes);
        offset += static_cast<size_t>(levelBytes);
    }

    // Filled in only once each level has been found inside the data.
    m_pData = bytes;
    m_Format = format;
    m_uWidth = width;
    m_uHeight = height;
    m_uLevels = levels;
    return S_OK;
}

uint32_t DdsImage::LevelWidth(uint32_t level) const
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the test. A side stops at 1: width
    // 4 gives 4, 2, 1, 1.
    uint32_t w = level < 32 ? m_uWidth >> level : 0;
    return w ? w : 1;
}

uint32_t DdsImage::LevelHeight(uint32_t level) const
{
    uint32_t h = level < 32 ? m_uHeight >> level : 0;
    return h ? h : 1;
}

const uint8_t* DdsImage::LevelData(uint32_t level) const
{
    return level < m_uLevels ? m_pData + m_uOffset[level] : nullptr;
}

size_t DdsImage::LevelBytes(uint32_t level) const
{
    return level < m_uLevels ? m_uBytes[level] : 0;
}
