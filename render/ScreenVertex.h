// The pre-transformed vertex of the screen overlays (heads-up display, panels).
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

struct ScreenVertex
{
    float x, y;    // pixel position in the back buffer
    float z;       // 0
    float rhw;     // 1
    uint32_t color;  // A8R8G8B8
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// Fixed-function format of ScreenVertex (pre-transformed position, colour, one texture pair).
constexpr uint32_t SCREEN_VERTEX_FVF = GFX_FVF_SCREEN;
