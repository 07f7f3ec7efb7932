// The DDS reader against good and damaged images, the texel decoders against known
// blocks, and the loader's direct and converted paths.
#include <gtest/gtest.h>

#include "DdsBuilder.h"
#include "platform/gfx/DdsImage.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/TextureCodec.h"
#include "platform/gfx/TextureLoader.h"

namespace
{

// A 8 x 8 DXT1 image with its full chain: 8x8 (4 blocks), 4x4, 2x2 and 1x1 (1 block each).
std::vector<uint8_t> GoodDxt1()
{
    // Seven blocks of 8 bytes make 56, so the whole image is 184 bytes with its 128-byte header.
    // Index 0 everywhere picks the first end point, pure red.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 7; ++i)
        PutDxt1Block(blocks, 0xF800, 0x001F, 0);
    return MakeDds(GFX_FMT_DXT1, 8, 8, 4, blocks);
}

}  // namespace

TEST(DdsImageTest, GoodImageYieldsItsFormatSizeAndLevels)
{
    std::vector<uint8_t> dds = GoodDxt1();
    DdsImage image;
    ASSERT_EQ(image.Parse(dds.data(), dds.size()), S_OK);
    EXPECT_EQ(image.Format(), GFX_FMT_DXT1);
    EXPECT_EQ(image.Width(), 8u);
    EXPECT_EQ(image.LevelCount(), 4u);
    // 8 x 8 texels are four blocks of 8 bytes. The 1 x 1 level below still takes a whole block,
    // hence 8 bytes and not less.
    EXPECT_EQ(image.LevelBytes(0), 32u);
    EXPECT_EQ(image.LevelBytes(3), 8u);
    // The level pointer leads into the caller's own bytes, past the header and the 32 bytes of
    // level 0, so those bytes must outlive the use of the image.
    EXPECT_EQ(image.LevelData(1), dds.data() + 128 + 32);
    EXPECT_EQ(image.LevelWidth(3), 1u);
}

// One way to spoil the good image. The damage is a plain function pointer, which the lambdas below
// convert to because they capture nothing.
struct DamageCase
{
    const char* m_pName;
    void (*m_pDamage)(std::vector<uint8_t>&);
    // Parse and the loader must both give this same code.
    HRESULT m_Expected;
};

class DamagedDdsTest : public ::testing::TestWithParam<DamageCase>
{
};

