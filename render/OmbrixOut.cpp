// The game object's life cycle: device objects, the start of a match, the frame update,
// the shadow buffer of the device hooks, and shutdown.
#include "render/OmbrixOut.h"

#include <cstring>

#include "match/Dravik.h"
#include "physics/Collision.h"
#include "physics/DebugLines.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Clock.h"
#include "platform/crt/DebugOutput.h"
#include "platform/crt/Random.h"

GfxDevice* g_pRenderDevice = nullptr;

namespace
{
// A frame longer than this (seconds) is dropped rather than run, so a stall never
// makes the match catch up in one burst.
constexpr float MAX_FRAME_TIME = 0.1f;

// Camera projection: pi/5 vertical at 16:9, widened or narrowed with the aspect.
constexpr float CAMERA_FOV = 0.62831855f;
constexpr float CAMERA_FOV_ASPECT = 1.7777778f;
constexpr float CAMERA_NEAR = 1.0f;
constexpr float CAMERA_FAR = 7500.0f;

// The light's projection; the far plane is the light's height plus this.
constexpr float LIGHT_FOV = 1.4f;
constexpr float LIGHT_NEAR = 3.0f;
constexpr float LIGHT_FAR_MARGIN = 5.0f;

// Clip space to texture space for the light's projected texture (y flipped); the extra
// 1/2048 on the offset is half a texel of a 1024-texel map, so samples land on centres.
const Matrix4 LIGHT_TEXTURE_BIAS = {{
    {0.5f, 0.0f, 0.0f, 0.0f},
    {0.0f, -0.5f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.50048828125f, 0.50048828125f, 1.0f, 1.0f},
}};

HRESULT FailCreation(const char* line)
{
    DRAVIK_ASSERT(false);
    CrtOutputDebugString(line);
    return E_FAIL;
}

float ShakeOffset(float amplitude)
{
    float lo = -amplitude;
    float hi = amplitude;
    return lo + static_cast<float>(CrtRand()) * (hi - lo) / static_cast<float>(CRT_RAND_MAX);
}
}

OmbrixOut::OmbrixOut()
    : m_iMode(0),
      m_iShaderLevel(0),
      m_pMatch(nullptr),
      m_pCameraView(nullptr),
      m_pLaunch(nullptr),
      m_pWallVB(nullptr),
      m_pBackVB(nullptr),
      m_pTextVB(nullptr),
      m_pSphereVB{},
      m_pSphereIB{},
      m_pShadowVB(nullptr),
      m_pShadowIB(nullptr),
      m_pCylinderVB{},
      m_pDiscVB{},
      m_SphereDraw{},
      m_CylinderDraw{},
      m_pLitVS(nullptr),
      m_pLitPS11(nullptr),
      m_pLitPS20(nullptr),
      m_pGroundVS(nullptr),
      m_pGroundPS(nullptr),
      m_pBlendVS(nullptr),
      m_pBlendPS(nullptr),
      m_pColorVS(nullptr),
      m_pColorPS(nullptr),
      m_pTexturedVS(nullptr),
      m_pTexturedPS(nullptr),
      m_pProjectVS(nullptr),
      m_pProjectPS(nullptr),
      m_pPositionDecl(nullptr),
      m_pMeshDecl(nullptr),
      m_pTextures{},
      m_Light{},
      m_matSavedView(MatrixIdentity()),
      m_matProjection(MatrixIdentity()),
      m_matInvView(MatrixIdentity()),
      m_matViewProj(MatrixIdentity()),
      m_matLightView(MatrixIdentity()),
      m_matLightProj(MatrixIdentity()),
      m_matLightViewProj(MatrixIdentity()),
      m_matLightTexture(MatrixIdentity()),
      m_fLastTime(-1.0f),
      m_fFrameTime(0.0f),
      m_szFps{},
      m_iSphereMesh(0),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f)
{
    // The game ran its one thread at the lowest priority. Our loop sleeps when idle and
    // SDL offers no portable priority call, so the thread keeps the priority it has.
    ClearTextureHandles();
}

OmbrixOut::~OmbrixOut() = default;

