// The table of the eight images the build embeds from resources/textures/.
#include <cstddef>

#include "app/game/GameTextures.h"

// Pairs the bytes and size of each embedded image, defined outside this translation unit and
// joined at link time, with a resource name and number, and hands the set out as one array.
// LoadGameTextures walks that array by index.
extern const unsigned char g_acShadowTexture[];
extern const std::size_t g_uShadowTextureSize;
extern const unsigned char g_acTextTexture[];
extern const std::size_t g_uTextTextureSize;
extern const unsigned char g_acSpecularTexture[];
extern const std::size_t g_uSpecularTextureSize;
extern const unsigned char g_acSphereTexture[];
extern const std::size_t g_uSphereTextureSize;
extern const unsigned char g_acSphereTexture2[];
extern const std::size_t g_uSphereTexture2Size;
extern const unsigned char g_acGroundTexture[];
extern const std::size_t g_uGroundTextureSize;
extern const unsigned char g_acBackTexture[];
extern const std::size_t g_uBackTextureSize;
extern const unsigned char g_acBack2Texture[];
extern const std::size_t g_uBack2TextureSize;

const EmbeddedTexture* EmbeddedGameTextures()
{
    // A row's position, not its name or number, decides which global receives the image and which
    // format class it gets, so moving a row would put a picture into another texture's slot.
    // Static storage keeps the returned pointer valid.
    static const EmbeddedTexture TABLE[GAME_TEXTURE_COUNT] = {
        {"SHADOW_TEXTURE", 259, g_acShadowTexture, g_uShadowTextureSize},
        {"TEXT_TEXTURE", 255, g_acTextTexture, g_uTextTextureSize},
        {"SPECULAR_TEXTURE", 264, g_acSpecularTexture, g_uSpecularTextureSize},
        {"SPHERE_TEXTURE", 263, g_acSphereTexture, g_uSphereTextureSize},
        {"SPHERE_TEXTURE2", 257, g_acSphereTexture2, g_uSphereTexture2Size},
        {"GROUND_TEXTURE", 261, g_acGroundTexture, g_uGroundTextureSize},
        {"BACK_TEXTURE", 256, g_acBackTexture, g_uBackTextureSize},
        {"BACK2_TEXTURE", 260, g_acBack2Texture, g_uBack2TextureSize},
    };
    return TABLE;
}
