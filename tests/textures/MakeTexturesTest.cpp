// The texture tool: its DXT encoder against the game's decoder, and two runs of the tool
// writing the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "DxtEncoder.h"
#include "GlyphAtlas.h"
#include "TextureImages.h"
#include "platform/gfx/TextureCodec.h"

namespace
{

// Measures what DxtEncoder loses by decoding its blocks with TextureCodec and comparing channel by
// channel, then runs the built tool as a separate process. RoundTrip serves the picture test and
// the exact-colour test, while the transparency test encodes one block directly. The tool tests
// write to directories named after the process id, so that two test processes running at once do
// not share output.
struct RoundTripError
{
    double m_fRms;  // over all channels
    int m_iMax;
};

// Texels must hold side * side entries, as the encoder gets only a pointer. Any format other than
// DXT1 is encoded as DXT5.
RoundTripError RoundTrip(GfxFormat format, const std::vector<uint32_t>& texels, uint32_t side)
{
    std::vector<uint8_t> blocks = format == GFX_FMT_DXT1 ? DxtEncoder::EncodeDxt1(texels.data(), side, side)
                                                         : DxtEncoder::EncodeDxt5(texels.data(), side, side);
    std::vector<uint32_t> decoded(texels.size());
    EXPECT_TRUE(TextureCodec::DecodeToArgb(format, blocks.data(), blocks.size(), side, side, decoded.data()));
    double sum = 0;
    int worst = 0;
    for (size_t i = 0; i < texels.size(); ++i)
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            // Both channels become int before the subtraction, because an unsigned difference
            // would wrap when the decoded value is the larger.
            int d = std::abs(static_cast<int>((texels[i] >> shift) & 0xFF) - static_cast<int>((decoded[i] >> shift) & 0xFF));
            sum += d * d;
            worst = d > worst ? d : worst;
        }
    }
    // Each texel counts as four samples. One channel off by 8 in a block of 16 texels gives
    // sqrt(64 / 64) = 1, with a maximum of 8.
    return {std::sqrt(sum / (4.0 * static_cast<double>(texels.size()))), worst};
}

struct RoundTripCase
{
    const char* m_szName;
    GfxFormat m_Format;
    uint32_t m_uSide;
    std::vector<uint32_t> (*m_pfnDraw)(uint32_t);
    double m_fMaxRms;
};

