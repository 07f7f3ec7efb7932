// The committed texture images: sizes, formats, header values, mip chains, and the
// pictures the renderer relies on (the shadow disc, the highlight spot, the font cells).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/DdsImage.h"
#include "platform/gfx/TextureCodec.h"

namespace
{

// Checks the committed DDS files by parsing them with DdsImage and decoding them with
// TextureCodec. A table of expected values drives the parameterised tests of headers and mip
// chains, and its tiling rows drive the seam test. LoadedTexture reads, parses and decodes level 0
// for the tests that look at single texels. A file that cannot be read or parsed leaves its texels
// empty, so those tests assert that they are not empty before calling At.
struct TextureCase
{
    const char* m_szName;
    size_t m_uBytes;
    GfxFormat m_Format;
    uint32_t m_uSide;
    uint32_t m_uLevels;
    uint32_t m_uCaps;
    bool m_bTiles;
};

// The byte counts follow from format, side and levels, plus a 128-byte header. The shadow has 128²
// + 64² + ... + 1 = 21845 texels of 4 bytes, 87380, and so 87508 in all. DXT stores whole 4x4
// blocks, so the levels of side 4, 2 and 1 take one block each: the specular chain is 1367 blocks
// of 8 bytes, 10936, and so 11064.
const TextureCase TEXTURES[] = {
    {"SHADOW_TEXTURE", 87508, GFX_FMT_A8R8G8B8, 128, 8, 0x401008 | 0x2, false},
    {"TEXT_TEXTURE", 87536, GFX_FMT_DXT5, 256, 9, 0x401008, false},
    {"SPECULAR_TEXTURE", 11064, GFX_FMT_DXT1, 128, 8, 0x401008, false},
    {"SPHERE_TEXTURE", 43832, GFX_FMT_DXT1, 256, 9, 0x401008, true},
    {"SPHERE_TEXTURE2", 43832, GFX_FMT_DXT1, 256, 9, 0x401008, true},
    {"GROUND_TEXTURE", 174904, GFX_FMT_DXT1, 512, 10, 0x401008, true},
    {"BACK_TEXTURE", 174904, GFX_FMT_DXT1, 512, 10, 0x401008, true},
    {"BACK2_TEXTURE", 174904, GFX_FMT_DXT1, 512, 10, 0x401008, true},
};

// gtest finds this overload by argument-dependent lookup and names the texture in its messages;
// without it the parameter would print as raw bytes.
void PrintTo(const TextureCase& c, std::ostream* os)
{
    *os << c.m_szName;
}

// ValuesIn makes a test of each entry it is given, so the images that need not tile are left out
// here rather than skipped inside the test.
std::vector<TextureCase> TilingTextures()
{
    std::vector<TextureCase> tiling;
    for (const TextureCase& c : TEXTURES)
    {
        if (c.m_bTiles)
            tiling.push_back(c);
    }
    return tiling;
}

// Gives an empty vector if the file cannot be opened; callers notice by the size or by the failed
// parse.
std::vector<uint8_t> ReadTexture(const std::string& name)
{
    std::string path = std::string(DRAVIK_TEXTURE_DIR) + "/" + name + ".dds";
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    // The last read is usually shorter than the buffer, so only the n bytes delivered are
    // appended.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// Puts the bytes together in little-endian order whatever the host's own order or alignment. The
// caller must make sure that at + 3 is inside the vector. The top byte is widened to unsigned
// first, since 0x80 or more shifted by 24 does not fit an int.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

std::vector<uint32_t> DecodeLevel(const DdsImage& image, uint32_t level)
{
    std::vector<uint32_t> texels(static_cast<size_t>(image.LevelWidth(level)) * image.LevelHeight(level));
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_TRUE(TextureCodec::DecodeToArgb(image.Format(), image.LevelData(level), image.LevelBytes(level),
                                           image.LevelWidth(level), image.LevelHeight(level), texels.data()));
    return texels;
}

// A loaded image and its level 0 as texels.
struct LoadedTexture
{
    // Must live as long as the image and stay unchanged: LevelData points into these bytes, and
    // the mip chain test decodes further levels from them after construction.
    std::vector<uint8_t> m_Bytes;
    DdsImage m_Image;
    std::vector<uint32_t> m_Texels;

    explicit LoadedTexture(const char* name) : m_Bytes(ReadTexture(name))
    {
        if (m_Image.Parse(m_Bytes.data(), m_Bytes.size()) == S_OK)
            m_Texels = DecodeLevel(m_Image, 0);
    }
    // Rows are stored one after another and the index is not checked, so x and y must lie inside
    // level 0.
    uint32_t At(uint32_t x, uint32_t y) const { return m_Texels[static_cast<size_t>(y) * m_Image.Width() + x]; }
};

uint32_t Alpha(uint32_t argb)
{
    return argb >> 24;
}

int ChannelOf(uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Averages the absolute differences of all four channels, alpha included: opaque black against
// opaque white gives (255 + 255 + 255 + 0) / 4 = 191.25.
double MeanChannelDifference(uint32_t a, uint32_t b)
{
    double sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
        sum += std::abs(ChannelOf(a, shift) - ChannelOf(b, shift));
    return sum / 4.0;
}

}  // namespace

class CommittedTextureTest : public testing::TestWithParam<TextureCase>
{
};

TEST_P(CommittedTextureTest, HeaderSizeFormatAndLevels)
{
    const TextureCase& c = GetParam();
    std::vector<uint8_t> bytes = ReadTexture(c.m_szName);
    // Fatal, because the header reads below use fixed offsets without a range check.
    ASSERT_EQ(bytes.size(), c.m_uBytes);
    DdsImage image;
    ASSERT_EQ(image.Parse(bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(image.Format(), c.m_Format);
    EXPECT_EQ(image.Width(), c.m_uSide);
    EXPECT_EQ(image.Height(), c.m_uSide);
    EXPECT_EQ(image.LevelCount(), c.m_uLevels);
    // The chain must run down to a single texel: a side of 256 halves eight times to reach 1,
    // which makes 9 levels.
    EXPECT_EQ(image.LevelWidth(c.m_uLevels - 1), 1u);
    EXPECT_EQ(Read32(bytes, 8), 0x21007u);    // flags
    EXPECT_EQ(Read32(bytes, 20), 0u);         // pitch or linear size
    EXPECT_EQ(Read32(bytes, 108), c.m_uCaps); // caps
    EXPECT_EQ(Read32(bytes, 112), 0u);        // no cube map or volume
    // The last level ends the file: nothing trails the chain.
    EXPECT_EQ(image.LevelData(c.m_uLevels - 1) + image.LevelBytes(c.m_uLevels - 1), bytes.data() + bytes.size());
}

// Each level is the one above halved: a chain of one picture, not stale or shifted data.
TEST_P(CommittedTextureTest, EveryLevelIsTheLevelAboveHalved)
{
    const TextureCase& c = GetParam();
    LoadedTexture t(c.m_szName);
    ASSERT_FALSE(t.m_Texels.empty());
    std::vector<uint32_t> above = t.m_Texels;
    for (uint32_t level = 1; level < t.m_Image.LevelCount(); ++level)
    {
        uint32_t w = t.m_Image.LevelWidth(level - 1), h = t.m_Image.LevelHeight(level - 1);
        std::vector<uint32_t> expected(static_cast<size_t>(t.m_Image.LevelWidth(level)) * t.m_Image.LevelHeight(level));
        TextureCodec::Downsample(above.data(), w, h, expected.data());
        std::vector<uint32_t> actual = DecodeLevel(t.m_Image, level);
        double sum = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            sum += MeanChannelDifference(actual[i], expected[i]);
        // A mean over the level, so compression loss in single texels is allowed while a stale or
        // shifted level stands out.
        EXPECT_LT(sum / static_cast<double>(actual.size()), 10.0) << c.m_szName << " level " << level;
        // The next level is held against the stored level, not against the computed one, so
        // differences do not add up down the chain.
        above = actual;
    }
}

INSTANTIATE_TEST_SUITE_P(Textures, CommittedTextureTest, testing::ValuesIn(TEXTURES),
                         [](const testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.m_szName); });

class TilingTextureTest : public testing::TestWithParam<TextureCase>
{
};

// A tiling image's opposite edges meet as smoothly as neighbouring columns and rows.
TEST_P(TilingTextureTest, WrapsWithoutASeam)
{
    const TextureCase& c = GetParam();
    LoadedTexture t(c.m_szName);
    ASSERT_FALSE(t.m_Texels.empty());
    uint32_t n = c.m_uSide;
    double seamX = 0, seamY = 0, inner = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        seamX += MeanChannelDifference(t.At(n - 1, i), t.At(0, i));
        seamY += MeanChannelDifference(t.At(i, n - 1), t.At(i, 0));
        // The two middle columns give the yardstick for an ordinary step between neighbours, and
        // it serves both seams.
        inner += MeanChannelDifference(t.At(n / 2 - 1, i), t.At(n / 2, i));
    }
    // The added n allows one unit per texel pair, so a nearly flat picture does not fail on small
    // noise. With n = 256 and an inner sum of 512, the limit is 768 + 256 = 1024, an average of 4
    // per pair.
    EXPECT_LT(seamX, 1.5 * inner + n) << c.m_szName;
    EXPECT_LT(seamY, 1.5 * inner + n) << c.m_szName;
}

INSTANTIATE_TEST_SUITE_P(Textures, TilingTextureTest, testing::ValuesIn(TilingTextures()),
                         [](const testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.m_szName); });

TEST(CommittedTexturesTest, ShadowIsABlackDiscOfAlpha155To182)
{
    LoadedTexture t("SHADOW_TEXTURE");
    ASSERT_FALSE(t.m_Texels.empty());
    for (uint32_t y = 0; y < 128; ++y)
    {
        for (uint32_t x = 0; x < 128; ++x)
        {
            uint32_t texel = t.At(x, y);
            // Fatal, so a wrong picture stops at its first bad texel instead of reporting up to
            // 16384 of them.
            ASSERT_EQ(texel & 0xFFFFFF, 0u) << x << ", " << y;
            // Distances are taken from texel centres, and the disc's centre is the corner shared
            // by texels 63 and 64. Texel (64, 64) is 0.5 off on both axes, so r is about 0.71.
            float dx = x + 0.5f - 64.0f, dy = y + 0.5f - 64.0f;
            float r = std::sqrt(dx * dx + dy * dy);
            // Between radius 62 and 64.5 only the colour is checked, which leaves the alpha of the
            // rim free.
            if (r < 62.0f)
            {
                EXPECT_GE(Alpha(texel), 155u) << x << ", " << y;
                EXPECT_LE(Alpha(texel), 182u) << x << ", " << y;
            }
            else if (r > 64.5f)
            {
                EXPECT_EQ(Alpha(texel), 0u) << x << ", " << y;
            }
        }
    }
    EXPECT_GE(Alpha(t.At(64, 64)), 178u);  // darkest at the centre
}

TEST(CommittedTexturesTest, SpecularSpotPeaksNear65_84AndIsAbout24Across)
{
    LoadedTexture t("SPECULAR_TEXTURE");
    ASSERT_FALSE(t.m_Texels.empty());
    uint32_t bestX = 0, bestY = 0;
    // Starts below any channel value, so even a black picture sets a position.
    int best = -1;
    for (uint32_t y = 0; y < 128; ++y)
    {
        for (uint32_t x = 0; x < 128; ++x)
        {
            // Green stands in for brightness; in 5:6:5 colour it has 6 bits where red and blue
            // have 5.
            int v = ChannelOf(t.At(x, y), 8);
            // Strictly greater keeps the first of several equal peaks in scan order, which is one
            // reason the position has a tolerance of one texel.
            if (v > best)
            {
                best = v;
                bestX = x;
                bestY = y;
            }
        }
    }
    EXPECT_GE(best, 240);
    EXPECT_NEAR(bestX, 65.0, 1.0);
    EXPECT_NEAR(bestY, 84.0, 1.0);
    // Width at half brightness along the row through the centre.
    int across = 0;
    // Counts the texels of row 84 that reach half the peak: for a peak of 240 the threshold is
    // 120, and 21 to 27 texels must reach it.
    for (uint32_t x = 0; x < 128; ++x)
        across += ChannelOf(t.At(x, 84), 8) >= best / 2 ? 1 : 0;
    EXPECT_NEAR(across, 24, 3);
    EXPECT_LE(ChannelOf(t.At(5, 5), 16), 4);  // black away from the spot
    EXPECT_LE(ChannelOf(t.At(120, 20), 16), 4);
}

// The display draws character code k from cell k - 32 and samples from one texel left of
// the cell: the space must be empty, every glyph inked, and the sampled column left of
// each cell (column 11 of the cell before it, or under clamped addressing column 0 of a
// row's first cell) empty, or it would show beside the glyph.
TEST(CommittedTexturesTest, FontCellsHoldTheirGlyphsOnly)
{
    LoadedTexture t("TEXT_TEXTURE");
    ASSERT_FALSE(t.m_Texels.empty());
    for (uint32_t g = 0; g <= 126 - 32; ++g)
    {
        // Cells are 12 by 17 texels, 21 to a row. 'A' is code 65, so g = 33, column 12 of row 1: x
        // from 144 to 155 and y from 17 to 33.
        uint32_t col = g % 21, row = g / 21;
        uint32_t maxAlpha = 0;
        for (uint32_t y = 17 * row; y < 17 * (row + 1); ++y)
        {
            for (uint32_t x = 12 * col; x < 12 * col + 12; ++x)
            {
                uint32_t texel = t.At(x, y);
                maxAlpha = Alpha(texel) > maxAlpha ? Alpha(texel) : maxAlpha;
                // Only inked texels must be white; the colour of a fully transparent one is not
                // checked.
                if (Alpha(texel) > 0)
                {
                    EXPECT_EQ(texel & 0xFFFFFF, 0xFFFFFFu) << "glyph " << g << " at " << x << ", " << y;
                }
            }
            EXPECT_EQ(Alpha(t.At(12 * col + 11, y)), 0u) << "column 11 of glyph " << g;
            // Adding 255 modulo 256 steps one texel left with wrapping. Column 1 reads x = 267 %
            // 256 = 11, and column 0 reads x = 255, beyond the 252 texels that the cells fill.
            EXPECT_EQ(Alpha(t.At((12 * col + 255) % 256, y)), 0u) << "texel left of glyph " << g;
            // Clamped addressing reads u = -1/256 as column 0 of a row's first cell.
            if (col == 0)
            {
                EXPECT_EQ(Alpha(t.At(0, y)), 0u) << "column 0 of glyph " << g;
            }
        }
        if (g == 0)
        {
            EXPECT_EQ(maxAlpha, 0u) << "the space";
        }
        else
        {
            EXPECT_GE(maxAlpha, 128u) << "glyph " << g << " ('" << static_cast<char>(g + 32) << "')";
        }
    }
}
