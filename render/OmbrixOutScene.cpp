// The scene passes: backdrop, pitch, goals, posts, spheres, shadows and trails.
#include "render/OmbrixOut.h"

#include <algorithm>

uint8_t g_bSphereSpecular = 1;
uint8_t g_bSphereShadows = 1;
Vec4 g_vPostEyePoint = {0.0f, 0.0f, 0.0f, 0.0f};
const GfxColorValue g_TrailColors[5] = {
    {0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
};

namespace
{

constexpr uint32_t MESH_STRIDE = sizeof(MeshVertex);
constexpr uint32_t SCREEN_STRIDE = sizeof(ScreenVertex);

// Quads of the unit box in m_pWallVB.
constexpr int QUAD_FLOOR = 0;
constexpr int QUAD_WALL_X_MIN = 2;
constexpr int QUAD_WALL_Z_MAX = 5;
constexpr int QUAD_TOP = 8;
constexpr int QUAD_SIDE_X_MIN = 9;
constexpr int QUAD_SIDE_Z_MAX = 12;

// The backdrop box: 6300 wide and deep, 3150 high, centred on the origin.
constexpr float BACKDROP_WIDTH = 6300.0f;
constexpr float BACKDROP_HEIGHT = 3150.0f;

// The band under the pitch edge reaches size.y / 37.5 down; negative, so the faces turn
// to be seen from outside.
constexpr float SIDE_BAND_Y_SCALE = -1.0f / 37.5f;
constexpr float SIDE_BAND_GREY = 0.3f;

// A sphere shows (and casts a shadow) only while nearly opaque.
constexpr float VISIBLE_ALPHA = 0.99f;
// Shadow quads float this far above the floor so the depth test keeps them.
constexpr float SHADOW_LIFT = 0.03f;
// Floors that take a shadow: the centre at least this far above them, and at most this
// share of the light's height.
constexpr float SHADOW_MIN_FLOOR_DIST = 1.0f;
constexpr float SHADOW_MAX_FLOOR_SHARE = 0.9f;
constexpr int SHADOW_PLATFORM_LIMIT = 5;
constexpr int SHADOW_ALWAYS_PLATFORM = 4;
constexpr int SHADOW_VERTEX_CAPACITY = static_cast<int>(SHADOW_VB_BYTES / sizeof(MeshVertex));

// Trails: a kick's trail lasts 0.7 s and fades over its last 0.3 s.
constexpr float TRAIL_LIFE = 0.7f;
constexpr float TRAIL_FADE = 0.3f;
constexpr float TRAIL_FADE_RATE = 3.3333333f;
constexpr float TRAIL_ALPHA_STEP = 0.0011666666f;  // 0.035 / 30
constexpr int TRAIL_DISC_TRIANGLES = 30;
constexpr int TRAIL_PLAYER_SLOTS = 4;

// Goal frames are drawn 0.1 darker than their player, nets 0.1 lighter.
constexpr float FRAME_SHADE = 0.1f;
constexpr int BOX_COLOUR_COUNT = 4;
constexpr int MARKING_COLOUR = 2;
// Nets: the last one turns to face the other way; half of the 200-segment disc.
constexpr float NET_TURN = 3.14159265f;
constexpr int NET_DISC_TRIANGLES = 100;

// Corner posts: the first four cylinder slots.
constexpr int CORNER_POST_SLOTS = 4;
// Platform sides: the first four platforms.
constexpr int SIDE_PLATFORM_SLOTS = 4;

const Matrix4 SPECULAR_TEXTURE_MATRIX = {{{0.5f, 0.0f, 0.0f, 0.0f},
                                          {0.0f, 0.5f, 0.0f, 0.0f},
                                          {0.0f, 0.0f, 1.0f, 0.0f},
                                          {0.5f, 0.5f, 0.0f, 1.0f}}};
const Matrix4 POST_TEXTURE_MATRIX = {{{1.0f / 3.0f, 0.0f, 0.0f, 0.0f},
                                      {0.0f, 1.0f, 0.0f, 0.0f},
                                      {0.0f, 0.0f, 1.0f, 0.0f},
                                      {0.0f, 0.0f, 0.0f, 1.0f}}};

void SetVSMatrix(uint32_t reg, const Matrix4& m)
{
    Matrix4 t = MatrixTranspose(m);
    g_pRenderDevice->SetVertexShaderConstantF(reg, &t.m[0][0], 4);
}

void SetVSVector(uint32_t reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    g_pRenderDevice->SetVertexShaderConstantF(reg, v, 1);
}

void SetPSVector(uint32_t reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    g_pRenderDevice->SetPixelShaderConstantF(reg, v, 1);
}

void SetMaterial(const GfxColorValue& diffuse, const GfxColorValue& ambient)
{
    GfxMaterial material = {};
    material.m_Diffuse = diffuse;
    material.m_Ambient = ambient;
    g_pRenderDevice->SetMaterial(&material);
}

void SetRenderState(GfxRenderStateType state, uint32_t value) { g_pRenderDevice->SetRenderState(state, value); }

// (p, 1) in the frame of m; a frame without an inverse leaves p as it is.
Vec4 PointInFrame(const Vec3& p, const Matrix4& m)
{
    Matrix4 inverse = MatrixIdentity();
    MatrixInverse(&inverse, nullptr, m);
    return Vec4Transform({p.x, p.y, p.z, 1.0f}, inverse);
}

void DrawQuad(int quad)
{
    g_pRenderDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, static_cast<uint32_t>(4 * quad), 2);
}

// Entries 0 and 1 of a box or net colour table: the players' colours, shifted.
void SetPlayerColours(const OmbrixOut& game, GfxColorValue* table, float shift)
{
    for (int side = 0; side < 2 && side < game.m_Physics.m_iSphereCount; ++side)
    {
        const float* pc = game.m_Physics.m_pSpheres[side].m_Colour.m_fColour;
        table[side] = {pc[0] + shift, pc[1] + shift, pc[2] + shift, 1.0f};
    }
}

// A colour index outside the table draws in the markings' colour.
int ColourIndex(int index) { return index >= 0 && index < BOX_COLOUR_COUNT ? index : MARKING_COLOUR; }

// Material or ground-program constants of a goal frame, marking or net piece: diffuse
// half the colour, ambient 0.3 of it (doubled on the fixed path). The ground program
// scales the unit box itself (c10), so a box hands the light over in its frame without
// the scale (lightFrame); a net piece in the frame of its whole world matrix.
void SetBoxLook(const OmbrixOut& game, const GfxColorValue& c, const Matrix4& world, const Matrix4& lightFrame,
                const Vec3& size)
{
    const GfxColorValue a = {0.3f * c.r, 0.3f * c.g, 0.3f * c.b, 0.3f * c.a};
    if (game.m_iShaderLevel > 0)
    {
        SetVSMatrix(0, world * game.m_matViewProj);
        Vec4 light = PointInFrame(game.m_pMatch->m_vLightPos, lightFrame);
        SetVSVector(8, light.x, light.y, light.z, light.w);
        SetVSVector(10, size.x, size.y, size.z, 1.0f);
        SetPSVector(0, a.r, a.g, a.b, a.a);
        SetPSVector(1, c.r, c.g, c.b, c.a);
    }
    else
    {
        SetMaterial({0.5f * c.r, 0.5f * c.g, 0.5f * c.b, c.a}, {2.0f * a.r, 2.0f * a.g, 2.0f * a.b, 2.0f * a.a});
        g_pRenderDevice->SetTransform(GFX_TS_WORLD, &world);
    }
}

// The flat-colour programs over positions only: platform sides, trails, walls.
void BindColorPass(const OmbrixOut& game)
{
    g_pRenderDevice->SetVertexShader(game.m_pColorVS);
    g_pRenderDevice->SetPixelShader(game.m_pColorPS);
    g_pRenderDevice->SetVertexDeclaration(game.m_pPositionDecl);
}

void DrawTrail(OmbrixOut& game, int sphere, int slot)
{
    const SphereBody& body = game.m_Physics.m_pSpheres[sphere];
    float age = body.m_fKickAge + TRAIL_LIFE;
    if (age < 0.0f)
        return;
    const GfxColorValue& colour = g_TrailColors[slot];
    const Matrix4 facing = game.m_pCameraView->m_matInverseView * body.m_mScale;
    const Vec3* points = game.m_Physics.m_vTrails[slot];
    bool shader = game.m_iShaderLevel > 0;

    // One disc at a point, its alpha from its place along the trail (30 at the newest).
    auto drawDisc = [&](const Vec3& at, float place) {
        float alpha = place * TRAIL_ALPHA_STEP;
        if (age < TRAIL_FADE)
            alpha = alpha * age * TRAIL_FADE_RATE;
        if (body.m_iKind == BODY_BALL)
            alpha = alpha * 2.0f;
        Matrix4 world = facing;
        world.m[3][0] = at.x;
        world.m[3][1] = at.y;
        world.m[3][2] = at.z;
        world.m[3][3] = 1.0f;
        if (shader)
        {
            SetVSMatrix(0, world * game.m_matViewProj);
            SetVSVector(4, colour.r, colour.g, colour.b, alpha);
        }
        else
        {
            SetMaterial({0.0f, 0.0f, 0.0f, alpha}, {colour.r, colour.g, colour.b, alpha});
            g_pRenderDevice->SetTransform(GFX_TS_WORLD, &world);
        }
        g_pRenderDevice->DrawPrimitive(GFX_PT_TRIANGLEFAN, 0, TRAIL_DISC_TRIANGLES);
    };

    for (int i = 0; i < TRAIL_LENGTH; ++i)
    {
        drawDisc(points[i], static_cast<float>(TRAIL_LENGTH - i));
        if (i < TRAIL_LENGTH - 1)
        {
            Vec3 mid = (points[i] + points[i + 1]) * 0.5f;
            drawDisc(mid, static_cast<float>(TRAIL_LENGTH) - (static_cast<float>(i) + 0.5f));
        }
    }
}

}  // namespace

