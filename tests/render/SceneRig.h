// A running match on a game object drawn through a given device, with uniform textures
// by name and an application clock the caller advances: what the scene tests and the
// whole-frame benchmark draw.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "physics/ControllerState.h"
#include "physics/MatchSettings.h"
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

    SceneRig() = default;
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;
    ~SceneRig() { Stop(); }

    // Device objects, the shadow buffer and a started match; false when a step failed.
    // The textures are textureSize square with a full mip chain.
    bool Start(GfxDevice* device, int width, int height, const TextureColours& colours = DefaultColours(),
               uint32_t textureSize = 4)
    {
        m_pDevice = device;
        for (const auto& [name, argb] : colours)
            m_Textures[name] = MakeTexture(argb, textureSize);
        s_pCurrent = this;
        m_Launch.m_iScreenWidth = width;
        m_Launch.m_iScreenHeight = height;
        m_Launch.m_pRenderDevice = device;
        m_Launch.m_pfnGetAppTime = &AppTime;
        m_Launch.m_pfnFindTexture = &FindTexture;
        for (int i = 0; i < MAX_SIDES; ++i)
            m_Settings.m_pControllers[i] = &m_Controllers[i];
        m_pGame = std::make_unique<OmbrixOut>();
        if (GfxFailed(m_pGame->InitDeviceObjects(&m_Launch)) || GfxFailed(m_pGame->CreateShadowBuffer()))
            return false;
        m_pGame->StartGame(&m_Settings);
        return m_pGame->m_pMatch != nullptr;
    }

    // frames frames of dt seconds each.
    void Run(int frames, float dt = 0.01f)
    {
        for (int i = 0; i < frames; ++i)
        {
            s_fTime += dt;
            m_pGame->Update();
        }
    }

    // One whole frame as the application's draw hook makes it.
    void DrawFrame()
    {
        m_pDevice->BeginScene();
        m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        m_pGame->DrawScene();
        m_pDevice->EndScene();
    }

    void Stop()
    {
        if (m_pGame)
        {
            m_pGame->ReleaseShadowBuffer();
            m_pGame->Shutdown();
            m_pGame.reset();
        }
        for (auto& [name, texture] : m_Textures)
            GfxSafeRelease(texture);
        m_Textures.clear();
        if (s_pCurrent == this)
            s_pCurrent = nullptr;
    }

    OmbrixOut& Game() { return *m_pGame; }
    SphereBody& Sphere(int i) { return m_pGame->m_Physics.m_pSpheres[i]; }
    GfxTexture* Texture(const char* name) const
    {
        auto it = m_Textures.find(name);
        return it == m_Textures.end() ? nullptr : it->second;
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
    bool Project(const Vec3& p, int width, int height, int* x, int* y) const
    {
        Vec4 clip = Vec3Transform(p, m_pGame->m_matViewProj);
        if (!(clip.w > 0.0f))
            return false;
        *x = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(width));
        *y = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(height));
        return *x >= 0 && *x < width && *y >= 0 && *y < height;
    }

    GameLaunchRecord m_Launch;
    MatchSettings m_Settings;
    ControllerState m_Controllers[MAX_SIDES];

private:
    GfxTexture* MakeTexture(uint32_t argb, uint32_t size)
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

    static float AppTime() { return s_fTime; }
    static GfxTexture* FindTexture(const char* name, int)
    {
        return s_pCurrent != nullptr && name != nullptr ? s_pCurrent->Texture(name) : nullptr;
    }

    static inline SceneRig* s_pCurrent = nullptr;
    static inline float s_fTime = 1.0f;

    GfxDevice* m_pDevice = nullptr;
    std::map<std::string, GfxTexture*> m_Textures;
    std::unique_ptr<OmbrixOut> m_pGame;
};
