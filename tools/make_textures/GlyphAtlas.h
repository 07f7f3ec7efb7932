// The heads-up display's font image: the characters 32 to 126 rendered with FreeType into
// cells of 12 x 17 texels, 21 to a row from the top left, white with the shapes in alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GlyphAtlas
{
public:
    static constexpr uint32_t SIZE = 256;
    static constexpr uint32_t CELL_W = 12;
    static constexpr uint32_t CELL_H = 17;
    static constexpr uint32_t PER_ROW = 21;
    static constexpr uint32_t FIRST = 32;
    static constexpr uint32_t LAST = 126;
    // The display samples each glyph from one texel left of its cell, so the last column
    // of a cell shows at the left of the next glyph: ink stays left of column 11 (and right
    // of column 0, see GlyphAtlas.cpp).
    static constexpr uint32_t INK_W = 11;
    static constexpr uint32_t PIXEL_SIZE = 15;

    // Renders the atlas into SIZE x SIZE texels. False with a message when the font
    // cannot be read or a glyph cannot be rendered.
    static bool Render(const std::string& fontPath, std::vector<uint32_t>* texels, std::string* error);
    // "major.minor.patch" of the FreeType library in use.
    static std::string FreeTypeVersion();
};