void OmbrixOut::DrawScene()
{
    if (m_pMatch == nullptr)
        return;
    GfxDevice* dev = g_pRenderDevice;
    const bool shader = m_iShaderLevel > 0;

    // Reset what every pass relies on.
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    dev->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    dev->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    dev->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    dev->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    dev->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    dev->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    dev->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    dev->SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_LINEAR);
    dev->SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
    dev->SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    dev->SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    SetRenderState(GFX_RS_DITHERENABLE, 1);
    SetRenderState(GFX_RS_ZENABLE, GFX_ZB_TRUE);
    SetRenderState(GFX_RS_STENCILENABLE, 0);
    SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    SetRenderState(GFX_RS_ALPHATESTENABLE, 0);
    SetRenderState(GFX_RS_LIGHTING, 0);
    SetRenderState(GFX_RS_TEXTUREFACTOR, GfxColorArgb(255, 255, 255, 255));

    // Backdrop, with the view of the match's start.
    if (shader)
    {
        dev->SetVertexShader(m_pTexturedVS);
        dev->SetPixelShader(m_pTexturedPS);
        dev->SetVertexDeclaration(m_pMeshDecl);
        SetPSVector(0, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        dev->SetTransform(GFX_TS_VIEW, &m_matSavedView);
        dev->SetFVF(MESH_VERTEX_FVF);
    }
    dev->SetStreamSource(0, m_pWallVB, 0, MESH_STRIDE);
    dev->SetTexture(0, m_pTextures[TEX_BACK]);
    DrawBackdrop();

    // Lit state of the spheres; the fixed path adds a highlight looked up by the
    // camera-space normal on stage 1.
    if (shader)
    {
        dev->SetVertexShader(m_pLitVS);
        dev->SetPixelShader(m_iShaderLevel >= 2 ? m_pLitPS20 : m_pLitPS11);
    }
    else
    {
        if (g_bSphereSpecular)
        {
            dev->SetTexture(1, m_pTextures[TEX_SPECULAR]);
            dev->SetTextureStageState(1, GFX_TSS_TEXCOORDINDEX, GFX_TSS_TCI_CAMERASPACENORMAL);
            dev->SetTextureStageState(1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
            dev->SetTransform(GFX_TS_TEXTURE1, &SPECULAR_TEXTURE_MATRIX);
            dev->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_ADD);
            dev->SetTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
            dev->SetTextureStageState(1, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
            dev->SetSamplerState(1, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
            dev->SetSamplerState(1, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
        }
        dev->SetTransform(GFX_TS_VIEW, &m_pCameraView->m_matView);
        SetRenderState(GFX_RS_LIGHTING, 1);
        SetRenderState(GFX_RS_NORMALIZENORMALS, 1);
    }

    // Spheres: players on mesh 0; DrawSpheres switches to mesh 1 at the first ball.
    dev->SetTexture(0, m_pTextures[TEX_SPHERE]);
    m_iSphereMesh = 0;
    dev->SetStreamSource(0, m_pSphereVB[0], 0, MESH_STRIDE);
    dev->SetIndices(m_pSphereIB[0]);
    DrawSpheres();
    if (!shader && g_bSphereSpecular)
    {
        dev->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
        dev->SetTexture(1, nullptr);
    }
    dev->SetIndices(nullptr);

    // Corner posts; the fixed path stretches the post texture three times around.
    if (m_iMode == MODE_FOOTBALL)
    {
        if (!shader)
        {
            dev->SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
            dev->SetTransform(GFX_TS_TEXTURE0, &POST_TEXTURE_MATRIX);
        }
        DrawCornerPosts();
        if (!shader)
            dev->SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
    }

    // Pitch, which leaves stencil 1 on its visible pixels.
    if (shader)
    {
        dev->SetVertexShader(m_pGroundVS);
        dev->SetPixelShader(m_pGroundPS);
    }
    DrawPitch();

    // Goal frames, markings and nets, blended.
    SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    dev->SetTexture(0, m_pTextures[TEX_WHITE]);
    DrawBoxes();
    DrawNets();
    SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);

    // Flat colour passes.
    dev->SetTexture(1, nullptr);
    dev->SetTexture(0, nullptr);
    if (shader)
        BindColorPass(*this);
    else
        SetRenderState(GFX_RS_NORMALIZENORMALS, 0);
    DrawPlatformSides();

    // Sphere shadows, only where the pitch left its stencil mark.
    if (g_bSphereShadows)
    {
        SetRenderState(GFX_RS_ZWRITEENABLE, 0);
        dev->SetStreamSource(0, m_pShadowVB, 0, MESH_STRIDE);
        dev->SetIndices(m_pShadowIB);
        dev->SetTexture(0, m_pTextures[TEX_CIRCLE_SHADOW]);
        if (shader)
        {
            dev->SetVertexShader(m_pTexturedVS);
            dev->SetPixelShader(m_pTexturedPS);
            dev->SetVertexDeclaration(m_pMeshDecl);
        }
        SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
        SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        SetRenderState(GFX_RS_STENCILENABLE, 1);
        SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_LESS);
        SetRenderState(GFX_RS_STENCILREF, 0);
        SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
        DrawSphereShadows();
        SetRenderState(GFX_RS_STENCILENABLE, 0);
        dev->SetTexture(0, nullptr);
        SetRenderState(GFX_RS_ZWRITEENABLE, 1);
        // m_pShadowIB stays bound: the heads-up display draws its glyph quads with it.
        if (shader)
            BindColorPass(*this);
    }

    // Trails, additive.
    SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    dev->SetStreamSource(0, m_pDiscVB[1], 0, MESH_STRIDE);
    DrawTrails();
    SetRenderState(GFX_RS_ZWRITEENABLE, 1);

    // Arena walls, additive one-one.
    dev->SetStreamSource(0, m_pWallVB, 0, MESH_STRIDE);
    SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_ONE);
    SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    DrawWalls();
    SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);

    // Heads-up display: pre-transformed glyphs; the colour pass's vertex program
    // stays bound and the device draws such vertices without programs.
    dev->SetTexture(0, m_pTextures[TEX_SHADOW_TEXT]);
    dev->SetStreamSource(0, m_pTextVB, 0, SCREEN_STRIDE);
    dev->SetFVF(SCREEN_VERTEX_FVF);
    if (shader)
        dev->SetPixelShader(nullptr);
    DrawHud();

    // End; blending stays on until the next frame's reset.
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    SetRenderState(GFX_RS_ZENABLE, GFX_ZB_FALSE);
    SetRenderState(GFX_RS_STENCILENABLE, 0);
    SetRenderState(GFX_RS_ALPHATESTENABLE, 0);
    SetRenderState(GFX_RS_LIGHTING, 0);
}

