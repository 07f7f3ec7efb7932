// The game object: owns the physics world, the current match and every device object
// of the renderer; turns application time into frame time and draws the match.
#pragma once

#include <cstdint>

#include "match/BallGame.h"
#include "match/Camera.h"
#include "match/GameLaunchRecord.h"
#include "physics/MatchSettings.h"
#include "physics/PhysicsManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/math/Math3D.h"
#include "render/MeshDrawRecord.h"
#include "render/MeshVertex.h"
#include "render/PanelRect.h"
#include "render/ScreenVertex.h"

// The group a texture name is asked with; the application's lookup ignores it.
enum TextureGroup
{
    TEXGROUP_COMMON = 0,
    TEXGROUP_GROUND = 1,   // "BoardSurface"
    TEXGROUP_PICKUPS = 2,  // modes this game never enters
    TEXGROUP_BOARD = 3,
};

// Slots of OmbrixOut::m_pTextures for the names football asks for. The remaining slots
// belong to names of other game modes and stay null.
enum TextureSlot
{
    TEX_SPHERE = 0,
    TEX_SPHERE2,
    TEX_SPHERE3,
    TEX_BACK,
    TEX_POLE,
    TEX_BOARD_SURFACE,
    TEX_WHITE,
    TEX_CIRCLE_SHADOW,
    TEX_SPECULAR,
    TEX_SHADOW_TEXT,
    TEX_NAMED_COUNT,
};
constexpr int TEXTURE_SLOT_COUNT = 119;

// The name asked for each named slot, indexed by TextureSlot.
extern const char* const g_TextureNames[TEX_NAMED_COUNT];

// Buffer capacities, in bytes.
constexpr uint32_t WALL_VB_BYTES = 60 * sizeof(MeshVertex);      // 13 quads used
constexpr uint32_t BACK_VB_BYTES = 800 * sizeof(ScreenVertex);   // 45 panels used
constexpr uint32_t TEXT_VB_BYTES = 2000 * sizeof(ScreenVertex);  // 500 glyphs
constexpr uint32_t SHADOW_VB_BYTES = 2000 * sizeof(MeshVertex);  // 500 shadow quads
constexpr int QUAD_CAPACITY = 500;                               // quads of m_pShadowIB
constexpr uint32_t SHADOW_IB_BYTES = QUAD_CAPACITY * 6 * sizeof(uint16_t);
constexpr int WALL_QUAD_COUNT = 13;
constexpr int PANEL_COUNT = 45;
constexpr int SPHERE_MESH_COUNT = 2;
constexpr int CYLINDER_MESH_COUNT = 5;
constexpr int DISC_MESH_COUNT = 2;
constexpr int CYLINDER_STRIP_VERTICES = 402;  // one tube strip: 201 steps of two vertices
constexpr int CYLINDER_STRIP_COUNT = 3;       // outer wall, inner wall, top ring

// Rings and segments of each sphere mesh.
struct SphereMeshSize
{
    int m_iRings;
    int m_iSegments;
};
extern const SphereMeshSize g_SphereMeshSize[SPHERE_MESH_COUNT];

class OmbrixOut
{
public:
    OmbrixOut();
    ~OmbrixOut();
    OmbrixOut(const OmbrixOut&) = delete;
    OmbrixOut& operator=(const OmbrixOut&) = delete;

    // Life cycle and frame (OmbrixOut.cpp).
    HRESULT InitDeviceObjects(GameLaunchRecord* launch);
    void StartGame(MatchSettings* settings);
    void Update();
    HRESULT CreateShadowBuffer();
    void ReleaseShadowBuffer();
    void Shutdown();

    // Buffers and meshes (OmbrixOutMeshes.cpp).
    void BuildWallQuads();
    HRESULT CreateSphere();
    HRESULT CreateCylinder();
    void BuildBackQuads();
    void SetSpriteQuad(ScreenVertex* vertices, int first, const PanelRect* rect);

    // Shader programs and declarations (OmbrixOutShaders.cpp).
    HRESULT LoadShaders();

