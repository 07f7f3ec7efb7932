// An OpenGL compatibility-profile context without any window, through EGL on Mesa's
// surfaceless platform: what the graphics tests and the benchmark draw with, no X
// display needed.
#pragma once

#include <memory>

#include "platform/gfx/GlContext.h"

class EglOffscreenContext final : public GlContext
{
public:
    // software: force Mesa's software rasterizer (llvmpipe). Null when EGL or a
    // compatibility-profile context is not available.
    static std::unique_ptr<EglOffscreenContext> Create(bool software);
    ~EglOffscreenContext() override;

    bool MakeCurrent() override;
    // Leaves no context current on this thread, so another API's context (a window's)
    // can be made current on it.
    void ReleaseCurrent();
    void SwapBuffers() override {}
    void SetSwapInterval(int) override {}
    bool HasWindow() const override { return false; }
    void GetDrawableSize(uint32_t* width, uint32_t* height) const override;
    bool IsSoftware() const override { return m_bSoftware; }

private:
    EglOffscreenContext() = default;

    void* m_pDisplay = nullptr;
    void* m_pContext = nullptr;
    bool m_bSoftware = false;
};
