// The game's eight textures: loaded from the images the program carries, one set per
// device, and handed to the renderer by object name.
#pragma once

#include <cstddef>

#include "platform/gfx/GfxSystem.h"

// One embedded DDS image.
struct EmbeddedTexture
{
    const char* m_pszName;  // the resource's name, as in failure texts
    int m_iId;
    const void* m_pData;
    std::size_t m_uSize;
};

// The images in load order: SHADOW_TEXTURE, TEXT_TEXTURE (the alpha class), then
// SPECULAR_TEXTURE, SPHERE_TEXTURE, SPHERE_TEXTURE2, GROUND_TEXTURE, BACK_TEXTURE,
// BACK2_TEXTURE (the opaque class).
constexpr int GAME_TEXTURE_COUNT = 8;
constexpr int GAME_TEXTURE_ALPHA_COUNT = 2;

// Null when not loaded; owned by the application.
inline GfxTexture* g_pShadowTexture = nullptr;
inline GfxTexture* g_pTextTexture = nullptr;
inline GfxTexture* g_pSpecularTexture = nullptr;
inline GfxTexture* g_pSphereTexture = nullptr;
inline GfxTexture* g_pSphereTexture2 = nullptr;
inline GfxTexture* g_pGroundTexture = nullptr;
inline GfxTexture* g_pBackTexture = nullptr;
inline GfxTexture* g_pBack2Texture = nullptr;

// Releases every loaded texture, in the globals' order, and nulls it.
void ReleaseGameTextures();

// Releases the old set, picks each class's format on adapter 0 and the hardware type
// (converting when the compressed format is missing), and loads the eight images in
// order. At the first failure it writes "<what>\nFile: <file>\nLine: <n>" into detail
// and returns that load's code; what was loaded stays loaded.
HRESULT LoadGameTextures(GfxSystem* system, GfxDevice* device, const EmbeddedTexture images[GAME_TEXTURE_COUNT],
                         char* detail, std::size_t detailSize);

// The texture for an object name (case-sensitive, whole string), or null; borrowed.
// The group is not read.
GfxTexture* FindTexture(const char* name, int group);

// The program's own images, embedded at build time.
const EmbeddedTexture* EmbeddedGameTextures();