    // Textures and light (OmbrixOutTextures.cpp).
    void ClearTextureHandles();
    void AcquireTextures();
    void SetupLight();
    bool SphereShadowsCylinder(int sphere, int cylinder);

    // Scene passes (OmbrixOutScene.cpp).
    void DrawScene();
    void DrawBackdrop();
    void DrawPitch();
    void DrawPlatform(const float* colour, int platform);
    void DrawPlatformSides();
    void DrawBoxes();
    void DrawCornerPosts();
    void DrawNets();
    void DrawSpheres();
    void DrawSphere(int sphere);
    void DrawSphereShadows();
    void DrawTrails();
    void DrawCylindersShadowed();

    // Arena walls and goal-mouth flashes (OmbrixOutWalls.cpp).
    void DrawWalls();

    // Heads-up display (OmbrixOutHud.cpp).
    void DrawHud();

    int m_iMode;
    int m_iShaderLevel;
    BallGame* m_pMatch;
    Camera* m_pCameraView;
    PhysicsManager m_Physics;
    GameLaunchRecord* m_pLaunch;
    GfxVertexBuffer* m_pWallVB;
    GfxVertexBuffer* m_pBackVB;
    GfxVertexBuffer* m_pTextVB;
    GfxVertexBuffer* m_pSphereVB[SPHERE_MESH_COUNT];
    GfxIndexBuffer* m_pSphereIB[SPHERE_MESH_COUNT];
    GfxVertexBuffer* m_pShadowVB;
    GfxIndexBuffer* m_pShadowIB;
    GfxVertexBuffer* m_pCylinderVB[CYLINDER_MESH_COUNT];
    GfxVertexBuffer* m_pDiscVB[DISC_MESH_COUNT];
    MeshDrawRecord m_SphereDraw[SPHERE_MESH_COUNT];
    int m_CylinderDraw[4];
    GfxVertexShader* m_pLitVS;
    GfxPixelShader* m_pLitPS11;
    GfxPixelShader* m_pLitPS20;
    GfxVertexShader* m_pGroundVS;
    GfxPixelShader* m_pGroundPS;
    GfxVertexShader* m_pBlendVS;
    GfxPixelShader* m_pBlendPS;
    GfxVertexShader* m_pColorVS;
    GfxPixelShader* m_pColorPS;
    GfxVertexShader* m_pTexturedVS;
    GfxPixelShader* m_pTexturedPS;
    GfxVertexShader* m_pProjectVS;
    GfxPixelShader* m_pProjectPS;
    GfxVertexDeclaration* m_pPositionDecl;
    GfxVertexDeclaration* m_pMeshDecl;
    GfxTexture* m_pTextures[TEXTURE_SLOT_COUNT];
    GfxLight m_Light;
    Matrix4 m_matSavedView;
    Matrix4 m_matProjection;
    Matrix4 m_matInvView;
    Matrix4 m_matViewProj;
    Matrix4 m_matLightView;
    Matrix4 m_matLightProj;
    Matrix4 m_matLightViewProj;
    Matrix4 m_matLightTexture;
    float m_fLastTime;
    float m_fFrameTime;
    char m_szFps[20];
    int m_iSphereMesh;
    float m_fScaleX;
    float m_fScaleY;
};

// The device every drawing operation uses; set by InitDeviceObjects, cleared by Shutdown.
extern GfxDevice* g_pRenderDevice;

// Scene switches, both on and never changed (OmbrixOutScene.cpp).
extern uint8_t g_bSphereSpecular;  // fixed path: "Specular" added to the player spheres
extern uint8_t g_bSphereShadows;   // the sphere-shadow pass runs
// Eye point of the corner posts' lit program; nothing writes it.
extern Vec4 g_vPostEyePoint;
// Trail colour per trail slot; only r, g, b are used.
extern const GfxColorValue g_TrailColors[5];

// Back-to-front order of the four side walls, kept from one draw to the next (OmbrixOutWalls.cpp).
extern int g_WallOrder[4];

// Frame-rate counters of the heads-up display; they outlive every game object (OmbrixOutHud.cpp).
extern uint32_t g_uFpsFrameCount;
extern float g_fFpsLastUpdate;
extern float g_fFpsLastRate;
