// Loading the eight textures by format class on the recording system, and the lookup
// by object name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game/GameTextures.h"
#include "platform/gfx/RecordingSystem.h"
#include "DdsBuilder.h"

namespace
{
// Small stand-ins of the eight images, in their stored formats.
class GameTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 4 by 4 texels of four bytes each, 64 bytes in all.
        std::vector<uint8_t> argb(4 * 4 * 4, 0x80);
        std::vector<uint8_t> dxt5;
        PutDxt5Block(dxt5, 255, 0, 0, 0xFFFF, 0, 0);
        std::vector<uint8_t> dxt1;
        PutDxt1Block(dxt1, 0xF800, 0x001F, 0);
        // The order of the pushes is the order of the names below: image 0 is the uncompressed
        // shadow, image 1 the DXT5 text, and images 2 to 7 share one DXT1 block.
        m_vImages.push_back(MakeDds(GFX_FMT_A8R8G8B8, 4, 4, 1, argb));
        m_vImages.push_back(MakeDds(GFX_FMT_DXT5, 4, 4, 1, dxt5));
        for (int i = 2; i < GAME_TEXTURE_COUNT; ++i)
            m_vImages.push_back(MakeDds(GFX_FMT_DXT1, 4, 4, 1, dxt1));
        const char* names[GAME_TEXTURE_COUNT] = {"SHADOW_TEXTURE", "TEXT_TEXTURE",    "SPECULAR_TEXTURE",
                                                 "SPHERE_TEXTURE", "SPHERE_TEXTURE2", "GROUND_TEXTURE",
                                                 "BACK_TEXTURE",   "BACK2_TEXTURE"};
        // Each entry points into m_vImages without copying, so the images must stay in place while
        // the table is in use. The numbers run from 255 to 262.
        for (int i = 0; i < GAME_TEXTURE_COUNT; ++i)
            m_Table[i] = {names[i], 255 + i, m_vImages[i].data(), m_vImages[i].size()};

        m_pSystem = RecordingSystem::Create();
        GfxPresentParameters params = {};
        params.m_uBackBufferWidth = 64;
        params.m_uBackBufferHeight = 64;
        params.m_bWindowed = true;
        ASSERT_EQ(m_pSystem->CreateDevice(0, GFX_DEVTYPE_HAL, nullptr, GFX_CREATE_HARDWARE_VERTEXPROCESSING, &params,
                                          &m_pDevice),
                  S_OK);
    }
    // The textures live in globals that outlast the fixture, so they are released here, before the
    // device they were made on and the system that made the device.
    void TearDown() override
    {
        ReleaseGameTextures();
        m_pDevice->Release();
        m_pSystem->Release();
    }

    // Appends to what adapter 0 already lacks; assigning the list, as the first test does,
    // replaces it.
    void Deny(std::initializer_list<GfxFormat> formats)
    {
        auto& missing = m_pSystem->Adapters()[0].m_vMissingTextureFormats;
        missing.insert(missing.end(), formats);
    }

    // Level 0 is enough, since the images are built with a single level.
    static GfxFormat FormatOf(GfxTexture* texture)
    {
        GfxSurfaceDesc desc = {};
        texture->GetLevelDesc(0, &desc);
        return desc.m_Format;
    }

    std::vector<std::vector<uint8_t>> m_vImages;
    EmbeddedTexture m_Table[GAME_TEXTURE_COUNT] = {};
    RecordingSystem* m_pSystem = nullptr;
    GfxDevice* m_pDevice = nullptr;
    char m_szDetail[200] = {};
};

}  // namespace

TEST_F(GameTexturesTest, EachClassKeepsItsFormatOrTakesTheFirstSupportedFallback)
{
    // The second row shows the fallback is chosen for the class, not the image: without DXT5 the
    // shadow also becomes A4R4G4B4, though its own stored format is still offered. In the third,
    // DXT1 and R8G8B8 are both gone and the opaque six land on R5G6B5.
    const struct
    {
        std::vector<GfxFormat> denied;
        GfxFormat alpha;   // SHADOW_TEXTURE and TEXT_TEXTURE
        GfxFormat opaque;  // the other six
    } cases[] = {
        {{}, GFX_FMT_A8R8G8B8, GFX_FMT_DXT1},  // the shadow image is stored uncompressed
        {{GFX_FMT_DXT5}, GFX_FMT_A4R4G4B4, GFX_FMT_DXT1},
        {{GFX_FMT_DXT1, GFX_FMT_R8G8B8}, GFX_FMT_A8R8G8B8, GFX_FMT_R5G6B5},
    };
    for (const auto& c : cases)
    {
        m_pSystem->Adapters()[0].m_vMissingTextureFormats = c.denied;
        ASSERT_EQ(LoadGameTextures(m_pSystem, m_pDevice, m_Table, m_szDetail, sizeof m_szDetail), S_OK);
        EXPECT_EQ(FormatOf(g_pShadowTexture), c.alpha);
        // With DXT5 on offer both alpha images load as stored, so the text stays DXT5 while the
        // shadow is A8R8G8B8. Only the fallback gives the two one format.
        if (c.alpha == GFX_FMT_A8R8G8B8)
            EXPECT_EQ(FormatOf(g_pTextTexture), GFX_FMT_DXT5);
        else
            EXPECT_EQ(FormatOf(g_pTextTexture), c.alpha);
        for (GfxTexture* t : {g_pSpecularTexture, g_pSphereTexture, g_pSphereTexture2, g_pGroundTexture,
                              g_pBackTexture, g_pBack2Texture})
        {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(FormatOf(t), c.opaque);
        }
    }
}