// Each damaged image fails cleanly: no texture, no object left on the device, and (under
// the sanitizers) no read past the end of the bytes.
TEST_P(DamagedDdsTest, FailsWithoutCreatingAnything)
{
    std::vector<uint8_t> dds = GoodDxt1();
    GetParam().m_pDamage(dds);
    // A copy of exactly the damaged size, so a read past its end is a read past an allocation.
    std::vector<uint8_t> exact(dds.begin(), dds.end());
    DdsImage image;
    EXPECT_EQ(image.Parse(exact.empty() ? nullptr : exact.data(), exact.size()), GetParam().m_Expected);

    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    // The unknown format asks for the direct load and A4R4G4B4 for a converted one, so both paths
    // meet the damaged bytes.
    for (GfxFormat format : {GFX_FMT_UNKNOWN, GFX_FMT_A4R4G4B4})
    {
        // A junk value that is not null, so the check below proves that a failed load itself
        // writes null to the result.
        GfxTexture* texture = reinterpret_cast<GfxTexture*>(0x1);
        EXPECT_EQ(TextureLoader::CreateFromDds(device, exact.empty() ? nullptr : exact.data(), exact.size(), format,
                                               GFX_POOL_MANAGED, &texture),
                  GetParam().m_Expected);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(device->LiveObjectCount(GFX_POOL_MANAGED), 0u);
    // A count of 0 shows that the failed loads kept no reference to the device.
    EXPECT_EQ(device->Release(), 0u);
}

// Each case changes one thing in the 184-byte image. The sizes are picked at the edges: 127 is one
// byte short of a header, and five levels are one more than an 8 x 8 chain has. Height 0x40000000
// would need 2 x 0x10000000 blocks of 8 bytes, exactly 2^32, which a 32-bit product would wrap to
// 0. A width of 16 needs 64 + 16 + 8 + 8 = 96 bytes where 56 follow the header. Cube maps and the
// DX10 header give GFXERR_NOTAVAILABLE, while the unknown ATI2 code counts as invalid data.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedDdsTest,
    ::testing::Values(
        DamageCase{"Empty", [](std::vector<uint8_t>& d) { d.clear(); }, GFXERR_INVALIDDATA},
        DamageCase{"MagicOnly", [](std::vector<uint8_t>& d) { d.resize(4); }, GFXERR_INVALIDDATA},
        DamageCase{"HeaderCutShort", [](std::vector<uint8_t>& d) { d.resize(127); }, GFXERR_INVALIDDATA},
        DamageCase{"WrongMagic", [](std::vector<uint8_t>& d) { d[3] = 'X'; }, GFXERR_INVALIDDATA},
        DamageCase{"WrongDescriptionSize", [](std::vector<uint8_t>& d) { DdsPut32(d, 4, 100); }, GFXERR_INVALIDDATA},
        DamageCase{"WrongPixelFormatSize", [](std::vector<uint8_t>& d) { DdsPut32(d, 76, 0); }, GFXERR_INVALIDDATA},
        DamageCase{"ZeroWidth", [](std::vector<uint8_t>& d) { DdsPut32(d, 16, 0); }, GFXERR_INVALIDDATA},
        DamageCase{"HugeHeight", [](std::vector<uint8_t>& d) { DdsPut32(d, 12, 0x40000000); }, GFXERR_INVALIDDATA},
        DamageCase{"MoreLevelsThanTheChain", [](std::vector<uint8_t>& d) { DdsPut32(d, 28, 5); },
                   GFXERR_INVALIDDATA},
        DamageCase{"AbsurdLevelCount", [](std::vector<uint8_t>& d) { DdsPut32(d, 28, 0xFFFFFFFF); },
                   GFXERR_INVALIDDATA},
        DamageCase{"LastLevelOneByteShort", [](std::vector<uint8_t>& d) { d.pop_back(); }, GFXERR_INVALIDDATA},
        DamageCase{"FirstLevelCut", [](std::vector<uint8_t>& d) { d.resize(128 + 31); }, GFXERR_INVALIDDATA},
        DamageCase{"WidthClaimsMoreData", [](std::vector<uint8_t>& d) { DdsPut32(d, 16, 16); },
                   GFXERR_INVALIDDATA},
        DamageCase{"UnknownFourCC", [](std::vector<uint8_t>& d) { DdsPut32(d, 84, GfxFourCC('A', 'T', 'I', '2')); },
                   GFXERR_INVALIDDATA},
        DamageCase{"NoFormatFlags", [](std::vector<uint8_t>& d) { DdsPut32(d, 80, 0); }, GFXERR_INVALIDDATA},
        DamageCase{"CubeMap", [](std::vector<uint8_t>& d) { DdsPut32(d, 112, 0xFE00); }, GFXERR_NOTAVAILABLE},
        DamageCase{"ExtendedHeader", [](std::vector<uint8_t>& d) { DdsPut32(d, 84, GfxFourCC('D', 'X', '1', '0')); },
                   GFXERR_NOTAVAILABLE}),
    [](const auto& info) { return std::string(info.param.m_pName); });

TEST(TextureCodecTest, Dxt1DecodesFourColourAndThreeColourBlocks)
{
    std::vector<uint8_t> block;
    PutDxt1Block(block, 0xF800, 0x001F, 0xE4);  // texels 0..3 use indices 0, 1, 2, 3
    uint32_t texels[16];
    ASSERT_TRUE(TextureCodec::DecodeToArgb(GFX_FMT_DXT1, block.data(), block.size(), 4, 4, texels));
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    EXPECT_EQ(texels[1], 0xFF0000FFu);
    // c0 > c1 gives four colours. Index 2 is two thirds red and one third blue, 170 and 85 or 0xAA
    // and 0x55; index 3 is the reverse.
    EXPECT_EQ(texels[2], 0xFFAA0055u);
    EXPECT_EQ(texels[3], 0xFF5500AAu);
    // 0xE4 fills only the lowest byte of the indices, so texel 4 is back at index 0.
    EXPECT_EQ(texels[4], 0xFFFF0000u);

    block.clear();
    PutDxt1Block(block, 0x001F, 0xF800, 0xE4);  // c0 <= c1: three colours and transparent black
    ASSERT_TRUE(TextureCodec::DecodeToArgb(GFX_FMT_DXT1, block.data(), block.size(), 4, 4, texels));
    // Index 2 is now the mean of both end points: 127.5 rounds up to 0x80 in red and blue.
    EXPECT_EQ(texels[2], 0xFF800080u);
    EXPECT_EQ(texels[3], 0x00000000u);
}

