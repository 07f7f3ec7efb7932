// Seeded, tiling value noise for the generated images: a lattice of random values with a
// whole period, smoothly interpolated, summed over octaves. Its own generator keeps the
// images the same on every machine and every run.
#pragma once

#include <cstdint>
#include <vector>

class NoiseField
{
public:
    // A lattice of period x period values; samples repeat every period lattice units.
    NoiseField(uint32_t seed, uint32_t period);

    // Smooth noise in [0, 1] at lattice coordinates (x, y).
    float Sample(float x, float y) const;

    // Octaves of noise over an image of side `size` texels that tiles: octave o has
    // period basePeriod << o across the image, weight gain^o. Result in [0, 1].
    static float Fractal(const std::vector<NoiseField>& octaves, float x, float y, uint32_t size, float gain);
    static std::vector<NoiseField> MakeOctaves(uint32_t seed, uint32_t basePeriod, uint32_t count);

    // The generator behind the lattice: xorshift32, never zero.
    static uint32_t NextRandom(uint32_t* state);

private:
    uint32_t m_uPeriod;
    std::vector<float> m_Values;
};
