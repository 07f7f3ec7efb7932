// The pictures of the game's textures, as A8R8G8B8 texels, top row first. Each is drawn
// from fixed seeds, so every run gives the same texels.
#pragma once

#include <cstdint>
#include <vector>

class TextureImages
{
public:
    // A soft round shadow: black, alpha 155 to 182 inside a disc filling the square.
    static std::vector<uint32_t> Shadow(uint32_t size);
    // Black with one soft white spot centred on (65, 84), 24 texels across at half height.
    static std::vector<uint32_t> Specular(uint32_t size);
    // Grey mottled stone.
    static std::vector<uint32_t> Stone(uint32_t size);
    // Tan and brown marbling.
    static std::vector<uint32_t> Marble(uint32_t size);
    // Fine grey grain like rough plaster.
    static std::vector<uint32_t> Plaster(uint32_t size);
    // Blue sky with soft white clouds; the seed picks the sky.
    static std::vector<uint32_t> Sky(uint32_t size, uint32_t seed);
};