TEST(TextureCodecTest, Dxt5DecodesEightAndSixValueAlpha)
{
    // Texel i gets index i at bit 3 * i, so the first eight texels walk through the whole alpha
    // table.
    uint64_t indices = 0;
    for (uint64_t i = 0; i < 8; ++i)
        indices |= i << (3 * i);
    std::vector<uint8_t> block;
    PutDxt5Block(block, 255, 0, indices, 0xFFFF, 0xFFFF, 0);
    uint32_t texels[16];
    ASSERT_TRUE(TextureCodec::DecodeToArgb(GFX_FMT_DXT5, block.data(), block.size(), 4, 4, texels));
    // With a0 > a1, indices 2 to 7 step from a0 to a1 in sevenths, rounded to nearest: 6 * 255 / 7
    // = 218.6 gives 219, and 255 / 7 = 36.4 gives 36.
    const uint32_t eight[8] = {255, 0, 219, 182, 146, 109, 73, 36};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(texels[i] >> 24, eight[i]) << i;
    EXPECT_EQ(texels[0] & 0xFFFFFFu, 0xFFFFFFu);

    block.clear();
    PutDxt5Block(block, 0, 255, indices, 0xFFFF, 0xFFFF, 0);  // a0 <= a1: six values, then 0 and 255
    ASSERT_TRUE(TextureCodec::DecodeToArgb(GFX_FMT_DXT5, block.data(), block.size(), 4, 4, texels));
    // The steps are fifths here: index 2 is 255 / 5 = 51, index 5 is 204.
    const uint32_t six[8] = {0, 255, 51, 102, 153, 204, 0, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(texels[i] >> 24, six[i]) << i;
}

TEST(TextureCodecTest, DecodeRefusesTooFewBytes)
{
    // One byte short for both formats: a DXT5 block takes 16 bytes, and so do 2 x 2 texels of 4
    // bytes.
    std::vector<uint8_t> bytes(15);
    uint32_t texels[16];
    EXPECT_FALSE(TextureCodec::DecodeToArgb(GFX_FMT_DXT5, bytes.data(), bytes.size(), 4, 4, texels));
    EXPECT_FALSE(TextureCodec::DecodeToArgb(GFX_FMT_A8R8G8B8, bytes.data(), bytes.size(), 2, 2, texels));
    // Four R5G6B5 texels need 8 bytes, so the output is one short as well.
    uint8_t out[7];
    EXPECT_FALSE(TextureCodec::EncodeFromArgb(GFX_FMT_R5G6B5, texels, 2, 2, out, sizeof(out)));
}

// An ARGB texel and what is left of it after a trip through the format.
struct RoundTripCase
{
    GfxFormat m_Format;
    uint32_t m_uTexel;
    uint32_t m_uExpected;
};

class FormatRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(FormatRoundTripTest, EncodeThenDecodeKeepsWhatTheFormatHolds)
{
    const RoundTripCase& c = GetParam();
    // Room for the widest format. The narrower ones get the same four bytes, so a buffer larger
    // than needed must be accepted.
    uint8_t bytes[4] = {};
    ASSERT_TRUE(TextureCodec::EncodeFromArgb(c.m_Format, &c.m_uTexel, 1, 1, bytes, sizeof(bytes)));
    uint32_t back = 0;
    ASSERT_TRUE(TextureCodec::DecodeToArgb(c.m_Format, bytes, sizeof(bytes), 1, 1, &back));
    EXPECT_EQ(back, c.m_uExpected);
}

// Formats without alpha read back as opaque. A4R4G4B4 shows the rounding: 0xF0 is 240 * 15 / 255 =
// 14.1, stored as 14 and widened to 0xEE, where dropping the low bits would give 15 and 0xFF.
// Alpha 0x80 is 7.5 and a little, stored as 8 and read as 0x88. A8R3G3B2 keeps all eight alpha
// bits, so 0x7F survives.
INSTANTIATE_TEST_SUITE_P(Formats, FormatRoundTripTest,
                         ::testing::Values(RoundTripCase{GFX_FMT_A8R8G8B8, 0x80402010u, 0x80402010u},
                                           RoundTripCase{GFX_FMT_X8R8G8B8, 0x80402010u, 0xFF402010u},
                                           RoundTripCase{GFX_FMT_R8G8B8, 0x80402010u, 0xFF402010u},
                                           RoundTripCase{GFX_FMT_A4R4G4B4, 0x80F01000u, 0x88EE1100u},
                                           RoundTripCase{GFX_FMT_R5G6B5, 0xFFFF0000u, 0xFFFF0000u},
                                           RoundTripCase{GFX_FMT_A1R5G5B5, 0x00FFFFFFu, 0x00FFFFFFu},
                                           RoundTripCase{GFX_FMT_A8R3G3B2, 0x7FFFFFFFu, 0x7FFFFFFFu}));

TEST(TextureLoaderTest, DirectLoadKeepsFormatLevelsAndBytes)
{
    std::vector<uint8_t> dds = GoodDxt1();
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    GfxTexture* texture = nullptr;
    // The unknown format means that the image's own format is kept.
    ASSERT_EQ(TextureLoader::CreateFromDds(device, dds.data(), dds.size(), GFX_FMT_UNKNOWN, GFX_POOL_MANAGED, &texture),
              S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.m_Format, GFX_FMT_DXT1);
    EXPECT_EQ(desc.m_Pool, GFX_POOL_MANAGED);
    uint32_t size = 0;
    const uint8_t* bytes = device->TextureLevelBytes(texture, 0, &size);
    ASSERT_EQ(size, 32u);
    EXPECT_EQ(std::memcmp(bytes, dds.data() + 128, 32), 0);
    texture->Release();
    EXPECT_EQ(device->Release(), 0u);
}

TEST(TextureLoaderTest, ConvertedLoadBuildsTheFullChainInTheWantedFormat)
{
    // A single-level 4 x 4 DXT5 image, opaque white with alpha 255 on the left half, 0 on the right.
    uint64_t alphaIndices = 0;
    // Index 0 stands for alpha 255 and index 1 for 0, so i % 4, the column, decides: columns 0 and
    // 1 are opaque. Sixteen indices of 3 bits fill the block's 48 bits.
    for (uint64_t i = 0; i < 16; ++i)
        alphaIndices |= ((i % 4) < 2 ? 0ull : 1ull) << (3 * i);
    std::vector<uint8_t> block;
    PutDxt5Block(block, 255, 0, alphaIndices, 0xFFFF, 0xFFFF, 0);
    std::vector<uint8_t> dds = MakeDds(GFX_FMT_DXT5, 4, 4, 1, block);
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    GfxTexture* texture = nullptr;
    ASSERT_EQ(TextureLoader::CreateFromDds(device, dds.data(), dds.size(), GFX_FMT_A4R4G4B4, GFX_POOL_MANAGED,
                                           &texture),
              S_OK);
    // The image holds one level, but a converted load adds the 2 x 2 and 1 x 1 levels itself.
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(2, &desc);
    EXPECT_EQ(desc.m_Format, GFX_FMT_A4R4G4B4);
    EXPECT_EQ(desc.m_uWidth, 1u);
    uint32_t size = 0;
    const uint8_t* top = device->TextureLevelBytes(texture, 0, &size);
    ASSERT_EQ(size, 32u);
    // Texels are two bytes, low byte first, with alpha in the top four bits. Bytes 0 and 1 are the
    // leftmost texel of the top row, bytes 6 and 7 the rightmost.
    EXPECT_EQ(top[0] | (top[1] << 8), 0xFFFF);  // opaque white
    EXPECT_EQ(top[6] | (top[7] << 8), 0x0FFF);  // transparent white
    const uint8_t* last = device->TextureLevelBytes(texture, 2, &size);
    ASSERT_EQ(size, 2u);
    // The mean alpha is 127.5. Taken as 128 it is stored as 8 (7.53 rounded), but cut to 127 it
    // would be 7 (7.47), so this also catches a filter that rounds down.
    EXPECT_EQ(last[1] >> 4, 8);  // half the texels opaque: alpha about a half
    texture->Release();
    EXPECT_EQ(device->Release(), 0u);
}

TEST(TextureLoaderTest, CompressedTargetFormatIsNotOffered)
{
    std::vector<uint8_t> dds = GoodDxt1();
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    GfxTexture* texture = nullptr;
    // The source is already compressed, yet DXT1 to DXT5 is refused: conversion can read block
    // formats but not write them.
    EXPECT_EQ(TextureLoader::CreateFromDds(device, dds.data(), dds.size(), GFX_FMT_DXT5, GFX_POOL_MANAGED, &texture),
              GFXERR_NOTAVAILABLE);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device->Release(), 0u);
}