TEST_F(GameTexturesTest, AFailedLoadNamesItselfAndKeepsWhatWasLoaded)
{
    // Nothing offered: the opaque class asks for its default, R8G8B8, converted.
    Deny({GFX_FMT_DXT1, GFX_FMT_R8G8B8, GFX_FMT_R5G6B5, GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8});
    // Ten bytes cannot hold a DDS header. Entries 0 to 4 load before this one fails, and 6 and 7
    // are not reached, which the three pointer checks below rely on.
    m_Table[5].m_uSize = 10;  // GROUND_TEXTURE damaged
    const HRESULT hr = LoadGameTextures(m_pSystem, m_pDevice, m_Table, m_szDetail, sizeof m_szDetail);
    EXPECT_TRUE(GfxFailed(hr));
    const std::string detail = m_szDetail;
    // rfind from position 0 is a prefix test; it stops before the line number, which may change
    // with any edit to the loader.
    EXPECT_EQ(detail.rfind("LoadTextures D3DXCreateTexture Ex GROUND_TEXTURE\nFile: GameTextures.cpp\nLine: ", 0), 0u)
        << detail;
    EXPECT_NE(g_pSphereTexture2, nullptr);
    EXPECT_EQ(g_pGroundTexture, nullptr);
    EXPECT_EQ(g_pBackTexture, nullptr);

    // With every format back, an image loads as stored, and that path's message has no "Ex". Entry
    // 5 is still damaged, but entry 1 fails first and is the one named.
    m_pSystem->Adapters()[0].m_vMissingTextureFormats.clear();
    m_Table[1].m_uSize = 10;  // TEXT_TEXTURE damaged, loaded as stored
    LoadGameTextures(m_pSystem, m_pDevice, m_Table, m_szDetail, sizeof m_szDetail);
    EXPECT_EQ(std::string(m_szDetail).rfind("LoadTextures D3DXCreateTexture TEXT_TEXTURE\n", 0), 0u) << m_szDetail;
}

TEST_F(GameTexturesTest, ASecondLoadFreesTheFirstSet)
{
    ASSERT_EQ(LoadGameTextures(m_pSystem, m_pDevice, m_Table, m_szDetail, sizeof m_szDetail), S_OK);
    auto* device = m_pSystem->LastDevice();
    const auto live = device->LiveObjectCount(GFX_POOL_MANAGED);
    // One managed texture for each table entry. A second load that kept the first set would make
    // this 16.
    EXPECT_EQ(live, 8u);
    ASSERT_EQ(LoadGameTextures(m_pSystem, m_pDevice, m_Table, m_szDetail, sizeof m_szDetail), S_OK);
    EXPECT_EQ(device->LiveObjectCount(GFX_POOL_MANAGED), live);
    ReleaseGameTextures();
    EXPECT_EQ(g_pShadowTexture, nullptr);
    EXPECT_EQ(g_pBack2Texture, nullptr);
}

TEST_F(GameTexturesTest, NamesAreMatchedExactly)
{
    // Several names share a texture: "Sphere2" and "Sphere3" both give g_pSphereTexture, not
    // g_pSphereTexture2, and "Pole" and "BoardSurface" both give the ground. A different case or a
    // trailing space finds nothing.
    ASSERT_EQ(LoadGameTextures(m_pSystem, m_pDevice, m_Table, m_szDetail, sizeof m_szDetail), S_OK);
    const struct
    {
        const char* name;
        GfxTexture* texture;
    } cases[] = {
        {"Specular", g_pSpecularTexture}, {"Sphere", g_pSphereTexture},     {"Sphere2", g_pSphereTexture},
        {"Sphere3", g_pSphereTexture},    {"Back", g_pBackTexture},         {"Pole", g_pGroundTexture},
        {"ShadowText", g_pTextTexture},   {"CircleShadow", g_pShadowTexture}, {"BoardSurface", g_pGroundTexture},
        {"sphere", nullptr},              {"White", nullptr},               {"Sphere ", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTexture(c.name, 1), c.texture) << c.name;
    // A null name is a valid question and finds nothing.
    EXPECT_EQ(FindTexture(nullptr, 0), nullptr);
}