void OmbrixOut::DrawBackdrop()
{
    SetRenderState(GFX_RS_ZENABLE, GFX_ZB_FALSE);
    SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    Matrix4 world = MatrixTranslation(0.0f, -0.5f, 0.0f) * MatrixScaling(BACKDROP_WIDTH, BACKDROP_HEIGHT, BACKDROP_WIDTH);
    if (m_iShaderLevel > 0)
    {
        SetVSMatrix(0, world * m_matSavedView * m_matProjection);
        SetVSVector(4, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        g_pRenderDevice->SetTransform(GFX_TS_WORLD, &world);
    }
    // The far wall, facing the camera, then the floor.
    DrawQuad(QUAD_WALL_Z_MAX);
    DrawQuad(QUAD_FLOOR);
    SetRenderState(GFX_RS_ZENABLE, GFX_ZB_TRUE);
    SetRenderState(GFX_RS_ZWRITEENABLE, 1);
}

void OmbrixOut::DrawPitch()
{
    // Every visible pitch pixel counts up from the cleared 0 to 1; the shadow and wall
    // passes test that mark.
    SetRenderState(GFX_RS_STENCILENABLE, 1);
    SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_INCR);
    SetRenderState(GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP);
    SetRenderState(GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP);
    g_pRenderDevice->SetStreamSource(0, m_pWallVB, 0, MESH_STRIDE);
    g_pRenderDevice->SetTexture(0, m_pTextures[TEX_BOARD_SURFACE]);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    DrawPlatform(white, 0);
    SetRenderState(GFX_RS_STENCILENABLE, 0);
}

