// The arena walls and goal-mouth flashes, drawn back to front as additive glows.
#include "render/OmbrixOut.h"

int g_WallOrder[4] = {2, 3, 4, 5};

namespace
{

constexpr int FIRST_WALL = 2;
constexpr int LAST_WALL = 5;
constexpr int NEAR_WALL = 4;  // the z-min wall, last under the football camera
constexpr float FLASH_INTENSITY = 0.3f;

// One quad of the wall buffer as a two-triangle strip, with the colour as the fixed
// path's material or the colour program's constant.
void DrawWallQuad(const OmbrixOut& game, const Matrix4& world, const float colour[4], int quad)
{
    GfxDevice* device = g_pRenderDevice;
    if (game.m_iShaderLevel > 0)
    {
        Matrix4 wvp = MatrixTranspose(world * game.m_matViewProj);
        device->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
        device->SetVertexShaderConstantF(4, colour, 1);
    }
    else
    {
        GfxMaterial material = {};
        material.m_Diffuse = {0.0f, 0.0f, 0.0f, colour[3]};
        material.m_Ambient = {colour[0], colour[1], colour[2], colour[3]};
        device->SetMaterial(&material);
        device->SetTransform(GFX_TS_WORLD, &world);
    }
    device->DrawPrimitive(GFX_PT_TRIANGLESTRIP, static_cast<uint32_t>(4 * quad), 2);
}

}  // namespace

void OmbrixOut::DrawWalls()
{
    GfxDevice* device = g_pRenderDevice;
    if (device == nullptr || m_pMatch == nullptr || m_Physics.m_iPlatformCount < 1)
        return;
    const Platform& pitch = m_Physics.m_Platforms[0];

    bool anyLit = false;
    for (int k = FIRST_WALL; k <= LAST_WALL; ++k)
        anyLit = anyLit || pitch.m_fWallFlash[k] > 0.0f || pitch.m_fMouthFlash[k] > 0.0f;
    if (!anyLit)
        return;

    // Back to front: the wall whose inward normal faces the camera first. Only a strictly
    // greater key moves, so walls with equal keys keep the order of the last call.
    Vec3 view = -m_pMatch->m_Camera.m_vOffset;
    auto key = [&](int face) { return PlaneDotNormal(pitch.m_WorldPlanes[face], view); };
    for (int i = 1; i < 4; ++i)
    {
        int face = g_WallOrder[i];
        float faceKey = key(face);
        int j = i;
        while (j > 0 && key(g_WallOrder[j - 1]) > faceKey)
        {
            g_WallOrder[j] = g_WallOrder[j - 1];
            --j;
        }
        g_WallOrder[j] = face;
    }

    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    const Vec3& size = pitch.m_vSize;

    // Goal-mouth panels in the owner's colour, just outside the wall.
    for (int face : g_WallOrder)
    {
        int owner = pitch.m_iFaceOwner[face];
        if (pitch.m_fMouthFlash[face] < 0.0f || owner < 0 || owner >= m_Physics.m_iSphereCount)
            continue;
        float i = FLASH_INTENSITY * pitch.m_fMouthFlash[face];
        const float* ownerColour = m_Physics.m_pSpheres[owner].m_Colour.m_fColour;
        float colour[4] = {ownerColour[0] * i, ownerColour[1] * i, ownerColour[2] * i, ownerColour[3] * i};
        Matrix4 scaling = face < NEAR_WALL ? MatrixScaling(size.x + 0.1f, 11.0f, 25.0f)
                                           : MatrixScaling(25.0f, 11.0f, size.z + 0.1f);
        DrawWallQuad(*this, scaling * pitch.m_mWorld, colour, face);
    }

    // The goal openings raise the stencil, visible or hidden, so the tall walls can
    // leave them clear.
    device->SetRenderState(GFX_RS_STENCILENABLE, 1);
    device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    device->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_INCR);
    device->SetRenderState(GFX_RS_STENCILZFAIL, GFX_STENCILOP_INCR);
    device->SetRenderState(GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Matrix4 openings = MatrixScaling(size.x, 13.5f, 30.0f);
    DrawWallQuad(*this, openings, zero, 2);
    DrawWallQuad(*this, openings, zero, 3);
    device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_GREATER);
    device->SetRenderState(GFX_RS_STENCILREF, 1);
    device->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);

    // Tall yellow walls: reference 1 passes only off the pitch and outside the openings;
    // from the near wall on, reference 2 lets the wall cover the pitch as well.
    for (int face : g_WallOrder)
    {
        if (pitch.m_fWallFlash[face] < 0.0f)
            continue;
        float i = FLASH_INTENSITY * pitch.m_fWallFlash[face];
        float colour[4] = {i, i, 0.0f, 0.0f};
        Matrix4 scaling;
        if (face < NEAR_WALL)
        {
            scaling = MatrixScaling(size.x, 75.0f, size.z - 4.5f);
        }
        else if (face == NEAR_WALL)
        {
            scaling = MatrixScaling(size.x - 4.5f, 75.0f, size.z + 0.1f);
            device->SetRenderState(GFX_RS_STENCILREF, 2);
        }
        else
        {
            scaling = MatrixScaling(size.x - 4.5f, 75.0f, size.z);
        }
        DrawWallQuad(*this, scaling * pitch.m_mWorld, colour, face);
    }

    device->SetRenderState(GFX_RS_STENCILENABLE, 0);
    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
}