// Takes a side only to fit m_pfnDraw and ignores it; the caller's size check confirms that the
// atlas is 256 by 256. The font must be installed at this path, or the expectation fails with
// Render's message.
std::vector<uint32_t> Atlas(uint32_t)
{
    std::vector<uint32_t> texels;
    std::string error;
    EXPECT_TRUE(GlyphAtlas::Render("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &texels, &error)) << error;
    return texels;
}

// Fixes the second argument so that the function fits m_pfnDraw, and the picture is the same in
// each run.
std::vector<uint32_t> Sky(uint32_t side)
{
    return TextureImages::Sky(side, 41);
}

}  // namespace

// The tool's pictures survive compression: small mean error, and the font's alpha keeps
// its empty texels empty (an alpha end point is exact).
TEST(DxtEncoderTest, PicturesRoundTripThroughTheDecoderWithinABound)
{
    const RoundTripCase cases[] = {
        {"stone", GFX_FMT_DXT1, 256, TextureImages::Stone, 4.0},
        {"marble", GFX_FMT_DXT1, 256, TextureImages::Marble, 4.0},
        {"plaster", GFX_FMT_DXT1, 512, TextureImages::Plaster, 6.0},
        {"sky", GFX_FMT_DXT1, 512, Sky, 4.0},
        {"specular", GFX_FMT_DXT1, 128, TextureImages::Specular, 3.0},
        {"font", GFX_FMT_DXT5, 256, Atlas, 4.0},
    };
    for (const RoundTripCase& c : cases)
    {
        std::vector<uint32_t> texels = c.m_pfnDraw(c.m_uSide);
        // Fatal, because RoundTrip would otherwise read past the end of a picture that is too
        // small.
        ASSERT_EQ(texels.size(), static_cast<size_t>(c.m_uSide) * c.m_uSide) << c.m_szName;
        RoundTripError e = RoundTrip(c.m_Format, texels, c.m_uSide);
        EXPECT_LT(e.m_fRms, c.m_fMaxRms) << c.m_szName;
        // The mean alone hides a local error: one channel wrong by 200 in a 256 by 256 picture
        // makes an RMS of only about 0.4.
        EXPECT_LT(e.m_iMax, 96) << c.m_szName;
    }
}

TEST(DxtEncoderTest, BlocksOfFewColoursComeBackExactly)
{
    // Colours that 5:6:5 holds exactly: two of them, and one alone.
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, grey = 0xFF848284u;
    uint32_t twoColours[16], oneColour[16], alphaEdges[16];
    for (int i = 0; i < 16; ++i)
    {
        // Blue falls on the multiples of 3, six texels, and red on the other ten, so both colours
        // are mixed through the block.
        twoColours[i] = (i * 7) % 3 ? red : blue;
        // This grey survives because 132 is the 5-bit value 16 widened, 16 * 8 + 16 / 4, and 130
        // is the 6-bit value 32 widened, 32 * 4 + 32 / 16.
        oneColour[i] = grey;
        // Alpha is 0 at texels 0, 5, 10 and 15, the diagonal of the block.
        alphaEdges[i] = (i % 5 ? 0xFFu : 0x00u) << 24 | 0xFFFFFFu;  // white, alpha 0 or 255
    }
    struct Case
    {
        const char* m_szName;
        const uint32_t* m_pBlock;
        GfxFormat m_Format;
    } cases[] = {
        {"two colours", twoColours, GFX_FMT_DXT1},
        {"one colour", oneColour, GFX_FMT_DXT1},
        {"alpha 0 and 255", alphaEdges, GFX_FMT_DXT5},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> texels(c.m_pBlock, c.m_pBlock + 16);
        // A side of 4 makes exactly one block.
        RoundTripError e = RoundTrip(c.m_Format, texels, 4);
        EXPECT_EQ(e.m_iMax, 0) << c.m_szName;
    }
}

// A DXT1 block whose first end point is not above the second turns index 3 transparent:
// the encoder must never leave an opaque texel there.
TEST(DxtEncoderTest, Dxt1NeverDecodesTransparent)
{
    uint32_t block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = 0xFF000000u | static_cast<uint32_t>(i * 16) << 8 | static_cast<uint32_t>(255 - i * 16);
    uint8_t out[8];
    DxtEncoder::EncodeColorBlock(block, out);
    uint32_t decoded[16];
    ASSERT_TRUE(TextureCodec::DecodeToArgb(GFX_FMT_DXT1, out, sizeof out, 4, 4, decoded));
    for (uint32_t texel : decoded)
        EXPECT_EQ(texel >> 24, 0xFFu);
}

TEST(MakeTexturesTest, TwoRunsWriteTheSameBytes)
{
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path() / ("make_textures_test_" + std::to_string(::getpid()));
    fs::path first = base / "a", second = base / "b";
    fs::create_directories(first);
    fs::create_directories(second);
    for (const fs::path& dir : {first, second})
    {
        std::string command = std::string("\"") + DRAVIK_MAKE_TEXTURES + "\" \"" + dir.string() + "\" > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(first))
    {
        // A file absent from the second directory reads as empty and fails the comparison, since
        // the first file's bytes are expected not to be.
        std::ifstream a(entry.path(), std::ios::binary), b(second / entry.path().filename(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<char> bytesA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        std::vector<char> bytesB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(bytesA.empty()) << entry.path();
        EXPECT_EQ(bytesA, bytesB) << entry.path().filename();
        ++files;
    }
    // Without the count, a tool that wrote nothing would pass, as the loop would compare no files.
    EXPECT_EQ(files, 8);
    fs::remove_all(base);
}

TEST(MakeTexturesTest, AMissingFontFailsWithAMessage)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("make_textures_nofont_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // popen reads standard output only, so standard error is joined to it to catch the message
    // wherever it is written.
    std::string command = std::string("\"") + DRAVIK_MAKE_TEXTURES + "\" --font /nonexistent/font.ttf \"" +
                          dir.string() + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // Reads to the end before pclose, so the tool cannot block on a full pipe or lose its reader;
    // lines longer than the buffer are joined from pieces.
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    int status = pclose(pipe);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("cannot read the font /nonexistent/font.ttf"), std::string::npos) << output;
    fs::remove_all(dir);
}
