// The heads-up display: frame rate, match clock and score.
#include <cstdio>

#include "render/HudFrameRate.h"
#include "render/OmbrixOut.h"

// Averages the frame rate, formats the match clock and both scores, and turns five strings into
// textured glyph quads sent with one indexed draw. DrawHud runs in a fixed order: update the
// counters, lay out the strings, fill the locked vertex buffer, unlock it, draw. The three
// counters here carry the frame-rate average from one frame to the next. The caller must already
// have bound the font texture, vertex stream, vertex format and quad index buffer.
uint32_t g_uFpsFrameCount = 0;
float g_fFpsLastUpdate = 0.0f;
float g_fFpsLastRate = 0.0f;

// Leaves m_szFps alone, so the previous rate text stays on screen until DrawHud forms its next
// average.
void ResetHudFrameRate()
{
    g_uFpsFrameCount = 0;
    g_fFpsLastUpdate = 0.0f;
    g_fFpsLastRate = 0.0f;
}

namespace
{

constexpr uint32_t HUD_YELLOW = 0xFFFFFF00u;
constexpr int GLYPH_W = 12;
constexpr int GLYPH_H = 17;
// 21 cells of 12 texels take 252 of the font texture's 256 texels across.
constexpr int GLYPHS_PER_ROW = 21;
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 126;
constexpr uint32_t MAX_GLYPH_VERTICES = TEXT_VB_BYTES / sizeof(ScreenVertex);

// The text is borrowed through m_pText or held in m_szBuffer; a borrowed string must outlive the
// draw.
struct HudText
{
    const char* m_pText;  // null: m_szBuffer
    char m_szBuffer[100];
    float m_fX, m_fY;
    float m_fScale;
    uint32_t m_uColour;

