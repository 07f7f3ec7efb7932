// The OpenGL device: state translation, texture upload, programs and the frame buffer.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx/GlDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/GfxSystem.h"
#include "platform/gfx/TextureCodec.h"

namespace
{

// The #version directive has to lead the joined source, so this text goes first in CompileStage.
// The a_ names are tied to fixed locations in ProgramFor, and vc is filled from the vertex
// constants in ApplyProgram. GfxM4x4 takes one dot product per register from r to r + 3, so r may
// be at most 252 to stay inside vc[256].
const char* const VERTEX_PRELUDE =
    "#version 120\n"
    "attribute vec4 a_Position;\n"
    "attribute vec3 a_Normal;\n"
    "attribute vec2 a_TexCoord;\n"
    "attribute vec4 a_Color;\n"
    "uniform vec4 vc[256];\n"
    "vec4 GfxM4x4(vec4 v, int r) { return vec4(dot(v, vc[r]), dot(v, vc[r + 1]), dot(v, vc[r + 2]), dot(v, vc[r + 3])); }\n";
const char* const POSITION_AS_IS = "void GfxSetPosition(vec4 p) { gl_Position = p; }\n#line 1\n";
// Without clip control the depth range -w..w of OpenGL is made from the 0..w of the programs.
const char* const POSITION_FIXED_UP =
    "void GfxSetPosition(vec4 p) { gl_Position = vec4(p.x, p.y, 2.0 * p.z - p.w, p.w); }\n#line 1\n";
// The sampler names are matched with texture units 0 to 3 in ProgramFor, and pc is loaded from the
// pixel constants in ApplyProgram. A change to a name or an array size here has to be made there
// too.
const char* const PIXEL_PRELUDE =
    "#version 120\n"
    "uniform vec4 pc[32];\n"
    "uniform sampler2D s0;\n"
    "uniform sampler2D s1;\n"
    "uniform sampler2D s2;\n"
    "uniform sampler2D s3;\n"
    "#line 1\n";

// A byte offset into the bound buffer object, in the pointer form OpenGL takes it.
const void* BufferOffset(uintptr_t offset) { return reinterpret_cast<const void*>(offset); }

// These locations are bound by name before linking and used again when ApplyProgram sets the
// vertex pointers. DisableVertexArrays loops from ATTRIB_POSITION to ATTRIB_COLOR, so the numbers
// must stay contiguous, with these two as the ends.
constexpr GLuint ATTRIB_POSITION = 0, ATTRIB_NORMAL = 1, ATTRIB_TEXCOORD = 2, ATTRIB_COLOR = 3;
// This must equal the number of samplers declared in PIXEL_PRELUDE and the number of names listed
// in ProgramFor.
constexpr uint32_t PROGRAM_TEXTURE_UNITS = 4;

// Asks for the extensions one at a time by index and compares whole names, so a name that is
// merely the start of a longer one does not match. The indexed query needs OpenGL 3.0, which is
// why Initialise checks the version before calling this.
bool HasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext != nullptr && std::strcmp(ext, name) == 0)
            return true;
    }
    return false;
}

