// Glyphs are rendered anti-aliased at one pixel size, centred in columns 1 to 10 of
// their cell on a common baseline; the lower half holds a disc and a square.
#include "GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{

constexpr uint32_t WHITE = 0x00FFFFFFu;

struct FreeTypeLibrary
{
    FT_Library m_pLibrary = nullptr;
    FT_Face m_pFace = nullptr;
    ~FreeTypeLibrary()
    {
        if (m_pFace)
            FT_Done_Face(m_pFace);
        if (m_pLibrary)
            FT_Done_FreeType(m_pLibrary);
    }
};

void PutAlpha(std::vector<uint32_t>& texels, uint32_t x, uint32_t y, uint32_t alpha)
{
    uint32_t& t = texels[static_cast<size_t>(y) * GlyphAtlas::SIZE + x];
    uint32_t old = t >> 24;
    t = WHITE | ((alpha > old ? alpha : old) << 24);
}

// The shapes of the lower half: black, in alpha, drawn by nothing.
void DrawLowerShapes(std::vector<uint32_t>& texels)
{
    for (uint32_t y = 128; y < GlyphAtlas::SIZE; ++y)
    {
        for (uint32_t x = 0; x < GlyphAtlas::SIZE; ++x)
        {
            float dx = static_cast<float>(x) + 0.5f - 64.0f, dy = static_cast<float>(y) + 0.5f - 192.0f;
            bool inDisc = dx * dx + dy * dy <= 56.0f * 56.0f;
            bool inSquare = x >= 136 && x < 248 && y >= 136 && y < 248;
            if (inDisc || inSquare)
                texels[static_cast<size_t>(y) * GlyphAtlas::SIZE + x] = 0xFF000000u;
        }
    }
}

}  // namespace

std::string GlyphAtlas::FreeTypeVersion()
{
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return "unknown";
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

bool GlyphAtlas::Render(const std::string& fontPath, std::vector<uint32_t>* texels, std::string* error)
{
    FreeTypeLibrary ft;
    if (FT_Init_FreeType(&ft.m_pLibrary) != 0)
    {
        *error = "FreeType could not be started";
        return false;
    }
    if (FT_New_Face(ft.m_pLibrary, fontPath.c_str(), 0, &ft.m_pFace) != 0)
    {
        *error = "cannot read the font " + fontPath;
        return false;
    }
    if (FT_Set_Pixel_Sizes(ft.m_pFace, 0, PIXEL_SIZE) != 0)
    {
        *error = "the font " + fontPath + " has no size of " + std::to_string(PIXEL_SIZE) + " pixels";
        return false;
    }

    texels->assign(static_cast<size_t>(SIZE) * SIZE, WHITE);
    // Baseline so that capitals and descenders both fit the 17 rows.
    const int baseline = 13;
    for (uint32_t code = FIRST + 1; code <= LAST; ++code)
    {
        if (FT_Load_Char(ft.m_pFace, code, FT_LOAD_RENDER) != 0)
        {
            *error = "cannot render character " + std::to_string(code);
            return false;
        }
        const FT_Bitmap& bitmap = ft.m_pFace->glyph->bitmap;
        uint32_t g = code - FIRST;
        int cellX = static_cast<int>((g % PER_ROW) * CELL_W), cellY = static_cast<int>((g / PER_ROW) * CELL_H);
        // Column 0 stays blank as well: a glyph at the start of a row is sampled from
        // u = -1/256, which clamped addressing reads as its own column 0.
        int left = 1 + (static_cast<int>(INK_W) - 1 - static_cast<int>(bitmap.width)) / 2;
        int top = baseline - ft.m_pFace->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            for (unsigned col = 0; col < bitmap.width; ++col)
            {
                int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                if (x < 1 || x >= static_cast<int>(INK_W) || y < 0 || y >= static_cast<int>(CELL_H))
                    continue;
                uint32_t alpha = bitmap.buffer[row * bitmap.pitch + col];
                PutAlpha(*texels, static_cast<uint32_t>(cellX + x), static_cast<uint32_t>(cellY + y), alpha);
            }
        }
    }
    DrawLowerShapes(*texels);
    return true;
}
