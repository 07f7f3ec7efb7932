// Weak stand-ins for the framework's start-up, loop and messages, so the device tests
// link before those are built. A real definition in the framework library wins.
#include "app/framework/GraphicsApp.h"

__attribute__((weak)) GraphicsApp* g_pGraphicsApp = nullptr;
__attribute__((weak)) float g_fAppTime = 0.0f;
__attribute__((weak)) int g_iPauseCount = 0;

__attribute__((weak)) GraphicsApp::GraphicsApp()
{
    g_fAppTime = 0.0f;
    g_pGraphicsApp = this;
    m_ErrorReport.SetTitle(m_pszTitle);
    m_ErrorReport.SetCloseHandler([this] { m_bCloseRequested = true; });
    GraphicsApp::SetPaused(true);
}

__attribute__((weak)) GraphicsApp::~GraphicsApp()
{
    if (g_pGraphicsApp == this)
        g_pGraphicsApp = nullptr;
}

__attribute__((weak)) void GraphicsApp::FormatFrameStats() {}
__attribute__((weak)) HRESULT GraphicsApp::Startup() { return E_NOTIMPL; }
__attribute__((weak)) int GraphicsApp::RunLoop() { return 0; }
__attribute__((weak)) int64_t GraphicsApp::HandleMessage(const WindowMessage&) { return 0; }
__attribute__((weak)) HRESULT GraphicsApp::StepFrame() { return E_NOTIMPL; }
__attribute__((weak)) void GraphicsApp::ComputeWindowRect() {}