void OmbrixOut::DrawPlatform(const float* colour, int platform)
{
    const Platform& p = m_Physics.m_Platforms[platform];
    Matrix4 world = p.m_mScale * p.m_mWorld;
    if (m_iShaderLevel > 0)
    {
        SetVSMatrix(0, world * m_matViewProj);
        // The ground program scales the unit box itself, so the light goes into the
        // platform's frame without its scale.
        Vec4 light = PointInFrame(m_pMatch->m_vLightPos, p.m_mWorld);
        SetVSVector(8, light.x, light.y, light.z, light.w);
        SetVSVector(10, p.m_vScale.x, p.m_vScale.y, p.m_vScale.z, 1.0f);
        g_pRenderDevice->SetVertexShaderConstantF(11, p.m_vTexScale, 1);
        g_pRenderDevice->SetVertexShaderConstantF(12, p.m_vTexOffset, 1);
        SetPSVector(0, 0.3f, 0.3f, 0.3f, 1.0f);
        g_pRenderDevice->SetPixelShaderConstantF(1, colour, 1);
    }
    else
    {
        GfxColorValue c = {colour[0], colour[1], colour[2], colour[3]};
        SetMaterial(c, c);
        g_pRenderDevice->SetTransform(GFX_TS_WORLD, &world);
    }
    DrawQuad(QUAD_FLOOR);
}

