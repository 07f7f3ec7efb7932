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
    GfxPresentParameters params = GfxWindowedParameters(width, height);
    HRESULT hr = E_FAIL;
    return GlDevice::Create(SharedOffscreenContext(), params, GFX_DEVTYPE_REF, &hr);
}