HRESULT OmbrixOut::InitDeviceObjects(GameLaunchRecord* launch)
{
    GfxDevice* device = launch->m_pRenderDevice;

    GfxCaps caps{};
    device->GetDeviceCaps(&caps);
    uint32_t vs = GfxShaderMajor(caps.m_uVertexShaderVersion);
    uint32_t ps = GfxShaderMajor(caps.m_uPixelShaderVersion);
    m_iShaderLevel = static_cast<int>(vs < ps ? vs : ps);
    if (m_iShaderLevel < 2)
        m_iShaderLevel = 0;

    m_fScaleX = static_cast<float>(launch->m_iScreenWidth) * 0.0015625f;
    m_fScaleY = static_cast<float>(launch->m_iScreenHeight) * 0.00208333344f;
    m_pLaunch = launch;
    g_pRenderDevice = device;

    if (m_iShaderLevel > 0 && GfxFailed(LoadShaders()))
    {
        g_DebugLines.Write(__FILE__, __LINE__, "%s", "LoadShaders() failed!");
        m_iShaderLevel = 0;
    }

    if (GfxFailed(device->CreateVertexBuffer(BACK_VB_BYTES, 0, 0, GFX_POOL_MANAGED, &m_pBackVB)))
        return FailCreation("InitDeviceObjects CreateVertexBuffer m_pBackVB");
    if (GfxFailed(device->CreateVertexBuffer(WALL_VB_BYTES, 0, 0, GFX_POOL_MANAGED, &m_pWallVB)))
        return FailCreation("InitDeviceObjects CreateVertexBuffer m_pWallVB");
    if (GfxFailed(device->CreateVertexBuffer(TEXT_VB_BYTES, 0, 0, GFX_POOL_MANAGED, &m_pTextVB)))
        return FailCreation("InitDeviceObjects CreateVertexBuffer m_pTextVB");

    // The tubes' texture coordinates depend on the shader level, settled above.
    HRESULT hr = CreateSphere();
    if (GfxFailed(hr))
        return hr;
    hr = CreateCylinder();
    if (GfxFailed(hr))
        return hr;

    BuildWallQuads();

    if (GfxFailed(device->CreateIndexBuffer(SHADOW_IB_BYTES, GFX_USAGE_WRITEONLY, GFX_FMT_INDEX16, GFX_POOL_MANAGED,
                                            &m_pShadowIB)))
        return FailCreation("InitDeviceObjects CreateIndexBuffer m_pShadowIB");
    // Quad k of a four-vertices-a-quad buffer: triangles (0, 1, 2) and (1, 3, 2).
    void* data = nullptr;
    if (GfxSucceeded(m_pShadowIB->Lock(0, 0, &data, 0)) && data != nullptr)
    {
        uint16_t* index = static_cast<uint16_t*>(data);
        for (int k = 0; k < QUAD_CAPACITY; ++k)
        {
            uint16_t first = static_cast<uint16_t>(4 * k);
            const uint16_t quad[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                      static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 3),
                                      static_cast<uint16_t>(first + 2)};
            std::memcpy(index + 6 * k, quad, sizeof(quad));
        }
        m_pShadowIB->Unlock();
    }

    float aspect = static_cast<float>(launch->m_iScreenWidth) / static_cast<float>(launch->m_iScreenHeight);
    m_matProjection = MatrixPerspectiveFovLH(CAMERA_FOV * CAMERA_FOV_ASPECT / aspect, aspect, CAMERA_NEAR, CAMERA_FAR);
    return S_OK;
}

void OmbrixOut::StartGame(MatchSettings* settings)
{
    g_pMatchSettings = settings;
    CrtSrand(CrtTickCount());
    m_iMode = settings->m_iMode;

    // The old match goes first: a learning agent writes its table as it is destroyed.
    delete m_pMatch;
    m_pMatch = nullptr;
    m_pCameraView = nullptr;

    // Football is the only mode this game plays; any other leaves the object idle.
    if (m_iMode != MODE_FOOTBALL)
        return;

    m_pMatch = new FootballMatch(&m_Physics, m_pLaunch, "GUI");
    m_pCameraView = &m_pMatch->m_Camera;
    m_pMatch->Start();
    m_matSavedView = m_pCameraView->m_matView;

    SetupLight();
    BuildBackQuads();
    AcquireTextures();

    m_fFrameTime = 0.0f;
    m_fLastTime = -1.0f;
}