void OmbrixOut::DrawPlatformSides()
{
    int count = std::min(m_Physics.m_iPlatformCount, SIDE_PLATFORM_SLOTS);
    for (int k = 0; k < count; ++k)
    {
        const Platform& p = m_Physics.m_Platforms[k];
        if (p.m_bFrozen)
            continue;
        Matrix4 world = MatrixScaling(p.m_vSize.x, p.m_vSize.y * SIDE_BAND_Y_SCALE, p.m_vSize.z) * p.m_mWorld;
        if (m_iShaderLevel > 0)
        {
            SetVSMatrix(0, world * m_matViewProj);
            SetVSVector(4, SIDE_BAND_GREY, SIDE_BAND_GREY, SIDE_BAND_GREY, 1.0f);
        }
        else
        {
            SetMaterial({0.0f, 0.0f, 0.0f, 1.0f}, {SIDE_BAND_GREY, SIDE_BAND_GREY, SIDE_BAND_GREY, 1.0f});
            g_pRenderDevice->SetTransform(GFX_TS_WORLD, &world);
        }
        for (int q = QUAD_WALL_X_MIN; q <= QUAD_WALL_Z_MAX; ++q)
            DrawQuad(q);
    }
}

// The goal frames in their player's colour, the markings grey; a box that is not
// opaque writes no depth.
void OmbrixOut::DrawBoxes()
{
    SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GfxColorValue table[BOX_COLOUR_COUNT] = {
        {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, {0.9f, 0.9f, 0.2f, 1.0f}};
    SetPlayerColours(*this, table, -FRAME_SHADE);
    for (int b = 0; b < m_Physics.m_iBoxCount; ++b)
    {
        const Box& box = m_Physics.m_Boxes[b];
        GfxColorValue c = table[ColourIndex(box.m_iIndex)];
        c.a = box.m_fAlpha;
        bool seeThrough = box.m_fAlpha < 1.0f;
        if (seeThrough)
            SetRenderState(GFX_RS_ZWRITEENABLE, 0);
        SetBoxLook(*this, c, box.m_mScale * box.m_mWorld, box.m_mWorld, box.m_vScale);
        for (int q = QUAD_SIDE_X_MIN; q <= QUAD_SIDE_Z_MAX; ++q)
            DrawQuad(q);
        if (box.m_bDrawTop)
            DrawQuad(QUAD_TOP);
        if (seeThrough)
            SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    }
    SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
}

void OmbrixOut::DrawCornerPosts()
{
    g_pRenderDevice->SetStreamSource(0, m_pCylinderVB[0], 0, MESH_STRIDE);
    g_pRenderDevice->SetTexture(0, m_pTextures[TEX_POLE]);
    // Football fills the first four slots; a scene with fewer cylinders draws no stale ones.
    int count = std::min(m_Physics.m_iCylinderCount, CORNER_POST_SLOTS);
    for (int k = 0; k < count; ++k)
    {
        const Cylinder& post = m_Physics.m_Cylinders[k];
        if (post.m_bFrozen)
            continue;
        Matrix4 world = post.m_mScale * post.m_mWorld;
        if (m_iShaderLevel > 0)
        {
            SetVSMatrix(0, world * m_matViewProj);
            Vec4 light = PointInFrame(m_pMatch->m_vLightPos, world);
            SetVSVector(8, light.x, light.y, light.z, light.w);
            g_pRenderDevice->SetVertexShaderConstantF(9, &g_vPostEyePoint.x, 1);
            SetPSVector(0, 0.3f, 0.3f, 0.3f, 1.0f);
            SetPSVector(1, 1.0f, 1.0f, 1.0f, 1.0f);
            SetPSVector(2, 0.0f, 0.0f, 0.0f, 0.0f);  // no highlight on the posts
        }
        else
        {
            SetMaterial({1.0f, 1.0f, 1.0f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f});
            g_pRenderDevice->SetTransform(GFX_TS_WORLD, &world);
        }
        g_pRenderDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, static_cast<uint32_t>(m_CylinderDraw[1]));
    }
}

