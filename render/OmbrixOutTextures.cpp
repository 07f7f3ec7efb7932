// Texture handles asked by object name at every match start, and light 0.
#include <cmath>

#include "render/OmbrixOut.h"

const char* const g_TextureNames[TEX_NAMED_COUNT] = {
    "Sphere", "Sphere2", "Sphere3", "Back", "Pole", "BoardSurface", "White", "CircleShadow", "Specular", "ShadowText",
};

namespace
{
constexpr float LIGHT_RANGE = 10000.0f;
}

void OmbrixOut::ClearTextureHandles()
{
    for (GfxTexture*& texture : m_pTextures)
        texture = nullptr;
}

void OmbrixOut::AcquireTextures()
{
    ClearTextureHandles();
    if (m_pLaunch == nullptr || m_pLaunch->m_pfnFindTexture == nullptr)
        return;
    // Football asks only the common names and the pitch surface; the board and pickup
    // groups belong to modes this game never enters. A null answer is not an error.
    for (int slot = 0; slot < TEX_NAMED_COUNT; ++slot)
    {
        int group = slot == TEX_BOARD_SURFACE ? TEXGROUP_GROUND : TEXGROUP_COMMON;
        m_pTextures[slot] = m_pLaunch->m_pfnFindTexture(g_TextureNames[slot], group);
    }
}

void OmbrixOut::SetupLight()
{
    if (m_pMatch == nullptr)
        return;
    m_Light = GfxLight{};
    m_Light.m_Type = GFX_LIGHT_POINT;
    m_Light.m_Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Light.m_Specular = {0.0f, 0.0f, 0.0f, 0.0f};
    m_Light.m_Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Light.m_vPosition = m_pMatch->m_vLightPos;
    m_Light.m_vDirection = {0.0f, -1.0f, 0.0f};
    m_Light.m_fRange = LIGHT_RANGE;
    m_Light.m_fFalloff = 0.0f;
    m_Light.m_fAttenuation0 = 1.0f;
    m_Light.m_fAttenuation1 = 0.0f;
    m_Light.m_fAttenuation2 = 0.0f;
    m_Light.m_fTheta = 0.0f;
    m_Light.m_fPhi = 0.0f;
    if (g_pRenderDevice == nullptr)
        return;
    g_pRenderDevice->SetLight(0, &m_Light);
    g_pRenderDevice->LightEnable(0, true);
}

bool OmbrixOut::SphereShadowsCylinder(int sphere, int cylinder)
{
    if (m_pMatch == nullptr || sphere < 0 || sphere >= m_Physics.m_iSphereCount || cylinder < 0 ||
        cylinder >= m_Physics.m_iCylinderCount)
        return false;
    const SphereBody& body = m_Physics.m_pSpheres[sphere];
    const Cylinder& tube = m_Physics.m_Cylinders[cylinder];
    const Vec3 light = m_pMatch->m_vLightPos;
    const float top = tube.m_vPos.y + tube.m_fHeight;

    // The shadow falls on the tube when the sphere lies between the light and the
    // tube's top, and its centre, projected from the light onto the top's height,
    // lands within the tube's radius widened by the projected sphere radius.
    const float drop = light.y - body.m_vPos.y;
    if (drop <= 0.0f || body.m_vPos.y <= top)
        return false;
    const float stretch = (light.y - top) / drop;
    const float x = light.x + (body.m_vPos.x - light.x) * stretch;
    const float z = light.z + (body.m_vPos.z - light.z) * stretch;
    const float dx = x - tube.m_vPos.x;
    const float dz = z - tube.m_vPos.z;
    const float reach = tube.m_fOuterRadius + body.m_fRadius * stretch;
    return dx * dx + dz * dz < reach * reach;
}