void OmbrixOut::Update()
{
    if (m_pMatch == nullptr)
        return;

    float t = m_pLaunch->m_pfnGetAppTime();
    if (m_fLastTime < 0.0f)
    {
        // The first frame of a match runs exactly one step, whatever the clock says.
        m_fLastTime = t;
        m_fFrameTime = m_Physics.m_fDt;
    }
    else
    {
        m_fFrameTime = t - m_fLastTime;
        m_fLastTime = t;
        if (m_fFrameTime > MAX_FRAME_TIME)
            m_fFrameTime = 0.0f;
    }

    const Vec3 light = m_pMatch->m_vLightPos;
    m_matLightView = MatrixLookAtLH(light, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f});
    m_matLightProj = MatrixPerspectiveFovLH(LIGHT_FOV, 1.0f, LIGHT_NEAR, light.y + LIGHT_FAR_MARGIN);
    m_matLightViewProj = m_matLightView * m_matLightProj;
    m_matLightTexture = m_matLightViewProj * LIGHT_TEXTURE_BIAS;

    if (g_fShakeTime > 0.0f)
    {
        Camera* camera = m_pCameraView;
        Vec3 eye = camera->m_vTarget + camera->m_vOffset;
        Vec3 jitter;
        jitter.y = ShakeOffset(g_fShakeAmplitude);
        jitter.x = ShakeOffset(g_fShakeAmplitude);
        jitter.z = ShakeOffset(g_fShakeAmplitude);
        camera->m_matView = MatrixLookAtLH(eye, camera->m_vTarget + jitter, Vec3{0.0f, 1.0f, 0.0f});
        g_fShakeTime -= m_fFrameTime;
    }
    else
    {
        m_pCameraView->UpdateViewMatrix();
    }

    if (m_pLaunch->m_bRunMatch)
        m_pMatch->Advance(m_fFrameTime);

    m_matViewProj = m_pCameraView->m_matView * m_matProjection;

    if (m_iShaderLevel == 0)
    {
        MatrixInverse(&m_matInvView, nullptr, m_pCameraView->m_matView);
        if (g_pRenderDevice != nullptr)
            g_pRenderDevice->SetTransform(GFX_TS_PROJECTION, &m_matProjection);
    }
}

HRESULT OmbrixOut::CreateShadowBuffer()
{
    if (m_pShadowVB != nullptr)
        return S_OK;
    if (g_pRenderDevice == nullptr ||
        GfxFailed(g_pRenderDevice->CreateVertexBuffer(SHADOW_VB_BYTES, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY,
                                                      MESH_VERTEX_FVF, GFX_POOL_DEFAULT, &m_pShadowVB)))
        return FailCreation("InitDeviceObjects CreateVertexBuffer m_pShadowVB");
    return S_OK;
}

void OmbrixOut::ReleaseShadowBuffer()
{
    GfxSafeRelease(m_pShadowVB);
}

void OmbrixOut::Shutdown()
{
    delete m_pMatch;
    m_pMatch = nullptr;
    m_pCameraView = nullptr;

    GfxSafeRelease(m_pLitVS);
    GfxSafeRelease(m_pLitPS11);
    GfxSafeRelease(m_pLitPS20);
    GfxSafeRelease(m_pGroundVS);
    GfxSafeRelease(m_pGroundPS);
    GfxSafeRelease(m_pBlendVS);
    GfxSafeRelease(m_pBlendPS);
    GfxSafeRelease(m_pColorVS);
    GfxSafeRelease(m_pColorPS);
    GfxSafeRelease(m_pTexturedVS);
    GfxSafeRelease(m_pTexturedPS);
    GfxSafeRelease(m_pProjectVS);
    GfxSafeRelease(m_pProjectPS);
    GfxSafeRelease(m_pPositionDecl);
    GfxSafeRelease(m_pMeshDecl);
    GfxSafeRelease(m_pWallVB);
    GfxSafeRelease(m_pBackVB);
    GfxSafeRelease(m_pTextVB);
    GfxSafeRelease(m_pShadowVB);
    GfxSafeRelease(m_pShadowIB);
    for (GfxVertexBuffer*& buffer : m_pCylinderVB)
        GfxSafeRelease(buffer);
    for (GfxVertexBuffer*& buffer : m_pDiscVB)
        GfxSafeRelease(buffer);
    for (int k = 0; k < SPHERE_MESH_COUNT; ++k)
    {
        GfxSafeRelease(m_pSphereVB[k]);
        GfxSafeRelease(m_pSphereIB[k]);
    }

    // Nothing may draw through a device the application is about to release.
    g_pRenderDevice = nullptr;
}