// A value outside the listed ones, like GFX_CMP_ALWAYS itself, ends up as GL_ALWAYS, so an unknown
// function lets everything pass. Depth, alpha and stencil tests share this table.
GLenum CompareFunc(uint32_t func)
{
    switch (func)
    {
    case GFX_CMP_NEVER: return GL_NEVER;
    case GFX_CMP_LESS: return GL_LESS;
    case GFX_CMP_EQUAL: return GL_EQUAL;
    case GFX_CMP_LESSEQUAL: return GL_LEQUAL;
    case GFX_CMP_GREATER: return GL_GREATER;
    case GFX_CMP_NOTEQUAL: return GL_NOTEQUAL;
    case GFX_CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The default covers GFX_BLEND_ONE and any value not listed. Source and destination factors go
// through the same table.
GLenum BlendFactor(uint32_t blend)
{
    switch (blend)
    {
    case GFX_BLEND_ZERO: return GL_ZERO;
    case GFX_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GFX_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFX_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GFX_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GFX_BLEND_DESTALPHA: return GL_DST_ALPHA;
    case GFX_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GFX_BLEND_DESTCOLOR: return GL_DST_COLOR;
    case GFX_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// The names cross over here: OpenGL's plain GL_INCR and GL_DECR stop at the ends of the range, so
// they stand for the SAT operations, while the plain INCR and DECR map to the wrapping forms. At
// 255 in an 8-bit buffer, INCRSAT stays at 255 and INCR goes to 0.
GLenum StencilOp(uint32_t op)
{
    switch (op)
    {
    case GFX_STENCILOP_ZERO: return GL_ZERO;
    case GFX_STENCILOP_REPLACE: return GL_REPLACE;
    case GFX_STENCILOP_INCRSAT: return GL_INCR;
    case GFX_STENCILOP_DECRSAT: return GL_DECR;
    case GFX_STENCILOP_INVERT: return GL_INVERT;
    case GFX_STENCILOP_INCR: return GL_INCR_WRAP;
    case GFX_STENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum PrimitiveMode(GfxPrimitiveType type)
{
    switch (type)
    {
    case GFX_PT_POINTLIST: return GL_POINTS;
    case GFX_PT_LINELIST: return GL_LINES;
    case GFX_PT_LINESTRIP: return GL_LINE_STRIP;
    case GFX_PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case GFX_PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Clamping uses the edge form, so filtering at the rim does not blend in the border colour; that
// is left to the BORDER mode. Any unlisted value repeats.
GLenum AddressMode(uint32_t mode)
{
    switch (mode)
    {
    case GFX_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case GFX_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case GFX_TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// Unpacks a colour with alpha in the top byte, then red, green and blue, into the red, green,
// blue, alpha order of OpenGL. For example 0x80FF0000 gives (1, 0, 0, 0.502), as 128 / 255 is
// about 0.502.
void ColorFloats(GfxColor color, GLfloat out[4])
{
    out[0] = static_cast<GLfloat>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<GLfloat>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<GLfloat>(color & 0xFF) / 255.0f;
    out[3] = static_cast<GLfloat>((color >> 24) & 0xFF) / 255.0f;
}

// Masks off the modifier bits first, so a complemented texture argument still selects GL_TEXTURE;
// CombinerOperand deals with the modifiers. The default is the result of the stage before, which
// on unit 0 OpenGL takes as the primary colour.
GLenum CombinerSource(uint32_t arg)
{
    switch (arg & GFX_TA_SELECTMASK)
    {
    case GFX_TA_DIFFUSE: return GL_PRIMARY_COLOR;
    case GFX_TA_TEXTURE: return GL_TEXTURE;
    case GFX_TA_TFACTOR: return GL_CONSTANT;
    default: return GL_PREVIOUS;
    }
}

// Modifier bits that may be added to an argument. They say how the source is read, not which
// source it is.
constexpr uint32_t TA_COMPLEMENT = 0x10;
constexpr uint32_t TA_ALPHAREPLICATE = 0x20;

// Chooses which part of the source is read and whether it is inverted. The alpha half accepts
// alpha operands alone, so there the replicate bit changes nothing; in the colour half it spreads
// the source's alpha over red, green and blue.
GLenum CombinerOperand(uint32_t arg, bool alpha)
{
    bool complement = (arg & TA_COMPLEMENT) != 0;
    if (alpha || (arg & TA_ALPHAREPLICATE))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One half (colour or alpha) of a texture stage as a texture-combine function.
void SetCombiner(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    // The colour and alpha halves have separate OpenGL parameter names but the same logic, so the
    // names are picked once here. The calls below act on the active texture unit, which ApplyStage
    // has selected.
    GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    GLenum source0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
    GLenum source1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
    GLenum operand0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
    GLenum operand1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
    GLfloat scale = 1.0f;
    // Modulation at scale 1 is the starting point; the switch changes just what differs from it.
    // An operation without a case of its own is therefore drawn as a plain modulate.
    GLenum function = GL_MODULATE;
    uint32_t first = arg1, second = arg2;
    switch (op)
    {
    case GFX_TOP_DISABLE:  // only reached for alpha: the alpha of the stage before goes through
        function = GL_REPLACE;
        first = GFX_TA_CURRENT;
        break;
    case GFX_TOP_SELECTARG1: function = GL_REPLACE; break;
    // GL_REPLACE reads source 0 alone, so the second argument is moved into the first place.
    case GFX_TOP_SELECTARG2:
        function = GL_REPLACE;
        first = arg2;
        break;
    // The scale multiplies the finished product, and the result is clamped to 1. Two inputs of 0.5
    // give 0.25 under MODULATE, 0.5 under MODULATE2X and 1.0 under MODULATE4X.
    case GFX_TOP_MODULATE2X: scale = 2.0f; break;
    case GFX_TOP_MODULATE4X: scale = 4.0f; break;
    case GFX_TOP_ADD: function = GL_ADD; break;
    default: break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(function));
    glTexEnvi(GL_TEXTURE_ENV, source0, static_cast<GLint>(CombinerSource(first)));
    glTexEnvi(GL_TEXTURE_ENV, operand0, static_cast<GLint>(CombinerOperand(first, alpha)));
    glTexEnvi(GL_TEXTURE_ENV, source1, static_cast<GLint>(CombinerSource(second)));
    glTexEnvi(GL_TEXTURE_ENV, operand1, static_cast<GLint>(CombinerOperand(second, alpha)));
    // The scale is sent even when it is 1, since the unit would otherwise keep the 2 or 4 of an
    // earlier operation.
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

// The stage's texture matrix in the form OpenGL applies it. The device layer pads a
// two-component coordinate as (u, v, 1, 0), so the third matrix row is the translation,
// while OpenGL feeds (u, v, 0, 1); a generated camera-space vector is (x, y, z, 1) in
// both. Without the projected flag the result's last component is forced to 1.
Matrix4 TextureMatrix(const Matrix4& m, uint32_t flags, bool twoComponents)
{
    Matrix4 out = m;
    if (twoComponents)
    {
        // Vectors are rows, so matrix row r is multiplied by input component r. (u, v, 1, 0) adds
        // row 2, while (u, v, 0, 1) adds row 3; moving row 2 to row 3 gives the same sum. A scroll
        // of 0.25 stored in m[2][0] ends up in m[3][0].
        for (int c = 0; c < 4; ++c)
        {
            out.m[3][c] = m.m[2][c];
            out.m[2][c] = 0.0f;
        }
    }
    // The low byte holds the count of result components, and the last of them is the divisor when
    // the projected flag is set. OpenGL divides by the fourth component, so that column is copied
    // into column 3: with a count of 3, column 2 becomes the divisor, and with 4 nothing changes.
    uint32_t count = flags & 0xFF;
    bool projected = (flags & GFX_TTFF_PROJECTED) != 0;
    for (int r = 0; r < 4; ++r)
    {
        if (projected && count >= 1 && count <= 4)
            out.m[r][3] = out.m[r][count - 1];
        else
            out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation, frame buffer, reset, present.

GlDevice* GlDevice::Create(GlContext* context, const GfxPresentParameters& params, GfxDeviceType type,
                           HRESULT* result, const Options& options)
{
    // The checks run from cheap to costly, and a device exists only once the context is current,
    // because the size query and Initialise both issue OpenGL calls. Failure returns a null
    // pointer, with the reason in result if the caller passed one.
    HRESULT hr = S_OK;
    GlDevice* device = nullptr;
    if (context == nullptr || params.m_uBackBufferWidth == 0 || params.m_uBackBufferHeight == 0)
        hr = GFXERR_INVALIDCALL;
    else if (!context->MakeCurrent())
        hr = GFXERR_NOTAVAILABLE;
    else
    {
        GfxCaps caps = GfxFormatRules::DeviceCaps(0, type);
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // The driver's limit is reported up to a ceiling of 16384: a driver with 32768 yields
        // 16384, one with 8192 yields 8192. Width and height share the one limit, as OpenGL has a
        // single value for both.
        caps.m_uMaxTextureWidth = caps.m_uMaxTextureHeight = maxSize > 16384 ? 16384u : static_cast<uint32_t>(maxSize);
        device = new GlDevice(context, caps, params, options);
        hr = device->Initialise();
        if (GfxFailed(hr))
        {
            // Initialise may stop halfway. The destructor tests the white texture, fence and frame
            // buffer names before deleting them, so a partly built device can take the same way
            // out as a complete one.
            device->Release();
            device = nullptr;
        }
    }
    if (result != nullptr)
        *result = hr;
    return device;
}

// No OpenGL call is made here, since a constructor could not report its failure; that work is left
// to Initialise. The context is held as a plain pointer and is not deleted by the destructor, so
// it has to outlive the device.
GlDevice::GlDevice(GlContext* context, const GfxCaps& caps, const GfxPresentParameters& params, const Options& options)
    : GfxDeviceBase(caps, params), m_pContext(context), m_Options(options)
{
}

HRESULT GlDevice::Initialise()
{
    // The version string begins with the number, so atof reads "4.6 Mesa" as 4.6 and stops at the
    // text. This test must come before the first HasExtension call, which relies on functions of
    // OpenGL 3.0.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::atof(version) < 3.0)
        return GFXERR_NOTAVAILABLE;
    // When this is false, Upload decodes compressed textures to 32-bit texels instead. The option
    // forces that route even on a driver that could take the blocks directly.
    m_bCompressedUpload = HasExtension("GL_EXT_texture_compression_s3tc") && !m_Options.m_bDecodeCompressed;
    m_bClipControl = HasExtension("GL_ARB_clip_control") && !m_Options.m_bNoClipControl;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Keeps the unit count between 1 and GFX_MAX_STAGES, because it bounds the loops that index
    // the per-stage state and the cached unit keys. A driver reporting more units than that has
    // the rest left alone.
    m_uTextureUnits = units < 1 ? 1u : (units > static_cast<GLint>(GFX_MAX_STAGES) ? GFX_MAX_STAGES : static_cast<uint32_t>(units));
    // The caps handed to the constructor did not know this context's unit count, so both stage
    // limits are replaced by the number the draw code will really loop over.
    m_Caps.m_uMaxTextureBlendStages = m_uTextureUnits;
    m_Caps.m_uMaxSimultaneousTextures = m_uTextureUnits;

    // The context may come from an earlier device: nothing of its state is trusted.
    glUseProgram(0);
    // The extension is tested again instead of m_bClipControl, so that with the option turning
    // clip control off, a zero-to-one range left by an earlier device is still put back to
    // OpenGL's own.
    if (HasExtension("GL_ARB_clip_control"))
        glClipControl(GL_LOWER_LEFT, m_bClipControl ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
    // Rows are packed without padding on both sides. With the default alignment of 4, reading a
    // stencil row 5 pixels wide would step 8 bytes, and ReadStencil's buffer of width times height
    // bytes would be too small.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);

    // The white texel stands in wherever no texture is set: modulating by it leaves the other
    // argument unchanged. Its single level is complete because the maximum level is 0 and the
    // filters use no mipmaps.
    glGenTextures(1, &m_uWhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_uWhiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (!CreateFrameBuffer(m_PresentParams.m_uBackBufferWidth, m_PresentParams.m_uBackBufferHeight,
                           m_PresentParams.m_bEnableAutoDepthStencil))
        return GFXERR_OUTOFVIDEOMEMORY;
    // Only the immediate interval turns the wait off; any other presentation interval waits for
    // one vertical blank. DoReset applies the same rule.
    m_pContext->SetSwapInterval(m_PresentParams.m_uPresentationInterval == GFX_PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    return glGetError() == GL_NO_ERROR ? S_OK : E_FAIL;
}

GlDevice::~GlDevice()
{
    // OpenGL deletes names in whichever context is current, so this one has to be current before
    // anything below runs.
    m_pContext->MakeCurrent();
    glUseProgram(0);
    if (m_pFrameFence != nullptr)
        glDeleteSync(static_cast<GLsync>(m_pFrameFence));
    for (auto& entry : m_Textures)
        glDeleteTextures(1, &entry.second.m_uName);
    for (auto& entry : m_Buffers)
        glDeleteBuffers(1, &entry.second.m_uName);
    // A pair that failed to compile or link stays in the map with program name 0 and has nothing
    // to delete.
    for (auto& entry : m_Programs)
    {
        if (entry.second.m_uProgram != 0)
            glDeleteProgram(entry.second.m_uProgram);
    }
    if (m_uWhiteTexture != 0)
        glDeleteTextures(1, &m_uWhiteTexture);
    DestroyFrameBuffer();
}

// Makes the colour buffer and, on request, a combined depth and stencil buffer, and leaves the
// frame buffer bound with a viewport that covers it. Draws and clears do not bind it themselves;
// they count on that. Without depth, m_uDepthBuffer stays 0, which other methods read as "no depth
// or stencil". On failure the names are kept for DestroyFrameBuffer.
bool GlDevice::CreateFrameBuffer(uint32_t width, uint32_t height, bool depthStencil)
{
    glGenFramebuffers(1, &m_uFrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFrameBuffer);
    glGenRenderbuffers(1, &m_uColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uColorBuffer);
    if (depthStencil)
    {
        glGenRenderbuffers(1, &m_uDepthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthBuffer);
    }
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Setting the names to 0 at the end lets this be called again without deleting anything twice, as
// happens when DoReset fails and later the device is destroyed.
void GlDevice::DestroyFrameBuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_uFrameBuffer != 0)
        glDeleteFramebuffers(1, &m_uFrameBuffer);
    if (m_uColorBuffer != 0)
        glDeleteRenderbuffers(1, &m_uColorBuffer);
    if (m_uDepthBuffer != 0)
        glDeleteRenderbuffers(1, &m_uDepthBuffer);
    m_uFrameBuffer = m_uColorBuffer = m_uDepthBuffer = 0;
}

HRESULT GlDevice::DoReset(const GfxPresentParameters& params)
{
    // Nothing has been torn down yet at this point, so a context that cannot be made current
    // leaves the old frame buffer as it was.
    if (!m_pContext->MakeCurrent())
        return GFXERR_DEVICELOST;
    DestroyFrameBuffer();
    if (!CreateFrameBuffer(params.m_uBackBufferWidth, params.m_uBackBufferHeight, params.m_bEnableAutoDepthStencil))
    {
        // The half-made buffer is removed first, since CreateFrameBuffer overwrites the names
        // without looking at them. The former size and depth setting come from m_PresentParams, so
        // the device has a frame buffer again although the reset is reported as failed.
        DestroyFrameBuffer();
        CreateFrameBuffer(m_PresentParams.m_uBackBufferWidth, m_PresentParams.m_uBackBufferHeight,
                          m_PresentParams.m_bEnableAutoDepthStencil);
        return GFXERR_OUTOFVIDEOMEMORY;
    }
    m_pContext->SetSwapInterval(params.m_uPresentationInterval == GFX_PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // The cached render states must go as well: ApplyRenderStates compares the state words alone,
    // yet its depth and stencil choices also depend on whether a depth buffer exists, and that may
    // just have changed.
    Invalidate();
    return S_OK;
}

HRESULT GlDevice::DoPresent()
{
    if (!m_pContext->HasWindow())
    {
        // Nothing to show. Like a swap chain of two buffers, the frame is sent off and
        // the one before it waited for, so one frame at most is in flight.
        glFlush();
        // The first frame has no fence before it. Later ones wait for the previous frame for at
        // most 5,000,000,000 nanoseconds, that is 5 seconds, so a stalled driver cannot hold the
        // caller for ever. The old fence is deleted whether or not the wait succeeded.
        if (m_pFrameFence != nullptr)
        {
            glClientWaitSync(static_cast<GLsync>(m_pFrameFence), GL_SYNC_FLUSH_COMMANDS_BIT, 5000000000ull);
            glDeleteSync(static_cast<GLsync>(m_pFrameFence));
        }
        m_pFrameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        return S_OK;
    }
    uint32_t width = 0, height = 0;
    m_pContext->GetDrawableSize(&width, &height);
    // Read and draw targets are bound apart so the copy can run from the device's buffer to the
    // window's. The scissor test is turned off because it would also clip a blit.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_uFrameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Source and target rectangles may differ in size, and the picture is then stretched: a back
    // buffer of 800 x 600 on a drawable of 1600 x 1200 turns each pixel into a 2 x 2 block.
    glBlitFramebuffer(0, 0, static_cast<GLint>(m_PresentParams.m_uBackBufferWidth),
                      static_cast<GLint>(m_PresentParams.m_uBackBufferHeight), 0, 0, static_cast<GLint>(width),
                      static_cast<GLint>(height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_pContext->SwapBuffers();
    // The next draw or clear does not choose its target, so the device's own frame buffer has to
    // be bound again here or it would go to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFrameBuffer);
    return S_OK;
}

// A full-screen device loses the screen while its window is minimised, as a full-screen
// swap chain does; once the window is back, Reset can restore it.
void GlDevice::UpdateLostState()
{
    // The window coming back does not end the loss by itself: the second branch keeps the device
    // lost and merely marks that it may be reset. A windowed device is not lost by being
    // minimised.
    if (!m_PresentParams.m_bWindowed && m_pContext->IsMinimized())
        SetLostState(true, false);
    else if (IsLost())
        SetLostState(true, true);
}

void GlDevice::Finish()
{
    // Blocks until the commands issued so far have been carried out, unlike the glFlush in
    // DoPresent, which just sends them off.
    glFinish();
}

void GlDevice::DoClear(uint32_t flags, GfxColor color, float z, uint32_t stencil)
{
    // A clear ignores the write masks of the draw states, so they are opened first; the
    // next draw sets them again.
    GLbitfield mask = 0;
    if (flags & GFX_CLEAR_TARGET)
    {
        GLfloat c[4];
        ColorFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GFX_CLEAR_ZBUFFER)
    {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GFX_CLEAR_STENCIL)
    {
        // The stencil buffer has 8 bits, so the value and the write mask are kept to that range: a
        // stencil value of 0x1FF clears to 0xFF.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // The scissor would limit the clear to a part of the buffer. The targets asked for were
    // gathered in mask, so a single call clears them together; with no flags set it clears
    // nothing.
    glDisable(GL_SCISSOR_TEST);
    glClear(mask);
    // The masks in OpenGL no longer match m_uAppliedRenderState. Without this, a draw with
    // unchanged states would find its copy equal and keep the opened masks.
    m_bRenderStatesValid = false;
}

bool GlDevice::ReadBackBuffer(std::vector<uint32_t>* texels)
{
    // OpenGL returns the bottom row first, and the caller gets the top row first, so the rows are
    // copied in reverse: at height 600, output row 0 comes from row 599. The BGRA byte order gives
    // words with alpha in the top byte on a little-endian machine, the same layout that
    // ColorFloats unpacks.
    uint32_t w = m_PresentParams.m_uBackBufferWidth, h = m_PresentParams.m_uBackBufferHeight;
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_uFrameBuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    texels->resize(rows.size());
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(texels->data() + static_cast<size_t>(y) * w, rows.data() + static_cast<size_t>(h - 1 - y) * w,
                    w * sizeof(uint32_t));
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice::ReadStencil(std::vector<uint8_t>* values)
{
    // Without a depth buffer there is no stencil either, and values is left untouched. Otherwise
    // this works like ReadBackBuffer, with one byte per pixel and the same turning over of rows.
    if (m_uDepthBuffer == 0)
        return false;
    uint32_t w = m_PresentParams.m_uBackBufferWidth, h = m_PresentParams.m_uBackBufferHeight;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_uFrameBuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 rows.data());
    values->resize(rows.size());
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(values->data() + static_cast<size_t>(y) * w, rows.data() + static_cast<size_t>(h - 1 - y) * w, w);
    return glGetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------------------------------
// Objects.

void GlDevice::OnObjectDestroyed(const GfxUnknown* object)
{
    // The owner may let go of an object while another context is current.
    m_pContext->MakeCurrent();
    // A later object may reuse the address or the OpenGL name: nothing cached is trusted.
    glUseProgram(0);
    Invalidate();
    // The object is known by its address alone, so the maps are searched in turn for its kind. A
    // buffer or texture has one record, and the search ends there; an object that was never drawn
    // with may have none at all.
    auto buffer = m_Buffers.find(object);
    if (buffer != m_Buffers.end())
    {
        glDeleteBuffers(1, &buffer->second.m_uName);
        m_Buffers.erase(buffer);
        return;
    }
    auto texture = m_Textures.find(object);
    if (texture != m_Textures.end())
    {
        glDeleteTextures(1, &texture->second.m_uName);
        m_Textures.erase(texture);
        return;
    }
    // A shader can belong to several vertex and pixel pairs, so the whole map is walked. erase
    // returns the next entry, which keeps the loop going after a removal.
    for (auto it = m_Programs.begin(); it != m_Programs.end();)
    {
        if (it->first.m_pVertex == object || it->first.m_pPixel == object)
        {
            if (it->second.m_uProgram != 0)
                glDeleteProgram(it->second.m_uProgram);
            it = m_Programs.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Joins the prelude and the program text, then compiles them. The result is 0 on failure, with the
// message in m_sShaderLog; on success it is the shader's name if keep is set, which the caller
// must then delete, or else just 1 after the shader has been deleted.
unsigned int GlDevice::CompileStage(bool vertex, const char* source, bool keep)
{
    GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* parts[3];
    GLsizei count = 0;
    if (vertex)
    {
        parts[count++] = VERTEX_PRELUDE;
        parts[count++] = m_bClipControl ? POSITION_AS_IS : POSITION_FIXED_UP;
    }
    else
    {
        parts[count++] = PIXEL_PRELUDE;
    }
    // The program text goes last because it uses the names the prelude declares. A null length
    // array tells OpenGL that the parts end with a zero byte.
    parts[count++] = source;
    glShaderSource(shader, count, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        // The buffer is zeroed and one byte is held back, so the log is terminated even when the
        // driver writes nothing. Longer messages are cut off.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        m_sShaderLog = log;
        glDeleteShader(shader);
        return 0;
    }
    if (!keep)
    {
        glDeleteShader(shader);
        return 1;
    }
    return shader;
}

HRESULT GlDevice::DoCheckShader(bool vertex, const char* source)
{
    // This compiles without linking, so a mismatch between a vertex and a pixel shader goes
    // unnoticed until ProgramFor joins them at the first draw.
    return CompileStage(vertex, source, false) != 0 ? S_OK : E_FAIL;
}

GlDevice::ProgramRecord& GlDevice::ProgramFor(GfxVertexShader* vertex, GfxPixelShader* pixel)
{
    // Looking a pair up creates an empty record if there is none, and programs are built at their
    // first use. A failure is recorded too; without m_bFailed a broken pair would be compiled anew
    // at every draw. Both shaders must be non-null, which DoDraw checks.
    ProgramRecord& record = m_Programs[ProgramKey{vertex, pixel}];
    if (record.m_uProgram != 0 || record.m_bFailed)
        return record;
    GLuint vs = CompileStage(true, vertex->GetSource(), true);
    GLuint fs = CompileStage(false, pixel->GetSource(), true);
    // Both stages are compiled even if the first fails, so one may have succeeded and must be
    // deleted here. If both fail, the log left behind is the pixel shader's.
    if (vs == 0 || fs == 0)
    {
        if (vs != 0)
            glDeleteShader(vs);
        if (fs != 0)
            glDeleteShader(fs);
        record.m_bFailed = true;
        return record;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations take effect at the next link, so these calls have to precede glLinkProgram. With
    // fixed locations, ApplyProgram need not look attributes up per program.
    glBindAttribLocation(program, ATTRIB_POSITION, "a_Position");
    glBindAttribLocation(program, ATTRIB_NORMAL, "a_Normal");
    glBindAttribLocation(program, ATTRIB_TEXCOORD, "a_TexCoord");
    glBindAttribLocation(program, ATTRIB_COLOR, "a_Color");
    glLinkProgram(program);
    // The shaders are still attached, so this only marks them; OpenGL frees them when the program
    // itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        m_sShaderLog = log;
        glDeleteProgram(program);
        record.m_bFailed = true;
        return record;
    }
    // glUniform1i acts on the current program, so the new one has to be in use first.
    // m_uAppliedProgram is not updated here; ApplyProgram sees a different name and binds the
    // program itself.
    glUseProgram(program);
    const char* samplers[PROGRAM_TEXTURE_UNITS] = {"s0", "s1", "s2", "s3"};
    for (uint32_t unit = 0; unit < PROGRAM_TEXTURE_UNITS; ++unit)
    {
        // A sampler the program does not use is removed at link time and has location -1. The
        // units are set once, because uniform values stay with the program.
        GLint location = glGetUniformLocation(program, samplers[unit]);
        if (location >= 0)
            glUniform1i(location, static_cast<GLint>(unit));
    }
    record.m_uProgram = program;
    // A constant array the program does not use gives -1 here, and ApplyProgram then skips sending
    // it.
    record.m_iVertexConstants = glGetUniformLocation(program, "vc");
    record.m_iPixelConstants = glGetUniformLocation(program, "pc");
    return record;
}

GlDevice::TextureRecord& GlDevice::TextureFor(GfxTexture* texture)
{
    TextureRecord& record = m_Textures[texture];
    if (record.m_uName == 0)
        glGenTextures(1, &record.m_uName);
    // The version tells whether the texels changed since the last upload, so an unchanged texture
    // costs a lookup alone. An upload binds the texture to the active unit, which the caller must
    // therefore have chosen beforehand.
    uint64_t version = TextureVersion(texture);
    if (record.m_uVersion != version)
    {
        Upload(texture, record);
        record.m_uVersion = version;
    }
    return record;
}

void GlDevice::Upload(const GfxTexture* texture, TextureRecord& record)
{
    glBindTexture(GL_TEXTURE_2D, record.m_uName);
    uint32_t levels = texture->GetLevelCount();
    for (uint32_t level = 0; level < levels; ++level)
    {
        GfxSurfaceDesc desc;
        texture->GetLevelDesc(level, &desc);
        uint32_t size = 0;
        const uint8_t* bytes = TextureLevelBytes(texture, level, &size);
        GLsizei w = static_cast<GLsizei>(desc.m_uWidth), h = static_cast<GLsizei>(desc.m_uHeight);
        GLint level_ = static_cast<GLint>(level);
        // There are three ways in: compressed blocks as they are, 32-bit texels as they are, and
        // everything else decoded to 32 bits in m_vScratchTexels. Compressed formats take the last
        // way when m_bCompressedUpload is false.
        if (m_bCompressedUpload && TextureCodec::IsCompressed(desc.m_Format))
        {
            // A compressed format that is neither DXT1 nor DXT3 is sent as DXT5, so a new
            // compressed format would need its own case here.
            GLenum format = desc.m_Format == GFX_FMT_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                            : desc.m_Format == GFX_FMT_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                            : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            glCompressedTexImage2D(GL_TEXTURE_2D, level_, format, w, h, 0, static_cast<GLsizei>(size), bytes);
        }
        else if (desc.m_Format == GFX_FMT_A8R8G8B8 || desc.m_Format == GFX_FMT_X8R8G8B8)
        {
            // The X8 format is stored without alpha, so sampling returns 1 whatever the unused
            // byte holds. The decoded route below does the same for formats without alpha.
            glTexImage2D(GL_TEXTURE_2D, level_, desc.m_Format == GFX_FMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8, w, h, 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, bytes);
        }
        else
        {
            m_vScratchTexels.resize(static_cast<size_t>(desc.m_uWidth) * desc.m_uHeight);
            TextureCodec::DecodeToArgb(desc.m_Format, bytes, size, desc.m_uWidth, desc.m_uHeight,
                                       m_vScratchTexels.data());
            glTexImage2D(GL_TEXTURE_2D, level_, TextureCodec::HasAlpha(desc.m_Format) ? GL_RGBA8 : GL_RGB8, w, h, 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, m_vScratchTexels.data());
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // OpenGL treats a mipmapped texture as incomplete when levels up to the maximum are missing.
    // Ending the range at the last level supplied, for example 2 for three levels, allows a chain
    // that stops before 1 x 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels > 0 ? levels - 1 : 0));
    record.m_uLevels = levels;
    record.m_uSampler[0] = 0xFFFFFFFFu;  // the sampler state must be set again
}

void GlDevice::BindTexture(uint32_t unit, GfxTexture* texture)
{
    // Selecting the unit comes first, since both the binding and an upload made by TextureFor go
    // to the active unit.
    glActiveTexture(GL_TEXTURE0 + unit);
    if (texture == nullptr)
    {
        glBindTexture(GL_TEXTURE_2D, m_uWhiteTexture);
        return;
    }
    TextureRecord& record = TextureFor(texture);
    glBindTexture(GL_TEXTURE_2D, record.m_uName);
    const uint32_t* ss = m_State.m_uSamplerState[unit];
    // Filters and address modes are kept by the texture object in OpenGL, not by the unit, so the
    // last set applied is remembered in the texture's record and compared here.
    uint32_t sampler[5] = {ss[GFX_SAMP_ADDRESSU], ss[GFX_SAMP_ADDRESSV], ss[GFX_SAMP_MAGFILTER],
                           ss[GFX_SAMP_MINFILTER], ss[GFX_SAMP_MIPFILTER]};
    if (std::memcmp(sampler, record.m_uSampler, sizeof(sampler)) == 0)
        return;
    std::memcpy(record.m_uSampler, sampler, sizeof(sampler));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(sampler[0])));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(sampler[1])));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler[2] == GFX_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    // OpenGL folds the minify and mipmap filters into one value. Linear minification with point
    // mipmaps gives GL_LINEAR_MIPMAP_NEAREST; a mipmap filter that is neither point nor linear
    // leaves the plain form, which reads the base level alone.
    bool linear = sampler[3] == GFX_TEXF_LINEAR;
    GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
    if (sampler[4] == GFX_TEXF_POINT)
        minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (sampler[4] == GFX_TEXF_LINEAR)
        minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    if (sampler[0] == GFX_TADDRESS_BORDER || sampler[1] == GFX_TADDRESS_BORDER)
    {
        GLfloat border[4];
        ColorFloats(ss[GFX_SAMP_BORDERCOLOR], border);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
}

// ---------------------------------------------------------------------------------------
// Drawing.

void GlDevice::Invalidate()
{
    // With no path current, the next draw takes the full switch in ApplyFixedFunction or
    // ApplyProgram. That is also where the program path's texture keys are cleared, which is why
    // they are not touched here.
    m_Path = PATH_NONE;
    m_bRenderStatesValid = m_bStagesValid = m_bLightsValid = m_bArraysValid = m_bMatricesValid = false;
    m_uAppliedProgram = 0;
}

void GlDevice::ApplyRenderStates()
{
    // The states are compared as one block, and a single difference sends them all again. Code
    // that changes OpenGL state behind this copy, as DoClear does, must clear
    // m_bRenderStatesValid.
    const uint32_t* rs = m_State.m_uRenderState;
    if (m_bRenderStatesValid && std::memcmp(rs, m_uAppliedRenderState, sizeof(m_uAppliedRenderState)) == 0)
        return;
    std::memcpy(m_uAppliedRenderState, rs, sizeof(m_uAppliedRenderState));
    m_bRenderStatesValid = true;

    // Without a depth buffer the test is off whatever the state says. OpenGL also writes no depth
    // while the test is disabled, so the write mask then has no effect.
    if (rs[GFX_RS_ZENABLE] != GFX_ZB_FALSE && m_uDepthBuffer != 0)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(rs[GFX_RS_ZFUNC]));
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs[GFX_RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    if (rs[GFX_RS_ALPHABLENDENABLE])
    {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(rs[GFX_RS_SRCBLEND]), BlendFactor(rs[GFX_RS_DESTBLEND]));
    }
    else
    {
        glDisable(GL_BLEND);
    }

    if (rs[GFX_RS_ALPHATESTENABLE])
    {
        glEnable(GL_ALPHA_TEST);
        // The reference is a byte, while OpenGL compares in 0..1, so 128 becomes about 0.502.
        glAlphaFunc(CompareFunc(rs[GFX_RS_ALPHAFUNC]), static_cast<GLfloat>(rs[GFX_RS_ALPHAREF] & 0xFF) / 255.0f);
    }
    else
    {
        glDisable(GL_ALPHA_TEST);
    }

    // Counter-clockwise on screen is what the cull modes name, and the picture is not
    // mirrored on the way to OpenGL, so culling counter-clockwise means the clockwise
    // faces are the front ones.
    uint32_t cull = rs[GFX_RS_CULLMODE];
    if (cull == GFX_CULL_CCW || cull == GFX_CULL_CW)
    {
        glEnable(GL_CULL_FACE);
        glFrontFace(cull == GFX_CULL_CCW ? GL_CW : GL_CCW);
        glCullFace(GL_BACK);
    }
    else
    {
        glDisable(GL_CULL_FACE);
    }

    if (rs[GFX_RS_STENCILENABLE] && m_uDepthBuffer != 0)
    {
        glEnable(GL_STENCIL_TEST);
        // Reference and masks are cut to the 8 bits the stencil buffer holds.
        glStencilFunc(CompareFunc(rs[GFX_RS_STENCILFUNC]), static_cast<GLint>(rs[GFX_RS_STENCILREF] & 0xFF),
                      rs[GFX_RS_STENCILMASK] & 0xFF);
        glStencilOp(StencilOp(rs[GFX_RS_STENCILFAIL]), StencilOp(rs[GFX_RS_STENCILZFAIL]),
                    StencilOp(rs[GFX_RS_STENCILPASS]));
        glStencilMask(rs[GFX_RS_STENCILWRITEMASK] & 0xFF);
    }
    else
    {
        glDisable(GL_STENCIL_TEST);
    }

    uint32_t writeMask = rs[GFX_RS_COLORWRITEENABLE];
    // Bits 0 to 3 stand for red, green, blue and alpha. A mask of 7 writes the colour and leaves
    // the stored alpha alone.
    glColorMask((writeMask & 1) != 0, (writeMask & 2) != 0, (writeMask & 4) != 0, (writeMask & 8) != 0);
    if (rs[GFX_RS_DITHERENABLE])
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
}

void GlDevice::DisableVertexArrays()
{
    // The fixed-function and the generic arrays are separate sets of switches. Both are cleared
    // when the path changes, so an array enabled by one path does not feed a draw of the other.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (uint32_t unit = 0; unit < m_uTextureUnits; ++unit)
    {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // The texture coordinate switch belongs to the client-active unit, so the loop had to move it;
    // it is put back to unit 0 here.
    glClientActiveTexture(GL_TEXTURE0);
    for (GLuint attrib = ATTRIB_POSITION; attrib <= ATTRIB_COLOR; ++attrib)
        glDisableVertexAttribArray(attrib);
}

void GlDevice::ApplyLights()
{
    const uint32_t* rs = m_State.m_uRenderState;
    LightKey key;
    // The key is compared with memcmp, so it is zeroed first; otherwise padding bytes could differ
    // at random and make equal keys look changed.
    std::memset(&key, 0, sizeof(key));
    std::memcpy(&key.m_Material, &m_State.m_Material, sizeof(key.m_Material));
    std::memcpy(key.m_Lights, m_State.m_Lights, sizeof(key.m_Lights));
    std::memcpy(key.m_bEnabled, m_State.m_bLightEnabled, sizeof(key.m_bEnabled));
    key.m_mView = m_State.m_mView;
    key.m_uAmbient = rs[GFX_RS_AMBIENT];
    key.m_uLocalViewer = rs[GFX_RS_LOCALVIEWER];
    key.m_uSpecular = rs[GFX_RS_SPECULARENABLE];
    if (m_bLightsValid && std::memcmp(&key, &m_AppliedLights, sizeof(key)) == 0)
        return;
    // The comparison starts at m_Lights and runs to the end of the key, so a change confined to
    // what LightKey declares before that field skips the costlier light setup below. The order of
    // the fields in LightKey therefore matters.
    bool lightsChanged = !m_bLightsValid ||
                         std::memcmp(&key.m_Lights, &m_AppliedLights.m_Lights,
                                     sizeof(key) - offsetof(LightKey, m_Lights)) != 0;
    m_AppliedLights = key;
    m_bLightsValid = true;

    GLfloat ambient[4];
    ColorFloats(rs[GFX_RS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[GFX_RS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);

    const GfxMaterial& mat = m_State.m_Material;
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &mat.m_Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &mat.m_Diffuse.r);
    // Turning specular off is done by a black material, which cancels the specular part of every
    // light without touching the lights.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rs[GFX_RS_SPECULARENABLE] ? &mat.m_Specular.r : black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &mat.m_Emissive.r);
    // OpenGL accepts a shininess from 0 to 128 and rejects anything else with an error, so a power
    // of 200 is sent as 128.
    GLfloat power = mat.m_fPower < 0.0f ? 0.0f : (mat.m_fPower > 128.0f ? 128.0f : mat.m_fPower);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, power);
    if (!lightsChanged)
        return;

    // Light positions are given in world space: they are set under the view matrix alone.
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light's position and spot direction by the model-view matrix at the
    // moment they are set. The matrix loaded here replaces the draw's own, so m_bMatricesValid is
    // cleared and ApplyFixedFunction loads it again afterwards.
    glLoadMatrixf(&m_State.m_mView.m[0][0]);
    m_bMatricesValid = false;
    for (uint32_t i = 0; i < GFX_MAX_LIGHTS; ++i)
    {
        GLenum light = GL_LIGHT0 + i;
        if (!m_State.m_bLightEnabled[i])
        {
            glDisable(light);
            continue;
        }
        const GfxLight& l = m_State.m_Lights[i];
        glEnable(light);
        glLightfv(light, GL_AMBIENT, &l.m_Ambient.r);
        glLightfv(light, GL_DIFFUSE, &l.m_Diffuse.r);
        glLightfv(light, GL_SPECULAR, &l.m_Specular.r);
        if (l.m_Type == GFX_LIGHT_DIRECTIONAL)
        {
            // The source holds the direction the light travels in, while OpenGL wants the vector
            // towards the light, hence the signs. The last component 0 marks it as directional:
            // light shining down (0, -1, 0) becomes (0, 1, 0, 0).
            const GLfloat towards[4] = {-l.m_vDirection.x, -l.m_vDirection.y, -l.m_vDirection.z, 0.0f};
            glLightfv(light, GL_POSITION, towards);
            // A cutoff of 180 means no cone. It has to be set, because the same slot may have held
            // a spotlight before.
            glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        }
        else
        {
            const GLfloat position[4] = {l.m_vPosition.x, l.m_vPosition.y, l.m_vPosition.z, 1.0f};
            glLightfv(light, GL_POSITION, position);
            if (l.m_Type == GFX_LIGHT_SPOT)
            {
                const GLfloat direction[3] = {l.m_vDirection.x, l.m_vDirection.y, l.m_vDirection.z};
                glLightfv(light, GL_SPOT_DIRECTION, direction);
                // The outer angle is the full cone in radians, and OpenGL takes half of it in
                // degrees: 1.0 becomes 0.5 * 57.29578, about 28.6. Apart from 180, values above 90
                // are not accepted, so wider cones are held at 90.
                float cutoff = l.m_fPhi * 0.5f * 57.29578f;
                glLightf(light, GL_SPOT_CUTOFF, cutoff > 90.0f ? 90.0f : cutoff);
                glLightf(light, GL_SPOT_EXPONENT, l.m_fFalloff < 0.0f ? 0.0f : l.m_fFalloff);
            }
            else
            {
                glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            }
        }
        glLightf(light, GL_CONSTANT_ATTENUATION, l.m_fAttenuation0);
        glLightf(light, GL_LINEAR_ATTENUATION, l.m_fAttenuation1);
        glLightf(light, GL_QUADRATIC_ATTENUATION, l.m_fAttenuation2);
    }
}

void GlDevice::ApplyStage(uint32_t stage, const UnitKey& want)
{
    // Sends just the fields in which the wanted key differs from the one last applied to this
    // unit. If the stage cache is not valid, known is false and every part is sent.
    UnitKey& have = m_AppliedUnits[stage];
    bool known = m_bStagesValid;
    glActiveTexture(GL_TEXTURE0 + stage);
    if (!known || !have.m_uActive)
    {
        glEnable(GL_TEXTURE_2D);
        // The settings made by SetCombiner take effect only in GL_COMBINE mode.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    // The texture's version is part of the test, so a texture that stayed on the unit but had its
    // texels changed is still uploaded again through BindTexture.
    if (!known || have.m_pTexture != want.m_pTexture || have.m_uVersion != want.m_uVersion ||
        std::memcmp(have.m_uSampler, want.m_uSampler, sizeof(want.m_uSampler)) != 0)
        BindTexture(stage, m_State.m_pTextures[stage]);
    if (!known || have.m_uFactor != want.m_uFactor)
    {
        GLfloat factor[4];
        ColorFloats(want.m_uFactor, factor);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    }
    if (!known || std::memcmp(have.m_uOps, want.m_uOps, sizeof(want.m_uOps)) != 0)
    {
        SetCombiner(false, want.m_uOps[0], want.m_uOps[1], want.m_uOps[2]);
        SetCombiner(true, want.m_uOps[3], want.m_uOps[4], want.m_uOps[5]);
    }
    if (!known || have.m_uSource != want.m_uSource)
    {
        // Texture coordinates made from the camera-space normal or position come from OpenGL's
        // generator; in other cases generation is switched off and the coordinates of the vertex
        // are used.
        bool generated = want.m_uSource == GFX_TSS_TCI_CAMERASPACENORMAL ||
                         want.m_uSource == GFX_TSS_TCI_CAMERASPACEPOSITION;
        const GLenum coords[3] = {GL_S, GL_T, GL_R};
        const GLenum enables[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
        GLint mode = want.m_uSource == GFX_TSS_TCI_CAMERASPACENORMAL ? GL_NORMAL_MAP : GL_EYE_LINEAR;
        if (generated && mode == GL_EYE_LINEAR)
        {
            // Eye planes are read under the current model-view matrix: the identity here.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // The identity has displaced the draw's model-view matrix. ApplyFixedFunction handles
            // the stages before the matrices, so it is loaded again before the draw.
            m_bMatricesValid = false;
        }
        for (int c = 0; c < 3; ++c)
        {
            if (!generated)
            {
                glDisable(enables[c]);
                continue;
            }
            glTexGeni(coords[c], GL_TEXTURE_GEN_MODE, mode);
            if (mode == GL_EYE_LINEAR)
            {
                GLfloat plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                // Each plane picks out one component: (1, 0, 0, 0) for S, (0, 1, 0, 0) for T and
                // (0, 0, 1, 0) for R, so the generated coordinate is the camera-space position
                // itself.
                plane[c] = 1.0f;
                glTexGenfv(coords[c], GL_EYE_PLANE, plane);
            }
            glEnable(enables[c]);
        }
    }
    if (!known || std::memcmp(&have.m_mTexture, &want.m_mTexture, sizeof(want.m_mTexture)) != 0)
    {
        // Every texture unit has its own texture matrix, so this goes to the unit chosen at the
        // top of the method.
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(&want.m_mTexture.m[0][0]);
    }
    // The record is updated last, because the tests above need the old values.
    have = want;
}

void GlDevice::ApplyArrays(const GfxVertexLayout& layout, unsigned int buffer, uintptr_t base, uint32_t texCoordUnits)
{
    // The pointers are set again only if the buffer, offset, stride, layout or set of units
    // changed. New contents in the same buffer name do not matter, as the pointers refer to the
    // name and an offset.
    ArrayKey key;
    std::memset(&key, 0, sizeof(key));
    key.m_uBuffer = buffer;
    key.m_uBase = base;
    key.m_uStride = m_State.m_uStreamStride;
    std::memcpy(&key.m_Layout, &layout, sizeof(layout));
    key.m_uTexCoordUnits = texCoordUnits;
    if (m_bArraysValid && std::memcmp(&key, &m_AppliedArrays, sizeof(key)) == 0)
        return;
    m_AppliedArrays = key;
    m_bArraysValid = true;

    GLsizei stride = static_cast<GLsizei>(m_State.m_uStreamStride);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The pointer calls remember the buffer bound to GL_ARRAY_BUFFER at that moment, so BufferFor
    // must have run for the stream first, as it does in DoDraw.
    glVertexPointer(3, GL_FLOAT, stride, BufferOffset(base + layout.m_uPositionOffset));
    if (layout.m_bHasNormal)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, BufferOffset(base + layout.m_uNormalOffset));
    }
    else
    {
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (layout.m_bHasColor)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        // GL_BGRA as the size makes OpenGL read the bytes as blue, green, red, alpha, the memory
        // order of a packed colour with alpha on top; the same four bytes read as RGBA would swap
        // red and blue.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, BufferOffset(base + layout.m_uColorOffset));
    }
    else
    {
        // A vertex without a colour is white, as it is without lighting.
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (uint32_t unit = 0; unit < m_uTextureUnits; ++unit)
    {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        if (texCoordUnits & (1u << unit))
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, BufferOffset(base + layout.m_uTexCoordOffset));
        }
        else
        {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            // A unit without vertex coordinates gets a fixed (0, 0, 0, 1), so a value left from
            // earlier drawing does not reach its texture matrix.
            glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    glClientActiveTexture(GL_TEXTURE0);
}

void GlDevice::ApplyFixedFunction(const GfxVertexLayout& layout, unsigned int buffer, uintptr_t base)
{
    if (m_Path != PATH_FIXED)
    {
        glUseProgram(0);
        DisableVertexArrays();
        m_Path = PATH_FIXED;
        // The program path changes texture bindings and arrays, so these records no longer hold.
        // The lights keep theirs, since ApplyProgram switches lighting off without altering any
        // light or material.
        m_bStagesValid = m_bArraysValid = m_bMatricesValid = false;
        m_uAppliedProgram = 0;
    }
    const uint32_t* rs = m_State.m_uRenderState;

    // The stages in use: a disabled stage ends the cascade, it and every later one off.
    uint32_t active = 0;
    while (active < m_uTextureUnits && m_State.m_uStageState[active][GFX_TSS_COLOROP] != GFX_TOP_DISABLE)
        ++active;
    uint32_t texCoordUnits = 0;
    for (uint32_t stage = 0; stage < active; ++stage)
    {
        // The upper half of the index names the source of the coordinates and the lower half the
        // coordinate set. Only a stage that passes vertex coordinates through, from a set the
        // layout has, gets its bit: stages 0 and 2 give 0b101.
        uint32_t index = m_State.m_uStageState[stage][GFX_TSS_TEXCOORDINDEX];
        if ((index & 0xFFFF0000u) == GFX_TSS_TCI_PASSTHRU && (index & 0xFFFFu) < layout.m_uTexCoordSets)
            texCoordUnits |= 1u << stage;
    }

    for (uint32_t stage = 0; stage < m_uTextureUnits; ++stage)
    {
        UnitKey& have = m_AppliedUnits[stage];
        if (stage >= active)
        {
            // A unit already known to be off needs no calls, so the unused units cost nothing from
            // one draw to the next.
            if (m_bStagesValid && !have.m_uActive)
                continue;
            glActiveTexture(GL_TEXTURE0 + stage);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            have.m_uActive = 0;
            have.m_uSource = 0xFFFFFFFFu;  // generation is off: set it again when the unit returns
            continue;
        }
        const uint32_t* ts = m_State.m_uStageState[stage];
        UnitKey want;
        // Zeroed so that padding compares equal in the memcmp below, as with the light key.
        std::memset(&want, 0, sizeof(want));
        want.m_uActive = 1;
        want.m_uOps[0] = ts[GFX_TSS_COLOROP];
        want.m_uOps[1] = ts[GFX_TSS_COLORARG1];
        want.m_uOps[2] = ts[GFX_TSS_COLORARG2];
        want.m_uOps[3] = ts[GFX_TSS_ALPHAOP];
        want.m_uOps[4] = ts[GFX_TSS_ALPHAARG1];
        want.m_uOps[5] = ts[GFX_TSS_ALPHAARG2];
        want.m_uSource = ts[GFX_TSS_TEXCOORDINDEX] & 0xFFFF0000u;
        want.m_uFactor = rs[GFX_RS_TEXTUREFACTOR];
        want.m_pTexture = m_State.m_pTextures[stage];
        want.m_uVersion = TextureVersion(m_State.m_pTextures[stage]);
        std::memcpy(want.m_uSampler, m_State.m_uSamplerState[stage], sizeof(want.m_uSampler));
        uint32_t flags = ts[GFX_TSS_TEXTURETRANSFORMFLAGS];
        bool generated = want.m_uSource == GFX_TSS_TCI_CAMERASPACENORMAL ||
                         want.m_uSource == GFX_TSS_TCI_CAMERASPACEPOSITION;
        // The identity is used when the transform is disabled and for stages beyond the stored
        // matrices, which keeps the index inside m_mTexture. Generated coordinates already have a
        // 1 as their last component, so TextureMatrix is told not to move the translation row for
        // them.
        want.m_mTexture = (flags & 0xFF) == GFX_TTFF_DISABLE || stage >= GFX_TEXTURE_MATRIX_COUNT
                              ? MatrixIdentity()
                              : TextureMatrix(m_State.m_mTexture[stage], flags, !generated);
        if (!m_bStagesValid || std::memcmp(&want, &have, sizeof(want)) != 0)
            ApplyStage(stage, want);
    }
    m_bStagesValid = true;
    glActiveTexture(GL_TEXTURE0);
    ApplyArrays(layout, buffer, base, texCoordUnits);

    Matrix4 projection, modelView;
    if (layout.m_bPretransformed)
    {
        // Pixel (i, j) of the renderer has its centre at (i, j) with y down; OpenGL's
        // centre is at (i + 0.5, j + 0.5) with y up.
        float w = static_cast<float>(m_PresentParams.m_uBackBufferWidth);
        float h = static_cast<float>(m_PresentParams.m_uBackBufferHeight);
        projection = MatrixIdentity();
        // The half-pixel shift sits in the translation. At a width of 800, x = 0 gives 1 / 800 - 1
        // = -0.99875, the centre of the leftmost pixel; the negative y scale puts y = 0 in the top
        // row.
        projection.m[0][0] = 2.0f / w;
        projection.m[1][1] = -2.0f / h;
        // Depth passes unchanged with clip control. Otherwise it becomes 2z - 1, so that 0 and 1
        // land on -1 and 1, the ends of OpenGL's range.
        projection.m[2][2] = m_bClipControl ? 1.0f : 2.0f;
        projection.m[3][0] = 1.0f / w - 1.0f;
        projection.m[3][1] = 1.0f - 1.0f / h;
        projection.m[3][2] = m_bClipControl ? 0.0f : -1.0f;
        modelView = MatrixIdentity();
        // These vertices are already on the screen and carry their final colour, so lighting and
        // what belongs to it are switched off.
        glDisable(GL_LIGHTING);
        glDisable(GL_NORMALIZE);
        glDisable(GL_COLOR_MATERIAL);
    }
    else
    {
        projection = m_State.m_mProjection;
        if (!m_bClipControl)
        {
            // z' = 2z - w: column 2 becomes 2 * column 2 - column 3.
            for (int r = 0; r < 4; ++r)
                projection.m[r][2] = 2.0f * projection.m[r][2] - projection.m[r][3];
        }
        if (rs[GFX_RS_LIGHTING] != 0)
        {
            glEnable(GL_LIGHTING);
            // This must come before the matrices are compared below, because setting the lights
            // overwrites the model-view matrix.
            ApplyLights();
            if (layout.m_bHasColor && rs[GFX_RS_COLORVERTEX] && rs[GFX_RS_DIFFUSEMATERIALSOURCE] == 1)
            {
                // The mode is chosen before tracking is enabled: enabling it copies the current
                // colour at once into whichever material parts are then selected.
                glColorMaterial(GL_FRONT_AND_BACK,
                                rs[GFX_RS_AMBIENTMATERIALSOURCE] == 1 ? GL_AMBIENT_AND_DIFFUSE : GL_DIFFUSE);
                glEnable(GL_COLOR_MATERIAL);
            }
            else
            {
                glDisable(GL_COLOR_MATERIAL);
            }
        }
        else
        {
            glDisable(GL_LIGHTING);
            glDisable(GL_COLOR_MATERIAL);
        }
        if (rs[GFX_RS_NORMALIZENORMALS])
            glEnable(GL_NORMALIZE);
        else
            glDisable(GL_NORMALIZE);
        // Vectors are rows, so the world matrix comes first. OpenGL stores its matrices by columns
        // for column vectors, which is the same order in memory, so none of them needs
        // transposing.
        modelView = MatrixMultiply(m_State.m_mWorld, m_State.m_mView);
    }
    // The flag may have been cleared during this very call by ApplyStage or ApplyLights, so it is
    // tested after both have run. Both matrices are then loaded, even if the projection was still
    // in place.
    if (!m_bMatricesValid || std::memcmp(&projection, &m_mAppliedProjection, sizeof(projection)) != 0)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection.m[0][0]);
        m_mAppliedProjection = projection;
    }
    if (!m_bMatricesValid || std::memcmp(&modelView, &m_mAppliedModelView, sizeof(modelView)) != 0)
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&modelView.m[0][0]);
        m_mAppliedModelView = modelView;
    }
    m_bMatricesValid = true;
}

HRESULT GlDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    // Keeps the end of the highest range set so far: registers 4 to 7 (start 4, count 4) make it
    // 8, and a later write to register 0 leaves it there. ApplyProgram sends that many registers.
    // A call the base class rejects does not move the mark.
    HRESULT hr = GfxDeviceBase::SetVertexShaderConstantF(start, data, count);
    if (hr == S_OK && start + count > m_uVSConstantEnd)
        m_uVSConstantEnd = start + count;
    return hr;
}

HRESULT GlDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    // The same mark for the pixel registers, kept apart because the two sets grow independently.
    HRESULT hr = GfxDeviceBase::SetPixelShaderConstantF(start, data, count);
    if (hr == S_OK && start + count > m_uPSConstantEnd)
        m_uPSConstantEnd = start + count;
    return hr;
}

bool GlDevice::ApplyProgram(const GfxVertexLayout& layout, unsigned int buffer, uintptr_t base)
{
    // The program is fetched before any state is touched, so a failed pair leaves the current path
    // and its caches as they were, and false tells DoDraw to issue nothing.
    ProgramRecord& program = ProgramFor(m_State.m_pVertexShader, m_State.m_pPixelShader);
    if (program.m_bFailed)
        return false;
    if (m_Path != PATH_PROGRAM)
    {
        // Leaving the fixed-function path, its arrays, lighting and texture generation are
        // switched off. The stage record is dropped because the loop below binds textures to the
        // same units.
        DisableVertexArrays();
        glDisable(GL_LIGHTING);
        for (uint32_t unit = 0; unit < m_uTextureUnits; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
        }
        m_Path = PATH_PROGRAM;
        m_bStagesValid = m_bArraysValid = false;
        m_uAppliedProgram = 0;
        for (UnitKey& unit : m_ProgramUnits)
            unit.m_uActive = 0;  // nothing known to be bound
    }
    // The loop is limited by the samplers a program can have and by the units of the context. The
    // remaining key fields stay zero, so the comparison rests on the texture, its version and its
    // sampler state.
    for (uint32_t unit = 0; unit < PROGRAM_TEXTURE_UNITS && unit < m_uTextureUnits; ++unit)
    {
        UnitKey want;
        std::memset(&want, 0, sizeof(want));
        want.m_uActive = 1;
        want.m_pTexture = m_State.m_pTextures[unit];
        want.m_uVersion = TextureVersion(m_State.m_pTextures[unit]);
        std::memcpy(want.m_uSampler, m_State.m_uSamplerState[unit], sizeof(want.m_uSampler));
        if (std::memcmp(&want, &m_ProgramUnits[unit], sizeof(want)) == 0)
            continue;
        BindTexture(unit, m_State.m_pTextures[unit]);
        m_ProgramUnits[unit] = want;
    }
    glActiveTexture(GL_TEXTURE0);

    if (m_uAppliedProgram != program.m_uProgram)
    {
        glUseProgram(program.m_uProgram);
        m_uAppliedProgram = program.m_uProgram;
    }
    // Registers never set are zero in every program, so only the part set so far is sent.
    if (program.m_iVertexConstants >= 0 && m_uVSConstantEnd > 0)
        glUniform4fv(program.m_iVertexConstants, static_cast<GLsizei>(m_uVSConstantEnd), &m_State.m_fVSConstants[0][0]);
    // Uniform values belong to the program object and no record is kept of what each program
    // holds, so the registers go out at every draw, even when the program has not changed.
    if (program.m_iPixelConstants >= 0 && m_uPSConstantEnd > 0)
        glUniform4fv(program.m_iPixelConstants, static_cast<GLsizei>(m_uPSConstantEnd), &m_State.m_fPSConstants[0][0]);

    // The same record serves both paths. Their keys are not mixed up, because a change of path
    // clears m_bArraysValid first.
    ArrayKey key;
    std::memset(&key, 0, sizeof(key));
    key.m_uBuffer = buffer;
    key.m_uBase = base;
    key.m_uStride = m_State.m_uStreamStride;
    std::memcpy(&key.m_Layout, &layout, sizeof(layout));
    if (m_bArraysValid && std::memcmp(&key, &m_AppliedArrays, sizeof(key)) == 0)
        return true;
    m_AppliedArrays = key;
    m_bArraysValid = true;
    GLsizei stride = static_cast<GLsizei>(m_State.m_uStreamStride);
    glEnableVertexAttribArray(ATTRIB_POSITION);
    // The layout gives the number of position floats; with 3 of them OpenGL fills the fourth
    // component of a_Position with 1.
    glVertexAttribPointer(ATTRIB_POSITION, static_cast<GLint>(layout.m_uPositionFloats), GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(base + layout.m_uPositionOffset));
    if (layout.m_bHasNormal)
    {
        glEnableVertexAttribArray(ATTRIB_NORMAL);
        glVertexAttribPointer(ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                              BufferOffset(base + layout.m_uNormalOffset));
    }
    else
    {
        glDisableVertexAttribArray(ATTRIB_NORMAL);
        // With the array off, the attribute takes this constant for every vertex. The values match
        // the fixed-function path: a zero normal, and white for a missing colour.
        glVertexAttrib3f(ATTRIB_NORMAL, 0.0f, 0.0f, 0.0f);
    }
    if (layout.m_uTexCoordSets > 0)
    {
        glEnableVertexAttribArray(ATTRIB_TEXCOORD);
        glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                              BufferOffset(base + layout.m_uTexCoordOffset));
    }
    else
    {
        glDisableVertexAttribArray(ATTRIB_TEXCOORD);
        glVertexAttrib2f(ATTRIB_TEXCOORD, 0.0f, 0.0f);
    }
    if (layout.m_bHasColor)
    {
        glEnableVertexAttribArray(ATTRIB_COLOR);
        // Normalising maps the bytes 0..255 to 0..1. OpenGL requires it for the GL_BGRA order,
        // which puts red, green and blue in their places as in ApplyArrays.
        glVertexAttribPointer(ATTRIB_COLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              BufferOffset(base + layout.m_uColorOffset));
    }
    else
    {
        glDisableVertexAttribArray(ATTRIB_COLOR);
        glVertexAttrib4f(ATTRIB_COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    return true;
}

unsigned int GlDevice::BufferFor(const GfxUnknown* buffer, unsigned int target, const uint8_t* bytes, uint32_t size,
                                 bool dynamic)
{
    BufferRecord& record = m_Buffers[buffer];
    if (record.m_uName == 0)
        glGenBuffers(1, &record.m_uName);
    // The buffer is bound even when its contents are current, since the caller depends on the
    // binding: the vertex pointers read GL_ARRAY_BUFFER and an indexed draw reads
    // GL_ELEMENT_ARRAY_BUFFER.
    glBindBuffer(target, record.m_uName);
    uint64_t version = BufferVersion(buffer);
    if (record.m_uVersion != version)
    {
        // A fresh store each time, so a buffer rewritten every frame never waits for the
        // frame that still reads its old contents.
        glBufferData(target, static_cast<GLsizeiptr>(size), bytes, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        record.m_uVersion = version;
    }
    return record.m_uName;
}

void GlDevice::IssueDraw(const GfxDrawCall& call)
{
    GLenum mode = PrimitiveMode(call.m_Type);
    GLsizei count = static_cast<GLsizei>(call.m_uElementCount);
    if (!call.m_bIndexed)
    {
        // The stream offset is already part of the vertex pointers, so the start vertex counts
        // from there.
        glDrawArrays(mode, static_cast<GLint>(call.m_uStartVertex), count);
        return;
    }
    const GfxIndexBuffer* ib = m_State.m_pIndices;
    bool wide = ib->GetFormat() == GFX_FMT_INDEX32;
    BufferFor(ib, GL_ELEMENT_ARRAY_BUFFER, BufferBytes(ib), ib->GetSize(), false);
    // The start index is turned into a byte offset by the index size: index 6 is at byte 12 with
    // 16-bit indices and at byte 24 with 32-bit ones.
    const void* first = BufferOffset(static_cast<uintptr_t>(call.m_uStartIndex) * (wide ? 4u : 2u));
    // The base vertex is checked by the device base to keep every index inside the stream.
    glDrawElementsBaseVertex(mode, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, first, call.m_iBaseVertex);
}

void GlDevice::DoDraw(const GfxDrawCall& call, const GfxVertexLayout& layout)
{
    const GfxVertexBuffer* stream = m_State.m_pStream;
    // The stream comes first because the pointers set later take the buffer bound here. Streams
    // marked dynamic get the usage hint for contents that are replaced often.
    unsigned int buffer = BufferFor(stream, GL_ARRAY_BUFFER, BufferBytes(stream), stream->GetSize(),
                                    (stream->GetUsage() & GFX_USAGE_DYNAMIC) != 0);
    uintptr_t base = m_State.m_uStreamOffset;
    ApplyRenderStates();
    // A program is used only when both shaders are set and the vertices still need transforming.
    // With one shader missing, or with pretransformed vertices, the draw goes through the
    // fixed-function path.
    bool programmable =
        !layout.m_bPretransformed && m_State.m_pVertexShader != nullptr && m_State.m_pPixelShader != nullptr;
    if (programmable)
    {
        if (!ApplyProgram(layout, buffer, base))
            return;  // a pair that does not link draws nothing, like a failed call
    }
    else
    {
        ApplyFixedFunction(layout, buffer, base);
    }
    IssueDraw(call);
}
