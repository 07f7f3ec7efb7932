// Value noise with a smoothstep blend between lattice points and an xorshift generator.
#include "NoiseField.h"

#include <cmath>

// Makes repeating noise from a seeded lattice. The constructor fills the lattice through
// NextRandom, Sample blends the four values around a point and wraps at the edges, and Fractal
// sums the fields from MakeOctaves, stretching image coordinates to each field's period. The state
// given to NextRandom must not be zero, as xorshift would then return zero forever.
uint32_t NoiseField::NextRandom(uint32_t* state)
{
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

NoiseField::NoiseField(uint32_t seed, uint32_t period) : m_uPeriod(period ? period : 1)
{
    uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    if (state == 0)
        state = 1;
    m_Values.resize(static_cast<size_t>(m_uPeriod) * m_uPeriod);
    // Dropping 8 bits leaves 24, which a float holds exactly, so the largest value divides to 1.
    for (float& v : m_Values)
        v = static_cast<float>(NextRandom(&state) >> 8) / 16777215.0f;
}

float NoiseField::Sample(float x, float y) const
{
    float fx = std::floor(x), fy = std::floor(y);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    auto wrap = [this](float v) {
        // The remainder keeps the sign of v: with period 4, -1 stays -1 and is moved up to 3.
        int64_t i = static_cast<int64_t>(v) % static_cast<int64_t>(m_uPeriod);
        return static_cast<uint32_t>(i < 0 ? i + m_uPeriod : i);
    };
    uint32_t x0 = wrap(fx), y0 = wrap(fy);
    uint32_t x1 = (x0 + 1) % m_uPeriod, y1 = (y0 + 1) % m_uPeriod;
    float v00 = m_Values[y0 * m_uPeriod + x0], v10 = m_Values[y0 * m_uPeriod + x1];
    float v01 = m_Values[y1 * m_uPeriod + x0], v11 = m_Values[y1 * m_uPeriod + x1];
    float top = v00 + (v10 - v00) * tx;
    float bottom = v01 + (v11 - v01) * tx;
    return top + (bottom - top) * ty;
}

std::vector<NoiseField> NoiseField::MakeOctaves(uint32_t seed, uint32_t basePeriod, uint32_t count)
{
    std::vector<NoiseField> octaves;
    for (uint32_t o = 0; o < count; ++o)
        octaves.emplace_back(seed * 31u + o, basePeriod << o);
    return octaves;
}

float NoiseField::Fractal(const std::vector<NoiseField>& octaves, float x, float y, uint32_t size, float gain)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (const NoiseField& field : octaves)
    {
        // With size 256 and period 4 the scale is 1/64, so x = 256 lands on 4 and wraps to 0.
        float scale = static_cast<float>(field.m_uPeriod) / static_cast<float>(size);
        sum += field.Sample(x * scale, y * scale) * weight;
        total += weight;
        weight *= gain;
    }
    return total > 0.0f ? sum / total : 0.0f;
}
