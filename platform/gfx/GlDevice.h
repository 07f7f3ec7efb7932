// The graphics device on an OpenGL compatibility-profile context.
//
// It draws into a frame buffer object of the back buffer's size (8-bit RGBA colour,
// 24-bit depth, 8-bit stencil) and copies it to the window at Present.
// - Fixed-function draws go through legacy OpenGL: lighting with light 0..7 and the
//   material, texture stages through texture combine (modulate, add, select, disable;
//   texture, diffuse, current, texture factor), camera-space normals through normal-map
//   texture coordinate generation with the stage's texture matrix. Matrices are loaded
//   as they are (row vectors on the left read as column vectors on the right), and the
//   depth range is mapped to 0..1 after the projection.
// - Pre-transformed vertices (FVF with XYZRHW) are drawn without lighting and without
//   any program, pixel centres where the renderer expects them (pixel (i, j) covers
//   i - 0.5 .. i + 0.5), colours read as B, G, R, A bytes; rhw is taken as 1.
// - With both a vertex and a pixel program bound, the draw runs the programs. A program
//   is GLSL text after a prelude the device supplies:
//     vertex:  attribute vec4 a_Position; attribute vec3 a_Normal; attribute vec2 a_TexCoord;
//              attribute vec4 a_Color; uniform vec4 vc[256];
//              vec4 GfxM4x4(vec4 v, int r)  -- v times the transposed matrix in vc[r..r+3]
//              void GfxSetPosition(vec4 p)  -- writes the clip position (depth fixed up)
//     pixel:   uniform vec4 pc[32]; uniform sampler2D s0, s1, s2, s3;
//   The constant registers are shared by all programs, keep their values whatever
//   program is bound, and are uploaded at every draw. With only one of the two programs
//   bound the draw uses the fixed-function path.
// - A stage without a texture samples white. Texture rows are uploaded top row first,
//   so v = 0 is the top of the image. DXT images go up as S3TC where the context offers
//   it and are decoded on the CPU where it does not.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/GfxDeviceBase.h"
#include "platform/gfx/GlContext.h"

class GlDevice final : public GfxDeviceBase
{
public:
    struct Options
    {
        // Decode DXT on the CPU even where the context could take S3TC.
        bool m_bDecodeCompressed = false;
        // Map the depth range with the projection even where the context has clip control.
        bool m_bNoClipControl = false;
    };

    // The context is borrowed, must be current on this thread and must outlive the
    // device. Null on failure, with the reason in *result when it is given.
    static GlDevice* Create(GlContext* context, const GfxPresentParameters& params, GfxDeviceType type,
                            HRESULT* result, const Options& options);
    static GlDevice* Create(GlContext* context, const GfxPresentParameters& params, GfxDeviceType type,
                            HRESULT* result)
    {
        return Create(context, params, type, result, Options());
    }

    // The back buffer as A8R8G8B8 texels, top row first.
    bool ReadBackBuffer(std::vector<uint32_t>* texels);
    // The stencil buffer, top row first.
    bool ReadStencil(std::vector<uint8_t>* values);
    bool UploadsCompressed() const { return m_bCompressedUpload; }
    // The compiler's message for the last program that failed to compile.
    const std::string& LastShaderLog() const { return m_sShaderLog; }
    // Waits until everything issued so far has been drawn.
    void Finish();

    HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;

private:
    struct TextureRecord
    {
        unsigned int m_uName = 0;
        uint64_t m_uVersion = 0;
        uint32_t m_uSampler[5] = {0xFFFFFFFFu, 0, 0, 0, 0};
        uint32_t m_uLevels = 1;
    };
    struct BufferRecord
    {
        unsigned int m_uName = 0;
        uint64_t m_uVersion = 0;
    };
    struct ProgramRecord
    {
        unsigned int m_uProgram = 0;
        int m_iVertexConstants = -1;
        int m_iPixelConstants = -1;
        bool m_bFailed = false;
    };
    struct ProgramKey
    {
        const void* m_pVertex;
        const void* m_pPixel;
        bool operator==(const ProgramKey& other) const
        {
            return m_pVertex == other.m_pVertex && m_pPixel == other.m_pPixel;
        }
    };
    struct ProgramKeyHash
    {
        size_t operator()(const ProgramKey& key) const
        {
            return std::hash<const void*>()(key.m_pVertex) * 31u ^ std::hash<const void*>()(key.m_pPixel);
        }
    };

    GlDevice(GlContext* context, const GfxCaps& caps, const GfxPresentParameters& params, const Options& options);
    ~GlDevice() override;

    HRESULT Initialise();
    bool CreateFrameBuffer(uint32_t width, uint32_t height, bool depthStencil);
    void DestroyFrameBuffer();

