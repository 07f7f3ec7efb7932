// An OpenGL compatibility-profile context that a GlDevice draws with: either a window's
// context (platform/window) or an offscreen one (EglOffscreenContext). The device draws
// into a frame buffer of its own and, at Present, copies it to the context's default
// frame buffer and swaps; an offscreen context has nothing to show.
#pragma once

#include <cstdint>

class GlContext
{
public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual void SwapBuffers() = 0;
    // 0 turns waiting for the vertical blank off, 1 waits for one.
    virtual void SetSwapInterval(int interval) = 0;
    // False when there is no window to present to.
    virtual bool HasWindow() const = 0;
    // Size of the window's drawable in pixels (0 x 0 without a window).
    virtual void GetDrawableSize(uint32_t* width, uint32_t* height) const = 0;
    // The context runs on the software rasterizer.
    virtual bool IsSoftware() const = 0;
    // The window is minimised: a full-screen device on it is lost until it is restored.
    virtual bool IsMinimized() const { return false; }
};