// Goal nets exist only when the match builds arc walls; football builds none.
void OmbrixOut::DrawNets()
{
    SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GfxColorValue table[BOX_COLOUR_COUNT] = {
        {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.2f, 0.2f, 0.9f, 1.0f}, {0.9f, 0.9f, 0.2f, 1.0f}};
    SetPlayerColours(*this, table, FRAME_SHADE);
    bool drewAny = false;
    for (int w = 0; w < m_Physics.m_iArcWallCount; ++w)
    {
        const ArcWall& net = m_Physics.m_ArcWalls[w];
        if (!(net.m_fAlpha < 1.0f))
            continue;
        GfxColorValue c = table[ColourIndex(net.m_iIndex)];
        c.a = net.m_fAlpha;
        Matrix4 world = net.m_mScale * net.m_mWorld;
        if (w == m_Physics.m_iArcWallCount - 1)
            world = MatrixRotationY(NET_TURN) * world;
        const Matrix4 wide = MatrixScaling(2.0f, 1.0f, 2.0f) * world;
        g_pRenderDevice->SetStreamSource(0, m_pCylinderVB[0], 0, MESH_STRIDE);
        SetBoxLook(*this, c, world, world, net.m_vScale);
        g_pRenderDevice->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, static_cast<uint32_t>(m_CylinderDraw[1]));
        g_pRenderDevice->SetStreamSource(0, m_pWallVB, 0, MESH_STRIDE);
        SetBoxLook(*this, c, wide, wide, net.m_vScale);
        DrawQuad(QUAD_SIDE_X_MIN);
        g_pRenderDevice->SetStreamSource(0, m_pDiscVB[0], 0, MESH_STRIDE);
        g_pRenderDevice->DrawPrimitive(GFX_PT_TRIANGLEFAN, 0, NET_DISC_TRIANGLES);
        drewAny = true;
    }
    // The platform sides that follow draw from the wall quads.
    if (drewAny)
        g_pRenderDevice->SetStreamSource(0, m_pWallVB, 0, MESH_STRIDE);
    SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
}

// Players first on mesh 0 with "Sphere"; the first ball switches the pass to the ball
// mesh and "Sphere2" for the rest of the frame.
void OmbrixOut::DrawSpheres()
{
    bool ballLook = false;
    for (int j = 0; j < m_Physics.m_iSphereCount; ++j)
    {
        const SphereBody& s = m_Physics.m_pSpheres[j];
        if (s.m_bFrozen || s.m_fAlpha < VISIBLE_ALPHA)
            continue;
        if (!ballLook && s.m_iKind > BODY_CYCLING)
        {
            ballLook = true;
            m_iSphereMesh = 1;
            g_pRenderDevice->SetStreamSource(0, m_pSphereVB[1], 0, MESH_STRIDE);
            g_pRenderDevice->SetIndices(m_pSphereIB[1]);
            g_pRenderDevice->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
            g_pRenderDevice->SetTexture(0, m_pTextures[TEX_SPHERE2]);
        }
        DrawSphere(j);
    }
}

