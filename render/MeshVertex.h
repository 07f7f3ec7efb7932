// The vertex of every 3-D buffer of the renderer: position, normal, one texture pair.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

struct MeshVertex
{
    float x, y, z;
    float nx, ny, nz;  // packed as n x 0.5 + 0.5 where the ground program reads it
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

// Fixed-function format of MeshVertex (position, normal, one texture pair).
constexpr uint32_t MESH_VERTEX_FVF = GFX_FVF_MESH;
