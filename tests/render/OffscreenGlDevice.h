// A software-rasterized OpenGL device drawing offscreen, on one context shared by the
// whole test program: what the whole-frame tests draw on.
#pragma once

#include "platform/gfx/EglOffscreenContext.h"
#include "platform/gfx/GlDevice.h"

// One software context for the whole program, made on first use.
inline EglOffscreenContext* SharedOffscreenContext()
{
    static EglOffscreenContext* s_pContext = EglOffscreenContext::Create(true).release();
    return s_pContext;
}

// A device of width x height with a 24-bit depth and 8-bit stencil buffer; null without EGL.
inline GlDevice* CreateOffscreenGlDevice(uint32_t width, uint32_t height)
{
    if (SharedOffscreenContext() == nullptr)
        return nullptr;
    GfxPresentParameters params{};
    params.m_uBackBufferWidth = width;
    params.m_uBackBufferHeight = height;
    params.m_BackBufferFormat = GFX_FMT_X8R8G8B8;
    params.m_uBackBufferCount = 1;
    params.m_bWindowed = true;
    params.m_bEnableAutoDepthStencil = true;
    params.m_AutoDepthStencilFormat = GFX_FMT_D24S8;
    HRESULT hr = E_FAIL;
    return GlDevice::Create(SharedOffscreenContext(), params, GFX_DEVTYPE_REF, &hr);
}