TEST(DdsImageTest, UncompressedImageIsRecognisedByItsMasks)
{
    // 16 bytes for the 2 x 2 level and 4 for the 1 x 1 level.
    std::vector<uint8_t> texels(16 + 4, 0x7F);
    std::vector<uint8_t> dds = MakeDds(GFX_FMT_A8R8G8B8, 2, 2, 2, texels);
    DdsImage image;
    ASSERT_EQ(image.Parse(dds.data(), dds.size()), S_OK);
    EXPECT_EQ(image.Format(), GFX_FMT_A8R8G8B8);
    EXPECT_EQ(image.LevelBytes(0), 16u);
    EXPECT_EQ(image.LevelBytes(1), 4u);
    // The alpha flag at offset 80 stays set, so it is the zero mask that decides. Parsing again
    // with the same object must also replace the earlier result.
    DdsPut32(dds, 104, 0);  // no alpha mask: the same layout without alpha
    ASSERT_EQ(image.Parse(dds.data(), dds.size()), S_OK);
    EXPECT_EQ(image.Format(), GFX_FMT_X8R8G8B8);
}

class ConversionTest : public ::testing::TestWithParam<GfxFormat>
{
};

// Every fallback format of the two texture classes takes a red DXT1 image and gives red back.
TEST_P(ConversionTest, ConvertedImageKeepsItsColourInTheFallbackFormat)
{
    // Equal end points select the three-colour kind of block, but index 0 is still opaque red
    // there.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 7; ++i)
        PutDxt1Block(blocks, 0xF800, 0xF800, 0);
    std::vector<uint8_t> dds = MakeDds(GFX_FMT_DXT1, 8, 8, 4, blocks);
    RecordingDevice* device = RecordingDevice::Create(RecordingDevice::DefaultParameters());
    GfxTexture* texture = nullptr;
    ASSERT_EQ(TextureLoader::CreateFromDds(device, dds.data(), dds.size(), GetParam(), GFX_POOL_MANAGED, &texture),
              S_OK);
    GfxSurfaceDesc desc;
    // Level 3 is the 1 x 1 end of the chain, so the format is checked on the smallest level and
    // the colour on the largest.
    texture->GetLevelDesc(3, &desc);
    EXPECT_EQ(desc.m_Format, GetParam());
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    uint32_t size = 0;
    const uint8_t* bytes = device->TextureLevelBytes(texture, 0, &size);
    std::vector<uint32_t> back(64);
    ASSERT_TRUE(TextureCodec::DecodeToArgb(GetParam(), bytes, size, 8, 8, back.data()));
    // Full red is the top value at 3, 4, 5 or 8 bits and widens back to 255, so the match can be
    // exact in each format. Texel 63 is the last one, which a wrong row length would miss.
    EXPECT_EQ(back[63] & 0xFFFFFFu, 0xFF0000u);
    // Alpha must be 255 whether the format stores it or has none.
    EXPECT_EQ(back[0] >> 24, 0xFFu);
    texture->Release();
    EXPECT_EQ(device->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, ConversionTest,
                         ::testing::Values(GFX_FMT_A4R4G4B4, GFX_FMT_A8R8G8B8, GFX_FMT_A8R3G3B2, GFX_FMT_A1R5G5B5,
                                           GFX_FMT_R8G8B8, GFX_FMT_R5G6B5, GFX_FMT_X8R8G8B8));
