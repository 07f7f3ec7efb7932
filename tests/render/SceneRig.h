// A running match on a game object drawn through a given device, with solid textures
// by name and an application clock the caller advances: what the scene tests and the
// whole-frame benchmark draw.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "render/OmbrixOut.h"

class SceneRig
{
public:
    // A texture of one colour (A8R8G8B8) for a name; names not listed answer null, as
    // "White" does in the game.
    using TextureColours = std::map<std::string, uint32_t>;

    static TextureColours DefaultColours()
    {
        return {{"Back", 0xFF3060A0u},       {"BoardSurface", 0xFF808080u}, {"Pole", 0xFFC0C0C0u},
                {"Sphere", 0xFFFFFFFFu},     {"Sphere2", 0xFFFFFFFFu},      {"Sphere3", 0xFFFFFFFFu},
                {"Specular", 0xFF000000u},   {"CircleShadow", 0x80000000u}, {"ShadowText", 0xFFFFFFFFu}};
    }

    // Device objects and a started match with its shadow buffer; false when a step
    // failed. The textures are textureSize square with a full mip chain.
    bool Start(GfxDevice* device, int width, int height, const TextureColours& colours = DefaultColours(),
               uint32_t textureSize = 4)
    {
        m_pDevice = device;
        m_pHarness = std::make_unique<rendertest::RenderHarness>();
        if (GfxFailed(m_pHarness->Init(device, width, height)))
            return false;
        for (const auto& [name, argb] : colours)
            m_pHarness->SetTexture(name.c_str(), MakeMipTexture(argb, textureSize));
        g_AgentKind[1] = m_iOpponentKind;
        g_PlayerCategory[1] = m_iOpponentCategory;
        return GfxSucceeded(m_pHarness->Start()) && Game().m_pMatch != nullptr;
    }

    // Who plays side 2 in the matches Start builds (a person by default).
    void SetOpponent(int kind, int category)
    {
        m_iOpponentKind = kind;
        m_iOpponentCategory = category;
    }

    // frames frames of dt seconds each.
    void Run(int frames, float dt = 0.01f)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_fTime += dt;
            m_pHarness->UpdateAt(m_fTime);
        }
    }

    // One whole frame as the application's draw hook makes it.
    void DrawFrame()
    {
        m_pDevice->BeginScene();
        m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        Game().DrawScene();
        m_pDevice->EndScene();
    }

    // The device's release (suspend hook, Shutdown, destruction), then the textures.
    void Stop() { m_pHarness.reset(); }

    OmbrixOut& Game() { return m_pHarness->Game(); }
    MatchSettings& Settings() { return m_pHarness->Settings(); }
    SphereBody& Sphere(int i) { return Game().m_Physics.m_pSpheres[i]; }
    GfxTexture* Texture(const char* name) const
    {
        auto it = rendertest::g_Hooks.m_Textures.find(name);
        return it == rendertest::g_Hooks.m_Textures.end() ? nullptr : it->second;
    }

    // Puts a sphere at rest at p as the collision pass would have left it over the pitch.
    void PlaceSphere(int i, const Vec3& p)
    {
        SphereBody& s = Sphere(i);
        s.m_vPos = p;
        s.m_bFrozen = 0;
        s.m_bInsidePlatform[0] = 1;
        s.m_fFaceDist[0][FACE_FLOOR] = p.y;
        s.UpdateWorldMatrix();
    }

    // Where a world point lands on a target of this size: pixel column and row.
    bool Project(const Vec3& p, int width, int height, int* x, int* y)
    {
        Vec4 clip = Vec3Transform(p, Game().m_matViewProj);
        if (!(clip.w > 0.0f))
            return false;
        *x = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(width));
        *y = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(height));
        return *x >= 0 && *x < width && *y >= 0 && *y < height;
    }

private:
    GfxTexture* MakeMipTexture(uint32_t argb, uint32_t size)
    {
        GfxTexture* texture = nullptr;
        if (GfxFailed(m_pDevice->CreateTexture(size, size, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture)))
            return nullptr;
        for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
        {
            GfxSurfaceDesc desc = {};
            GfxLockedRect locked = {};
            if (GfxFailed(texture->GetLevelDesc(level, &desc)) || GfxFailed(texture->LockRect(level, &locked, 0)) ||
                locked.m_pBits == nullptr)
                continue;
            for (uint32_t row = 0; row < desc.m_uHeight; ++row)
            {
                uint32_t* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.m_pBits) +
                                                               row * static_cast<uint32_t>(locked.m_iPitch));
                for (uint32_t col = 0; col < desc.m_uWidth; ++col)
                    texels[col] = argb;
            }
            texture->UnlockRect(level);
        }
        return texture;
    }

    std::unique_ptr<rendertest::RenderHarness> m_pHarness;
    GfxDevice* m_pDevice = nullptr;
    float m_fTime = 1.0f;
    int m_iOpponentKind = NO_AI;
    int m_iOpponentCategory = CATEGORY_GREEN;
};
