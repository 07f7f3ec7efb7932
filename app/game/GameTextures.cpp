// Loading the eight textures and finding them by name.
#include "app/game/GameTextures.h"

#include <cstdio>
#include <cstring>

#include "platform/gfx/TextureLoader.h"

namespace
{
// Chooses a pixel format for each of two texture classes, loads the embedded images into global
// slots and finds those globals by object name. LoadGameTextures releases the old set, asks
// ChooseFormat once per class and then fills the slots in load order. A FormatClass holds the
// compressed format to test first, the fallbacks in order of preference and a last resort.
struct FormatClass
{
    GfxFormat m_Tested;
    GfxFormat m_Fallbacks[4];
    GfxFormat m_Default;
};

constexpr FormatClass ALPHA_CLASS = {
    GFX_FMT_DXT5, {GFX_FMT_A4R4G4B4, GFX_FMT_A8R8G8B8, GFX_FMT_A8R3G3B2, GFX_FMT_A1R5G5B5}, GFX_FMT_A4R4G4B4};
constexpr FormatClass OPAQUE_CLASS = {
    GFX_FMT_DXT1, {GFX_FMT_R8G8B8, GFX_FMT_R5G6B5, GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8}, GFX_FMT_R8G8B8};

// In load order, matching the images.
GfxTexture** const LOAD_SLOTS[GAME_TEXTURE_COUNT] = {
    &g_pShadowTexture, &g_pTextTexture,  &g_pSpecularTexture, &g_pSphereTexture,
    &g_pSphereTexture2, &g_pGroundTexture, &g_pBackTexture,    &g_pBack2Texture,
};
// In the globals' order, which is the release order.
GfxTexture** const RELEASE_SLOTS[GAME_TEXTURE_COUNT] = {
    &g_pSpecularTexture, &g_pSphereTexture, &g_pSphereTexture2, &g_pGroundTexture,
    &g_pBackTexture,     &g_pBack2Texture,  &g_pShadowTexture,  &g_pTextTexture,
};

// GFX_FMT_UNKNOWN when the class's compressed format is supported (load as stored).
GfxFormat ChooseFormat(GfxSystem* system, GfxFormat adapterFormat, const FormatClass& c)
{
    auto supported = [&](GfxFormat f) {
        return GfxSucceeded(system->CheckDeviceFormat(0, GFX_DEVTYPE_HAL, adapterFormat, 0, GFX_RTYPE_TEXTURE, f));
    };
    if (supported(c.m_Tested))
        return GFX_FMT_UNKNOWN;
    for (GfxFormat f : c.m_Fallbacks)
        if (supported(f))
            return f;
    // Reached when none of the five formats is supported; the load is still tried, so a failure is
    // reported there with the image's name.
    return c.m_Default;
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
}  // namespace

void ReleaseGameTextures()
{
    // Nulling each slot makes a second call do nothing and lets FindTexture return null instead of
    // a dangling pointer.
    for (GfxTexture** slot : RELEASE_SLOTS)
    {
        if (*slot)
        {
            (*slot)->Release();
            *slot = nullptr;
        }
    }
}

HRESULT LoadGameTextures(GfxSystem* system, GfxDevice* device, const EmbeddedTexture images[GAME_TEXTURE_COUNT],
                         char* detail, std::size_t detailSize)
{
    ReleaseGameTextures();

    GfxDisplayMode desktop = {};
    system->GetAdapterDisplayMode(0, &desktop);
    const GfxFormat alphaFormat = ChooseFormat(system, desktop.m_Format, ALPHA_CLASS);
    const GfxFormat opaqueFormat = ChooseFormat(system, desktop.m_Format, OPAQUE_CLASS);

    for (int i = 0; i < GAME_TEXTURE_COUNT; ++i)
    {
        // Images 0 and 1 take the alpha format, 2 to 7 the opaque one.
        const GfxFormat format = i < GAME_TEXTURE_ALPHA_COUNT ? alphaFormat : opaqueFormat;
        const EmbeddedTexture& image = images[i];
        // The failure text gives the line of the load call, so that call must stay directly below
        // this statement.
        const int line = __LINE__ + 1;
        const HRESULT hr = TextureLoader::CreateFromDds(device, image.m_pData, image.m_uSize, format,
                                                        GFX_POOL_MANAGED, LOAD_SLOTS[i]);
        if (GfxFailed(hr))
        {
            // Without a buffer the text is skipped and the code is still returned. "Ex " marks a
            // load that asked for a conversion.
            if (detail && detailSize > 0)
                std::snprintf(detail, detailSize, "%s%s%s\nFile: %s\nLine: %d", "LoadTextures D3DXCreateTexture ",
                              format == GFX_FMT_UNKNOWN ? "" : "Ex ", image.m_pszName, BaseName(__FILE__), line);
            return hr;
        }
    }
    return S_OK;
}

GfxTexture* FindTexture(const char* name, int)
{
    struct Entry
    {
        const char* m_pszName;
        GfxTexture** m_ppTexture;
    };
    // Names may share a texture, as Pole and BoardSurface do. The entries hold the addresses of
    // the globals, so this static table stays right when a new device replaces the textures.
    static const Entry NAMES[] = {
        {"Specular", &g_pSpecularTexture}, {"Sphere", &g_pSphereTexture},      {"Sphere2", &g_pSphereTexture},
        {"Sphere3", &g_pSphereTexture},    {"Back", &g_pBackTexture},          {"Pole", &g_pGroundTexture},
        {"ShadowText", &g_pTextTexture},   {"CircleShadow", &g_pShadowTexture}, {"BoardSurface", &g_pGroundTexture},
    };
    if (!name)
        return nullptr;
    for (const Entry& e : NAMES)
        if (std::strcmp(name, e.m_pszName) == 0)
            return *e.m_ppTexture;
    return nullptr;
}
