// The renderer's thirteen shader programs (GLSL after the device's prelude) and its two
// vertex declarations. See ShaderPrograms.cpp for the constant registers each reads.
#pragma once

#include "platform/gfx/GfxTypes.h"

extern const char* const VS_LIT;
extern const char* const PS_LIT_11;
extern const char* const PS_LIT_20;
extern const char* const VS_TEXTURED;
extern const char* const PS_TEXTURED;
extern const char* const VS_COLOR;
extern const char* const PS_COLOR;
extern const char* const VS_GROUND;
extern const char* const PS_GROUND;
extern const char* const VS_BLEND;
extern const char* const PS_BLEND;
extern const char* const VS_PROJECT;
extern const char* const PS_PROJECT;

// Position only, over the 32-byte MeshVertex; used with VS_COLOR.
extern const GfxVertexElement DECL_POSITION[2];
// The MeshVertex layout: position, normal, texture pair.
extern const GfxVertexElement DECL_MESH[4];
