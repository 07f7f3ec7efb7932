// Creation of the shader programs and vertex declarations of the shader path.
#include "platform/crt/DebugOutput.h"
#include "render/OmbrixOut.h"
#include "render/ShaderPrograms.h"

HRESULT OmbrixOut::LoadShaders()
{
    GfxDevice* device = g_pRenderDevice;
    // Each creation in turn; the first failure stops the rest, and what was created
    // stays in its handle for Shutdown.
    bool ok = GfxSucceeded(device->CreateVertexShader(VS_LIT, &m_pLitVS)) &&
              GfxSucceeded(device->CreatePixelShader(PS_LIT_11, &m_pLitPS11)) &&
              (m_iShaderLevel < 2 || GfxSucceeded(device->CreatePixelShader(PS_LIT_20, &m_pLitPS20))) &&
              GfxSucceeded(device->CreateVertexShader(VS_TEXTURED, &m_pTexturedVS)) &&
              GfxSucceeded(device->CreatePixelShader(PS_TEXTURED, &m_pTexturedPS)) &&
              GfxSucceeded(device->CreateVertexShader(VS_COLOR, &m_pColorVS)) &&
              GfxSucceeded(device->CreatePixelShader(PS_COLOR, &m_pColorPS)) &&
              GfxSucceeded(device->CreateVertexShader(VS_GROUND, &m_pGroundVS)) &&
              GfxSucceeded(device->CreatePixelShader(PS_GROUND, &m_pGroundPS)) &&
              GfxSucceeded(device->CreateVertexShader(VS_BLEND, &m_pBlendVS)) &&
              GfxSucceeded(device->CreatePixelShader(PS_BLEND, &m_pBlendPS)) &&
              GfxSucceeded(device->CreateVertexShader(VS_PROJECT, &m_pProjectVS)) &&
              GfxSucceeded(device->CreatePixelShader(PS_PROJECT, &m_pProjectPS));
    if (!ok)
    {
        CrtOutputDebugString("Shader");
        return E_FAIL;
    }

    // A missing declaration only leaves its draws without one; the results are ignored.
    device->CreateVertexDeclaration(DECL_POSITION, &m_pPositionDecl);
    device->CreateVertexDeclaration(DECL_MESH, &m_pMeshDecl);
    return S_OK;
}
