// Every textured image tiles: its noise has whole periods across the image and its
// stripes whole cycles.
#include "TextureImages.h"

#include <cmath>

#include "NoiseField.h"

namespace
{

// Paints each picture texel by texel into a size x size vector. The noise pictures build their
// octaves once, sample them at every texel, shape the result with helpers such as Stretch, Smooth
// and Mix, and pack it through Argb, which rounds and clamps each channel by way of Byte. Seeds
// are constants or arguments and generators are local, so one picture never changes another.
uint32_t Byte(float v)
{
    float c = std::floor(v + 0.5f);
    return static_cast<uint32_t>(c < 0.0f ? 0.0f : (c > 255.0f ? 255.0f : c));
}

uint32_t Argb(float a, float r, float g, float b)
{
    return (Byte(a) << 24) | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b);
}

float Smooth(float edge0, float edge1, float v)
{
    float t = (v - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Spreads a fractal sum around 0.5 so its contrast fills [0, 1].
float Stretch(float v, float gain)
{
    // A gain of 2.2 takes 0.4 to 0.28 and 0.7 to 0.94; sums below about 0.27 or above 0.73 are cut
    // to 0 or 1.
    float s = 0.5f + (v - 0.5f) * gain;
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

constexpr float PI = 3.14159265358979f;

}  // namespace

std::vector<uint32_t> TextureImages::Shadow(uint32_t size)
{
    std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
    float centre = static_cast<float>(size) * 0.5f, radius = static_cast<float>(size) * 0.5f;
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            // Half a texel is added to measure from texel centres, which keeps the disc symmetric
            // in the square.
            float dx = static_cast<float>(x) + 0.5f - centre, dy = static_cast<float>(y) + 0.5f - centre;
            float r = std::sqrt(dx * dx + dy * dy) / radius;
            // Darkest at the centre, lighter towards the rim, the rim itself anti-aliased.
            float alpha = 182.0f - 27.0f * r * r;
            // Fades over one texel across the rim: fully covered half a texel inside the radius,
            // 0.5 on it, nothing half a texel outside.
            float coverage = (radius - std::sqrt(dx * dx + dy * dy)) + 0.5f;
            coverage = coverage < 0.0f ? 0.0f : (coverage > 1.0f ? 1.0f : coverage);
            texels[static_cast<size_t>(y) * size + x] = Argb(alpha * coverage, 0, 0, 0);
        }
    }
    return texels;
}

std::vector<uint32_t> TextureImages::Specular(uint32_t size)
{
    std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
    // Half brightness 12 texels from the centre: sigma = 12 / sqrt(2 ln 2).
    const float sigma = 12.0f / std::sqrt(2.0f * std::log(2.0f));
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            // The centre and sigma are in texels, not fractions of the size, so another size would
            // crop or pad the spot rather than scale it.
            float dx = static_cast<float>(x) - 65.0f, dy = static_cast<float>(y) - 84.0f;
            // At 12 texels the exponent is -ln 2, so v is half of 255.
            float v = 255.0f * std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
            texels[static_cast<size_t>(y) * size + x] = Argb(255, v, v, v);
        }
    }
    return texels;
}

std::vector<uint32_t> TextureImages::Stone(uint32_t size)
{
    std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
    // Six octaves starting at period 4 reach period 128, so at size 256 the finest lattice points
    // are two texels apart.
    std::vector<NoiseField> broad = NoiseField::MakeOctaves(11, 4, 6);
    std::vector<NoiseField> speckle = NoiseField::MakeOctaves(12, 32, 3);
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float m = Stretch(NoiseField::Fractal(broad, fx, fy, size, 0.55f), 2.2f);
            // Speckle sums below 0.62 add nothing, which leaves separate dark spots instead of an
            // even grain.
            float s = Smooth(0.62f, 0.78f, NoiseField::Fractal(speckle, fx, fy, size, 0.6f));
            // Stays between 55 (m = 0, s = 1) and 185 (m = 1, s = 0), so Byte never has to clamp
            // it.
            float grey = 95.0f + 90.0f * m - 40.0f * s;
            texels[static_cast<size_t>(y) * size + x] = Argb(255, grey, grey * 0.98f, grey * 0.95f);
        }
    }
    return texels;
}

std::vector<uint32_t> TextureImages::Marble(uint32_t size)
{
    std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
    std::vector<NoiseField> turbulence = NoiseField::MakeOctaves(21, 4, 5);
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float n = NoiseField::Fractal(turbulence, fx, fy, size, 0.5f);
            // Two cycles across and one down, bent by the noise: veins that still tile.
            float phase = 2.0f * PI * (2.0f * fx + fy) / static_cast<float>(size) + 6.0f * n;
            // The sixth power keeps veins thin: a sine of 0 gives 0.5^6, about 0.016, and just the
            // crests come near 1.
            float vein = std::pow(0.5f + 0.5f * std::sin(phase), 6.0f);
            float r = Mix(214.0f, 112.0f, vein), g = Mix(182.0f, 72.0f, vein), b = Mix(138.0f, 38.0f, vein);
            texels[static_cast<size_t>(y) * size + x] = Argb(255, r, g, b);
        }
    }
    return texels;
}

std::vector<uint32_t> TextureImages::Plaster(uint32_t size)
{
    std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
    std::vector<NoiseField> broad = NoiseField::MakeOctaves(31, 4, 4);
    // Half the period sampled at half the coordinates puts lattice points two texels apart and
    // still wraps exactly at an even size.
    NoiseField grain(32, size / 2);
    uint32_t state = 33;
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float b = NoiseField::Fractal(broad, fx, fy, size, 0.5f);
            float g = grain.Sample(fx * 0.5f, fy * 0.5f);
            // One number is drawn per texel in scan order, so changing the loop order or adding a
            // draw changes the whole picture. Texels are independent here, so this part shows no
            // seam.
            float w = static_cast<float>(NoiseField::NextRandom(&state) >> 24) / 255.0f;
            // The three parts add at most 15, 14 and 9 either way, which keeps the grey between
            // 112 and 188.
            float grey = 150.0f + 30.0f * (b - 0.5f) + 28.0f * (g - 0.5f) + 18.0f * (w - 0.5f);
            texels[static_cast<size_t>(y) * size + x] = Argb(255, grey, grey, grey);
        }
    }
    return texels;
}

std::vector<uint32_t> TextureImages::Sky(uint32_t size, uint32_t seed)
{
    std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
    std::vector<NoiseField> clouds = NoiseField::MakeOctaves(seed, 4, 6);
    // The next seed gives the tint a lattice of its own, so the shade of blue does not follow the
    // clouds.
    std::vector<NoiseField> tint = NoiseField::MakeOctaves(seed + 1, 2, 2);
    // An odd seed lowers the threshold and so lets more cloud through than an even one.
    float cover = seed % 2 ? 0.50f : 0.56f;
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Below cover the sky is clear and from cover + 0.34 it is full cloud: 0.50 to 0.84
            // for an odd seed, 0.56 to 0.90 for an even one.
            float c = Smooth(cover, cover + 0.34f, Stretch(NoiseField::Fractal(clouds, fx, fy, size, 0.55f), 1.6f));
            float t = NoiseField::Fractal(tint, fx, fy, size, 0.5f);
            float r = Mix(62.0f, 112.0f, t), g = Mix(118.0f, 160.0f, t), b = Mix(196.0f, 230.0f, t);
            texels[static_cast<size_t>(y) * size + x] =
                Argb(255, Mix(r, 246.0f, c), Mix(g, 248.0f, c), Mix(b, 252.0f, c));
        }
    }
    return texels;
}