void OmbrixOut::DrawSphere(int sphere)
{
    const SphereBody& s = m_Physics.m_pSpheres[sphere];
    float r = 1.0f, g = 1.0f, b = 1.0f;
    if (s.m_iKind == BODY_PLAYER)
    {
        r = s.m_Colour.m_fColour[0];
        g = s.m_Colour.m_fColour[1];
        b = s.m_Colour.m_fColour[2];
    }
    float a = s.m_fAlpha;
    GfxColorValue ambient = {0.3f * r, 0.3f * g, 0.3f * b, 1.0f};
    GfxColorValue diffuse = {r, g, b, a};
    if (m_iShaderLevel > 0)
    {
        SetVSMatrix(0, s.m_mWorld * m_matViewProj);
        Matrix4 inverse = MatrixIdentity();
        MatrixInverse(&inverse, nullptr, s.m_mWorld);
        const Vec3& light = m_pMatch->m_vLightPos;
        Vec4 l = Vec4Transform({light.x, light.y, light.z, 1.0f}, inverse);
        SetVSVector(8, l.x, l.y, l.z, l.w);
        // The highlight's eye point: the camera's offset carried to the light.
        Vec3 eye = Vec3TransformCoord(light + m_pCameraView->m_vOffset, inverse);
        SetVSVector(9, eye.x, eye.y, eye.z, 1.0f);
        SetPSVector(0, ambient.r, ambient.g, ambient.b, ambient.a);
        SetPSVector(1, diffuse.r, diffuse.g, diffuse.b, diffuse.a);
        SetPSVector(2, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        SetMaterial(diffuse, ambient);
        g_pRenderDevice->SetTransform(GFX_TS_WORLD, &s.m_mWorld);
    }
    const MeshDrawRecord& mesh = m_SphereDraw[m_iSphereMesh];
    g_pRenderDevice->DrawIndexedPrimitive(GFX_PT_TRIANGLESTRIP, 0, static_cast<uint32_t>(mesh.m_iMinVertex),
                                          static_cast<uint32_t>(mesh.m_iVertexCount),
                                          static_cast<uint32_t>(mesh.m_iStartIndex),
                                          static_cast<uint32_t>(mesh.m_iPrimitiveCount));
}

void OmbrixOut::DrawSphereShadows()
{
    // Without a ready shadow buffer only the shadows go missing.
    if (m_pShadowVB == nullptr)
        return;
    void* data = nullptr;
    if (GfxFailed(m_pShadowVB->Lock(0, 0, &data, GFX_LOCK_DISCARD)) || data == nullptr)
        return;
    MeshVertex* out = static_cast<MeshVertex*>(data);
    int vertexCount = 0;
    int triangleCount = 0;
    const Vec3 L = m_pMatch->m_vLightPos;
    bool cast[MAX_SPHERES] = {};
    const int platforms = std::min(m_Physics.m_iPlatformCount, SHADOW_PLATFORM_LIMIT);

    for (int j = 0; j < m_Physics.m_iSphereCount && j < MAX_SPHERES; ++j)
    {
        SphereBody& s = m_Physics.m_pSpheres[j];
        if (s.m_bFrozen || s.m_fAlpha < VISIBLE_ALPHA)
            continue;
        const Vec3 p = s.m_vPos;
        const float radius = s.m_fRadius;
        const Vec3 toLight = L - p;
        const float dist = Vec3Length(toLight);
        // A sphere at the light or without size has no shadow frame.
        if (!(dist > 0.0f) || !(radius > 0.0f))
            continue;
        const Vec3 u = toLight / dist;
        const Vec3 n = -u;
        const Vec3 t1 = Vec3Normalize(Vec3{1.0f, 0.0f, 0.0f} - u * u.x);
        if (Vec3LengthSq(t1) == 0.0f)
            continue;  // level with the light on the x axis
        const Vec3 t2 = Vec3Cross(t1, n);
        const float scale = dist / (2.0f * radius);
        s.m_fShadowScale = scale;
        s.m_mShadow = {{{t1.x, t2.x, n.x / scale, 0.0f},
                        {t1.y, t2.y, n.y / scale, 0.0f},
                        {t1.z, t2.z, n.z / scale, 0.0f},
                        {-Vec3Dot(t1, L), -Vec3Dot(t2, L), -Vec3Dot(n, L) / scale, 1.0f}}};
        cast[j] = true;

        for (int k = 0; k < platforms; ++k)
        {
            if (k != SHADOW_ALWAYS_PLATFORM)
            {
                float floorDist = s.m_fFaceDist[k][FACE_FLOOR];
                if (!s.m_bInsidePlatform[k] || p.y > L.y || floorDist < SHADOW_MIN_FLOOR_DIST ||
                    floorDist > SHADOW_MAX_FLOOR_SHARE * L.y)
                    continue;
            }
            if (vertexCount + 4 > SHADOW_VERTEX_CAPACITY)
                break;
            const Platform& platform = m_Physics.m_Platforms[k];
            const Plane& F = platform.m_WorldPlanes[FACE_FLOOR];
            if (F.b == 0.0f)
                continue;  // an upright floor: no height to put the shadow at
            const Vec3 nx = {platform.m_WorldPlanes[FACE_X_MIN].a, platform.m_WorldPlanes[FACE_X_MIN].b,
                             platform.m_WorldPlanes[FACE_X_MIN].c};
            const Vec3 nz = {platform.m_WorldPlanes[FACE_Z_MIN].a, platform.m_WorldPlanes[FACE_Z_MIN].b,
                             platform.m_WorldPlanes[FACE_Z_MIN].c};
            const Vec3 X = Vec3Normalize(nx - u * Vec3Dot(u, nx));
            const Vec3 Z = Vec3Normalize(nz - u * Vec3Dot(u, nz));
            const Vec3 corners[4] = {p + radius * (-X - Z), p + radius * (-X + Z), p + radius * (X - Z),
                                     p + radius * (X + Z)};
            MeshVertex quad[4];
            bool degenerate = false;
            for (int c = 0; c < 4 && !degenerate; ++c)
            {
                const Vec3& corner = corners[c];
                const Vec3 e = corner - L;
                float divisor = F.a * e.x + F.b * e.y + F.c * e.z;
                if (divisor == 0.0f)
                {
                    degenerate = true;
                    break;
                }
                float t = -(F.a * corner.x + F.b * corner.y + F.c * corner.z + F.d) / divisor;
                float x = corner.x + t * e.x;
                float z = corner.z + t * e.z;
                float y = -(F.a * x + F.c * z + F.d) / F.b + SHADOW_LIFT;
                Vec4 q = Vec3Transform({x, y, z}, s.m_mShadow);
                if (q.z == 0.0f)
                {
                    degenerate = true;
                    break;
                }
                quad[c] = {x, y, z, F.a, F.b, F.c, q.x / q.z + 0.5f, q.y / q.z + 0.5f};
            }
            if (degenerate)
                continue;
            std::copy(quad, quad + 4, out + vertexCount);
            vertexCount += 4;
            triangleCount += 2;
        }
    }
    m_pShadowVB->Unlock();
    if (triangleCount == 0)
        return;

    const Matrix4 identity = MatrixIdentity();
    if (m_iShaderLevel > 0)
    {
        SetVSMatrix(0, m_matViewProj);  // the quads are in world space already
        SetVSVector(4, 1.0f, 1.0f, 1.0f, 1.0f);
        SetPSVector(0, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        SetMaterial({0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
        g_pRenderDevice->SetTransform(GFX_TS_WORLD, &identity);
    }
    g_pRenderDevice->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(vertexCount), 0,
                                          static_cast<uint32_t>(triangleCount));
    if (m_iShaderLevel == 0)
    {
        // The fixed path's projective lookup of the cylinder shadows (another game mode)
        // reads the matrix with the radius added to its x and y translation.
        for (int j = 0; j < m_Physics.m_iSphereCount && j < MAX_SPHERES; ++j)
        {
            if (!cast[j])
                continue;
            SphereBody& s = m_Physics.m_pSpheres[j];
            s.m_mShadow.m[3][0] += s.m_fRadius;
            s.m_mShadow.m[3][1] += s.m_fRadius;
        }
    }
}

void OmbrixOut::DrawTrails()
{
    // Player trails live in slots 0 to 3, one per player; the active ball's in slot 4.
    int players = g_pMatchSettings != nullptr ? g_pMatchSettings->m_iPlayerCount : 0;
    players = std::min({players, TRAIL_PLAYER_SLOTS, m_Physics.m_iSphereCount});
    for (int d = 0; d < players; ++d)
        DrawTrail(*this, d, d);
    int ball = m_pMatch->m_iActiveBall;
    if (ball >= 0 && ball < m_Physics.m_iSphereCount)
        DrawTrail(*this, ball, TRAIL_BALL_SLOT);
}

// Shadows cast on cylinders belong to a game mode this program never enters.
void OmbrixOut::DrawCylindersShadowed() {}
