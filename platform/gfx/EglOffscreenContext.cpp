// EGL surfaceless context creation. The device renders into its own frame buffer
// object, so no surface is made at all.
#include "platform/gfx/EglOffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::Create(bool software)
{
    if (software)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // read by Mesa when the display is initialised

    // An extension function, so it is looked up at run time; a null pointer means this EGL cannot
    // open a display for a given platform.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return nullptr;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return nullptr;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // MakeCurrent binds the context with no surface, which needs this extension. The API must be
    // bound before eglCreateContext, because EGL otherwise makes an OpenGL ES context.
    if (extensions == nullptr || std::strstr(extensions, "EGL_KHR_surfaceless_context") == nullptr ||
        !eglBindAPI(EGL_OPENGL_API))
        return nullptr;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &configCount);
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // Without a matching config the context is asked for with none; there is no surface whose
    // format it would have to match.
    EGLContext context =
        eglCreateContext(display, configCount > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    // The constructor is private, so make_unique cannot reach it. From here the object owns the
    // context, and a failed MakeCurrent below destroys it through the destructor.
    std::unique_ptr<EglOffscreenContext> result(new EglOffscreenContext());
    result->m_pDisplay = display;
    result->m_pContext = context;
    result->m_bSoftware = software;
    if (!result->MakeCurrent())
        return nullptr;
    return result;
}

EglOffscreenContext::~EglOffscreenContext()
{
    // The display stays initialised: EGL shares it across the process, and another
    // context may still be using it.
    if (m_pDisplay != nullptr)
    {
        // Unbound first, since EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_pContext != nullptr)
            eglDestroyContext(m_pDisplay, m_pContext);
    }
}

bool EglOffscreenContext::MakeCurrent()
{
    return eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, m_pContext) == EGL_TRUE;
}

void EglOffscreenContext::ReleaseCurrent()
{
    eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void EglOffscreenContext::GetDrawableSize(uint32_t* width, uint32_t* height) const
{
    // There is no window to measure, so the size is 0 x 0; either pointer may be null.
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
}
