// DXT block encoding: colour end points along the block's principal axis, each texel
// given the nearest of the four palette colours; alpha end points at the block's extremes.
#include "DxtEncoder.h"

#include <cmath>

namespace
{

// Compresses texels into DXT blocks of 4 x 4. EncodeImage walks the blocks row by row, gathers
// sixteen texels for each and passes them to the block encoders, which write 8 bytes apiece;
// EncodeDxt1 and EncodeDxt5 differ just in whether an alpha half is written. Both block encoders
// pick two end points, rebuild the values a decoder derives from them and store for each texel the
// index of the closest. Blocks share no state, so their order affects nothing but where the bytes
// go.
uint32_t Channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

// Rounds each channel to its nearest 5 or 6 bit level: 128 of 255 becomes 16 of 31. The clamp is
// needed because an end point on the fitted axis can fall outside 0 to 255 in a channel, and
// converting a negative float to unsigned is undefined.
uint32_t To565(float r, float g, float b)
{
    auto quant = [](float v, float levels) {
        float q = std::floor(v / 255.0f * levels + 0.5f);
        return static_cast<uint32_t>(q < 0.0f ? 0.0f : (q > levels ? levels : q));
    };
    return (quant(r, 31.0f) << 11) | (quant(g, 63.0f) << 5) | quant(b, 31.0f);
}

// Widens by repeating the top bits in the low ones, so that 0 stays 0 and 31 becomes 255; 16 of 31
// becomes 128 | 4 = 132.
void From565(uint32_t c, int rgb[3])
{
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = static_cast<int>((r << 3) | (r >> 2));
    rgb[1] = static_cast<int>((g << 2) | (g >> 4));
    rgb[2] = static_cast<int>((b << 3) | (b >> 2));
}

// The texels of block (bx, by); outside an image smaller than 4 x 4 the edge repeats.
void GatherBlock(const uint32_t* texels, uint32_t width, uint32_t height, uint32_t bx, uint32_t by,
                 uint32_t block[16])
{
    for (uint32_t i = 0; i < 16; ++i)
    {
        uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
        if (x >= width)
            x = width - 1;
        if (y >= height)
            y = height - 1;
        block[i] = texels[static_cast<size_t>(y) * width + x];
    }
}

// Shifting writes the lowest byte first whatever the byte order of the machine.
void Put(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> EncodeImage(const uint32_t* texels, uint32_t width, uint32_t height, bool withAlpha)
{
    // Rounds up to whole blocks: a width of 5 takes two blocks, and a mip level of 1 x 1 still
    // takes one.
    uint32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    size_t blockBytes = withAlpha ? 16 : 8;
    std::vector<uint8_t> out(static_cast<size_t>(blocksX) * blocksY * blockBytes);
    for (uint32_t by = 0; by < blocksY; ++by)
    {
        for (uint32_t bx = 0; bx < blocksX; ++bx)
        {
            uint32_t block[16];
            GatherBlock(texels, width, height, bx, by, block);
            uint8_t* target = out.data() + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            if (withAlpha)
            {
                // In a DXT5 block the alpha half comes first, so the colour half moves on by 8
                // bytes.
                DxtEncoder::EncodeAlphaBlock(block, target);
                target += 8;
            }
            DxtEncoder::EncodeColorBlock(block, target);
        }
    }
    return out;
}

}  // namespace

// Fits a line through the block's colours: the mean gives a point on it and the covariance its
// direction. The outermost texels along that line set the end points. Alpha is not read here.
void DxtEncoder::EncodeColorBlock(const uint32_t block[16], uint8_t out[8])
{
    float mean[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 16; ++i)
    {
        for (int c = 0; c < 3; ++c)
            mean[c] += static_cast<float>(Channel(block[i], 16 - 8 * c));
    }
    for (float& m : mean)
        m /= 16.0f;

    float cov[3][3] = {};
    for (int i = 0; i < 16; ++i)
    {
        float d[3];
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<float>(Channel(block[i], 16 - 8 * c)) - mean[c];
        for (int a = 0; a < 3; ++a)
        {
            for (int b = 0; b < 3; ++b)
                cov[a][b] += d[a] * d[b];
        }
    }
    // A few power iterations find the axis along which the block's colours spread most.
    // They start from the column of the channel that varies most: a fixed start such as
    // the grey axis can be orthogonal to the spread (red against blue) and never move.
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        widest = cov[c][c] > cov[widest][widest] ? c : widest;
    float axis[3] = {cov[0][widest], cov[1][widest], cov[2][widest]};
    // A block of one colour has no direction. With a zero axis both end points fall on the mean,
    // c0 equals c1 and the indices stay 0.
    if (cov[widest][widest] <= 0.0f)
        axis[0] = axis[1] = axis[2] = 0.0f;
    for (int iter = 0; iter < 8; ++iter)
    {
        float next[3];
        for (int a = 0; a < 3; ++a)
            next[a] = cov[a][0] * axis[0] + cov[a][1] * axis[1] + cov[a][2] * axis[2];
        float len = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        // Stops before dividing by a length near zero, which would fill the axis with NaN or huge
        // values.
        if (len < 1e-6f)
            break;
        for (int a = 0; a < 3; ++a)
            axis[a] = next[a] / len;
    }
    // Projections are measured from the mean, so 0 is a sound start for both: lo ends at or below
    // it and hi at or above.
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < 16; ++i)
    {
        float t = 0.0f;
        for (int c = 0; c < 3; ++c)
            t += (static_cast<float>(Channel(block[i], 16 - 8 * c)) - mean[c]) * axis[c];
        lo = t < lo ? t : lo;
        hi = t > hi ? t : hi;
    }
    uint32_t c0 = To565(mean[0] + hi * axis[0], mean[1] + hi * axis[1], mean[2] + hi * axis[2]);
    uint32_t c1 = To565(mean[0] + lo * axis[0], mean[1] + lo * axis[1], mean[2] + lo * axis[2]);
    // In DXT1 the order of the end points selects the mode, and c0 > c1 means four colours. The
    // swap must come before the palette is built, or the indices would refer to the wrong ends.
    if (c0 < c1)
    {
        uint32_t t = c0;
        c0 = c1;
        c1 = t;
    }