    HRESULT DoReset(const GfxPresentParameters& params) override;
    HRESULT DoPresent() override;
    void UpdateLostState() override;
    void DoClear(uint32_t flags, GfxColor color, float z, uint32_t stencil) override;
    void DoDraw(const GfxDrawCall& call, const GfxVertexLayout& layout) override;
    HRESULT DoCheckShader(bool vertex, const char* source) override;
    void OnObjectDestroyed(const GfxUnknown* object) override;

    // What was last handed to OpenGL, so a draw only sends what changed since.
    struct UnitKey
    {
        uint32_t m_uActive;
        uint32_t m_uOps[6];  // colour op and arguments, alpha op and arguments
        uint32_t m_uSource;  // texture-coordinate source
        uint32_t m_uFactor;
        const void* m_pTexture;
        uint64_t m_uVersion;
        uint32_t m_uSampler[GFX_SAMP_COUNT];
        Matrix4 m_mTexture;  // as loaded into OpenGL
    };
    struct LightKey
    {
        GfxMaterial m_Material;
        GfxLight m_Lights[GFX_MAX_LIGHTS];
        bool m_bEnabled[GFX_MAX_LIGHTS];
        Matrix4 m_mView;
        uint32_t m_uAmbient, m_uLocalViewer, m_uSpecular;
    };
    struct ArrayKey
    {
        unsigned int m_uBuffer;
        uintptr_t m_uBase;
        uint32_t m_uStride;
        GfxVertexLayout m_Layout;
        uint32_t m_uTexCoordUnits;  // bit per unit that reads the vertex's coordinates
    };
    enum DrawPath
    {
        PATH_NONE,
        PATH_FIXED,
        PATH_PROGRAM
    };

    void Invalidate();
    void ApplyRenderStates();
    void ApplyFixedFunction(const GfxVertexLayout& layout, unsigned int buffer, uintptr_t base);
    void ApplyLights();
    void ApplyStage(uint32_t stage, const UnitKey& want);
    void ApplyArrays(const GfxVertexLayout& layout, unsigned int buffer, uintptr_t base, uint32_t texCoordUnits);
    // The buffer object holding a vertex or index buffer's bytes, bound to target and
    // brought up to date.
    unsigned int BufferFor(const GfxUnknown* buffer, unsigned int target, const uint8_t* bytes, uint32_t size,
                           bool dynamic);
    bool ApplyProgram(const GfxVertexLayout& layout, unsigned int buffer, uintptr_t base);
    void BindTexture(uint32_t unit, GfxTexture* texture);
    TextureRecord& TextureFor(GfxTexture* texture);
    void Upload(const GfxTexture* texture, TextureRecord& record);
    ProgramRecord& ProgramFor(GfxVertexShader* vertex, GfxPixelShader* pixel);
    unsigned int CompileStage(bool vertex, const char* source, bool keep);
    void DisableVertexArrays();
    void IssueDraw(const GfxDrawCall& call);

    GlContext* m_pContext;
    Options m_Options;
    bool m_bCompressedUpload = false;
    bool m_bClipControl = false;
    uint32_t m_uTextureUnits = 1;
    unsigned int m_uFrameBuffer = 0;
    unsigned int m_uColorBuffer = 0;
    unsigned int m_uDepthBuffer = 0;
    unsigned int m_uWhiteTexture = 0;
    void* m_pFrameFence = nullptr;  // the last offscreen frame presented
    std::unordered_map<const void*, TextureRecord> m_Textures;
    std::unordered_map<const void*, BufferRecord> m_Buffers;
    std::unordered_map<ProgramKey, ProgramRecord, ProgramKeyHash> m_Programs;
    std::vector<uint32_t> m_vScratchTexels;
    std::string m_sShaderLog;

    DrawPath m_Path = PATH_NONE;
    bool m_bRenderStatesValid = false;
    uint32_t m_uAppliedRenderState[GFX_RS_COUNT] = {};
    bool m_bStagesValid = false;
    UnitKey m_AppliedUnits[GFX_MAX_STAGES]{};
    bool m_bLightsValid = false;
    LightKey m_AppliedLights{};
    bool m_bArraysValid = false;
    ArrayKey m_AppliedArrays{};
    bool m_bMatricesValid = false;
    Matrix4 m_mAppliedProjection{};
    Matrix4 m_mAppliedModelView{};
    unsigned int m_uAppliedProgram = 0;
    // Per unit of the program path: the texture, its version and sampler state last bound.
    UnitKey m_ProgramUnits[4]{};
    // One past the highest constant register ever set: the part of the files uploaded.
    uint32_t m_uVSConstantEnd = 0;
    uint32_t m_uPSConstantEnd = 0;
};