    const char* Text() const { return m_pText ? m_pText : m_szBuffer; }
};

// A colour channel as a byte: 255 times the value, truncated, and kept within a byte
// (a fading colour is never clamped by the physics).
uint32_t ColourByte(float value)
{
    float v = value * 255.0f;
    // Written as a negated test so that NaN also gives 0 instead of reaching the cast.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint32_t>(v);
}

uint32_t PlayerColour(const SphereBody& sphere)
{
    const float* c = sphere.m_Colour.m_fColour;
    // Packed as ARGB with full alpha: (1, 0.5, 0) gives 0xFFFF7F00.
    return 0xFF000000u | (ColourByte(c[0]) << 16) | (ColourByte(c[1]) << 8) | ColourByte(c[2]);
}

int TextLength(const char* text)
{
    int n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

}  // namespace

void OmbrixOut::DrawHud()
{
    GfxDevice* device = g_pRenderDevice;
    // Both scores are read from spheres 0 and 1, hence the minimum of two.
    if (device == nullptr || m_pMatch == nullptr || m_pLaunch == nullptr || m_pTextVB == nullptr ||
        m_Physics.m_iSphereCount < 2)
        return;

    // Frame rate, averaged over a little more than a second.
    ++g_uFpsFrameCount;
    float elapsed = m_fLastTime - g_fFpsLastUpdate;
    if (elapsed > 1.0f)
    {
        // 90 frames over 1.2 seconds give 75.0 fps.
        g_fFpsLastRate = static_cast<float>(g_uFpsFrameCount) / elapsed;
        g_fFpsLastUpdate = m_fLastTime;
        std::snprintf(m_szFps, sizeof m_szFps, "%0.01f fps", g_fFpsLastRate);
        g_uFpsFrameCount = 0;
    }

    const int width = m_pLaunch->m_iScreenWidth;
    HudText items[5] = {};

    items[0].m_pText = m_szFps;
    // Right-aligned with one glyph of margin: "60.0 fps" at width 800 starts at 800 - 12 * 9 =
    // 692.
    items[0].m_fX = static_cast<float>(width - GLYPH_W * (TextLength(m_szFps) + 1));

    // In 64 bits throughout: minutes past 2^31 must not wrap to a negative clock.
    const long long seconds = static_cast<long long>(m_pMatch->m_llStep / 100);
    // A hundred steps make a second: step 12345 is 123 seconds, shown as 2:03.
    const long long minutes = seconds / 60;
    const long long secondsLeft = seconds - 60 * minutes;
    std::snprintf(items[1].m_szBuffer, sizeof items[1].m_szBuffer, "%.1lld:%.2lld", minutes, secondsLeft);
    items[1].m_fX = static_cast<float>((width - GLYPH_W * TextLength(items[1].m_szBuffer)) / 2);

    items[2].m_pText = "Score ";
    items[2].m_fX = 20.0f;

    const SphereBody* spheres = m_Physics.m_pSpheres;
    std::snprintf(items[3].m_szBuffer, sizeof items[3].m_szBuffer, "%d", spheres[0].m_iScore);
    items[3].m_fX = 20.0f;
    std::snprintf(items[4].m_szBuffer, sizeof items[4].m_szBuffer, " %d", spheres[1].m_iScore);
    // Starts where the first score ends, at 24 pixels a glyph because the scale is 2; the leading
    // space separates the two.
    items[4].m_fX = static_cast<float>(20 + 2 * GLYPH_W * TextLength(items[3].m_szBuffer));

    for (int k = 0; k < 5; ++k)
    {
        // The double-size label is 34 high and ends at 54, so the scores at 60 clear it.
        items[k].m_fY = k < 3 ? 20.0f : 60.0f;
        items[k].m_fScale = k < 2 ? 1.0f : 2.0f;
        items[k].m_uColour = k < 3 ? HUD_YELLOW : PlayerColour(spheres[k - 3]);
    }

    void* data = nullptr;
    if (GfxFailed(m_pTextVB->Lock(0, 0, &data, 0)) || data == nullptr)
        return;
    ScreenVertex* vertices = static_cast<ScreenVertex*>(data);
    uint32_t vertexCount = 0, triangleCount = 0;
    for (const HudText& item : items)
    {
        const char* text = item.Text();
        float gw = GLYPH_W * item.m_fScale, gh = GLYPH_H * item.m_fScale;
        // Stops before a quad that would not fit whole, so long text is cut off rather than
        // written past the buffer.
        for (int j = 0; text[j] != '\0' && vertexCount + 4 <= MAX_GLYPH_VERTICES; ++j)
        {
            // Spaces and codes the font has no cell for take their cell and draw nothing.
            int code = static_cast<unsigned char>(text[j]);
            if (code <= FIRST_CODE || code > LAST_CODE)
                continue;
            int g = code - FIRST_CODE;
            int col = g % GLYPHS_PER_ROW, row = g / GLYPHS_PER_ROW;
            // Position follows j, not the quads written, so skipped characters still leave their
            // gap.
            float x0 = item.m_fX + static_cast<float>(j) * gw - 0.5f, x1 = x0 + gw;
            float y0 = item.m_fY - 0.5f, y1 = y0 + gh;
            // Each glyph is sampled from one texel left of its cell.
            float uL = static_cast<float>(col) * 0.046875f - 0.00390625f, uR = uL + 0.046875f;
            float vT = static_cast<float>(row) * 0.06640625f, vB = vT + 0.06640625f;
            // This corner order must match the bound index buffer, which makes two triangles from
            // every four vertices.
            const ScreenVertex quad[4] = {
                {x0, y1, 0.0f, 1.0f, item.m_uColour, uL, vB},
                {x0, y0, 0.0f, 1.0f, item.m_uColour, uL, vT},
                {x1, y1, 0.0f, 1.0f, item.m_uColour, uR, vB},
                {x1, y0, 0.0f, 1.0f, item.m_uColour, uR, vT},
            };
            for (const ScreenVertex& v : quad)
                vertices[vertexCount++] = v;
            triangleCount += 2;
        }
    }
    m_pTextVB->Unlock();

    if (triangleCount > 0)
        device->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 0, vertexCount, 0, triangleCount);
}
