// make_textures: writes the game's eight texture images as DDS files into a folder.
// Usage: make_textures [--font FILE] OUTPUT_FOLDER
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DdsWriter.h"
#include "GlyphAtlas.h"
#include "TextureImages.h"

namespace
{

// Runs the texture tool: main reads the arguments, then takes the rows of IMAGES in order, has
// Draw make the texels, DdsWriter encode them and WriteFile store them as folder/name.dds. The
// first failure ends the run with code 1 and leaves the files already written in place; a bad
// command line gives 2. The output folder must already exist, since opening a file does not create
// it.
const char* const DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Selects the case in Draw. A value without a case there makes Draw return false with an empty
// error text.
enum ImageKind
{
    IMAGE_SHADOW,
    IMAGE_TEXT,
    IMAGE_SPECULAR,
    IMAGE_STONE,
    IMAGE_MARBLE,
    IMAGE_PLASTER,
    IMAGE_SKY,
    IMAGE_SKY2,
};

struct ImageEntry
{
    const char* m_szName;
    GfxFormat m_Format;
    // Side in texels. For IMAGE_TEXT it must equal GlyphAtlas::SIZE, because Render ignores this
    // field and DdsWriter rejects a texel count that does not match.
    uint32_t m_uSize;
    ImageKind m_Kind;
};

// The DXT1 rows lose their alpha, so a picture that carries its shape in alpha needs one of the
// other two formats.
constexpr ImageEntry IMAGES[] = {
    {"SHADOW_TEXTURE", GFX_FMT_A8R8G8B8, 128, IMAGE_SHADOW},
    {"TEXT_TEXTURE", GFX_FMT_DXT5, 256, IMAGE_TEXT},
    {"SPECULAR_TEXTURE", GFX_FMT_DXT1, 128, IMAGE_SPECULAR},
    {"SPHERE_TEXTURE", GFX_FMT_DXT1, 256, IMAGE_STONE},
    {"SPHERE_TEXTURE2", GFX_FMT_DXT1, 256, IMAGE_MARBLE},
    {"GROUND_TEXTURE", GFX_FMT_DXT1, 512, IMAGE_PLASTER},
    {"BACK_TEXTURE", GFX_FMT_DXT1, 512, IMAGE_SKY},
    {"BACK2_TEXTURE", GFX_FMT_DXT1, 512, IMAGE_SKY2},
};

bool Draw(const ImageEntry& entry, const std::string& font, std::vector<uint32_t>* texels, std::string* error)
{
    switch (entry.m_Kind)
    {
    case IMAGE_SHADOW: *texels = TextureImages::Shadow(entry.m_uSize); return true;
    case IMAGE_TEXT: return GlyphAtlas::Render(font, texels, error);
    case IMAGE_SPECULAR: *texels = TextureImages::Specular(entry.m_uSize); return true;
    case IMAGE_STONE: *texels = TextureImages::Stone(entry.m_uSize); return true;
    case IMAGE_MARBLE: *texels = TextureImages::Marble(entry.m_uSize); return true;
    case IMAGE_PLASTER: *texels = TextureImages::Plaster(entry.m_uSize); return true;
    // The seeds 41 and 52 are odd and even, so the two skies differ in cloud cover as well as in
    // pattern.
    case IMAGE_SKY: *texels = TextureImages::Sky(entry.m_uSize, 41); return true;
    case IMAGE_SKY2: *texels = TextureImages::Sky(entry.m_uSize, 52); return true;
    }
    return false;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes and can fail even after a full write, so its result counts
    // too. It stands before the && so that the file is closed after a short write as well.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

int Usage()
{
    std::fprintf(stderr, "usage: make_textures [--font FILE] OUTPUT_FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string font = DEFAULT_FONT, folder;
    for (int i = 1; i < argc; ++i)
    {
        // A --font with nothing after it falls through to the next test and gives the usage text,
        // as does any unknown option or a second folder.
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc)
            font = argv[++i];
        else if (argv[i][0] == '-' || !folder.empty())
            return Usage();
        else
            folder = argv[i];
    }
    if (folder.empty())
        return Usage();

    for (const ImageEntry& entry : IMAGES)
    {
        std::vector<uint32_t> texels;
        std::string error;
        // The font is first opened at the second row, so an unreadable font is reported after the
        // shadow image has been written.
        if (!Draw(entry, font, &texels, &error))
        {
            std::fprintf(stderr, "make_textures: %s: %s\n", entry.m_szName, error.c_str());
            return 1;
        }
        std::vector<uint8_t> dds = DdsWriter::Write(entry.m_Format, entry.m_uSize, entry.m_uSize, texels);
        std::string path = folder + "/" + entry.m_szName + ".dds";
        if (dds.empty() || !WriteFile(path, dds))
        {
            std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), dds.size());
    }
    std::printf("font %s, FreeType %s\n", font.c_str(), GlyphAtlas::FreeTypeVersion().c_str());
    return 0;
}