    uint32_t indices = 0;
    // Equal end points select the three-colour mode, where index 3 is transparent black; leaving
    // all indices at 0 keeps the block opaque.
    if (c0 != c1)
    {
        int p0[3], p1[3], palette[4][3];
        // The palette starts from the decoded 565 values rather than the unrounded end points, so
        // errors are measured against what will be shown.
        From565(c0, p0);
        From565(c1, p1);
        for (int c = 0; c < 3; ++c)
        {
            palette[0][c] = p0[c];
            palette[1][c] = p1[c];
            // Adding 1 before dividing by 3 rounds to nearest: ends of 10 and 0 give 21 / 3 = 7
            // and 11 / 3 = 3.
            palette[2][c] = (2 * p0[c] + p1[c] + 1) / 3;
            palette[3][c] = (p0[c] + 2 * p1[c] + 1) / 3;
        }
        for (int i = 0; i < 16; ++i)
        {
            int best = 0, bestError = 0x7FFFFFFF;
            for (int k = 0; k < 4; ++k)
            {
                int error = 0;
                for (int c = 0; c < 3; ++c)
                {
                    int d = static_cast<int>(Channel(block[i], 16 - 8 * c)) - palette[k][c];
                    error += d * d;
                }
                if (error < bestError)
                {
                    bestError = error;
                    best = k;
                }
            }
            // Two bits per texel, with the first texel in the lowest bits.
            indices |= static_cast<uint32_t>(best) << (2 * i);
        }
    }
    Put(out, c0, 2);
    Put(out + 2, c1, 2);
    Put(out + 4, indices, 4);
}

void DxtEncoder::EncodeAlphaBlock(const uint32_t block[16], uint8_t out[8])
{
    // The starting values are the opposite extremes, so the first texel replaces both unless it
    // already equals one.
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i)
    {
        int a = static_cast<int>(Channel(block[i], 24));
        a0 = a > a0 ? a : a0;
        a1 = a < a1 ? a : a1;
    }
    uint64_t bits = 0;
    // Storing the larger alpha first selects the eight-value mode. When all alphas are equal the
    // zero indices already point at that one value.
    if (a0 > a1)
    {
        // Eight-value mode: the end points and six steps between them.
        int table[8] = {a0, a1};
        // Adding 3 before dividing by 7 rounds to nearest. With ends 210 and 0 the steps run 180,
        // 150, 120, 90, 60, 30, in entries 2 to 7.
        for (int k = 1; k < 7; ++k)
            table[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
        for (int i = 0; i < 16; ++i)
        {
            int a = static_cast<int>(Channel(block[i], 24));
            int best = 0, bestError = 256;
            for (int k = 0; k < 8; ++k)
            {
                int error = a > table[k] ? a - table[k] : table[k] - a;
                if (error < bestError)
                {
                    bestError = error;
                    best = k;
                }
            }
            // Sixteen indices of three bits take 48 bits, which is why the sum is 64 bits wide and
            // six bytes are stored.
            bits |= static_cast<uint64_t>(best) << (3 * i);
        }
    }
    out[0] = static_cast<uint8_t>(a0);
    out[1] = static_cast<uint8_t>(a0 > a1 ? a1 : a0);
    Put(out + 2, bits, 6);
}

std::vector<uint8_t> DxtEncoder::EncodeDxt1(const uint32_t* texels, uint32_t width, uint32_t height)
{
    return EncodeImage(texels, width, height, false);
}

std::vector<uint8_t> DxtEncoder::EncodeDxt5(const uint32_t* texels, uint32_t width, uint32_t height)
{
    return EncodeImage(texels, width, height, true);
}
