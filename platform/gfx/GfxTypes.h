// Result codes, state enumerations and plain records of the graphics device layer.
//
// The layer is shaped like the fixed-function-plus-shaders device the renderer was
// designed against, so every enumerator keeps the numeric value the renderer's tables
// pass in. Nothing here depends on OpenGL: the recording device and the DDS reader use
// these types headless.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math/Math3D.h"

// ---------------------------------------------------------------------------------------
// Result codes. Negative means failure.
using HRESULT = int32_t;

constexpr HRESULT GfxMakeResult(uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = GfxMakeResult(0x80004001u);
constexpr HRESULT E_FAIL = GfxMakeResult(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = GfxMakeResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = GfxMakeResult(0x80070057u);
// The device was lost (for example the screen mode changed under it); only
// TestCooperativeLevel, Reset and Release do anything useful until it is reset.
constexpr HRESULT GFXERR_DEVICELOST = GfxMakeResult(0x88760868u);
// The device can be reset now.
constexpr HRESULT GFXERR_DEVICENOTRESET = GfxMakeResult(0x88760869u);
constexpr HRESULT GFXERR_NOTAVAILABLE = GfxMakeResult(0x8876086Au);
constexpr HRESULT GFXERR_INVALIDCALL = GfxMakeResult(0x8876086Cu);
constexpr HRESULT GFXERR_OUTOFVIDEOMEMORY = GfxMakeResult(0x8876017Cu);
// A DDS image whose header or data is damaged or cut short.
constexpr HRESULT GFXERR_INVALIDDATA = GfxMakeResult(0x88760B59u);

constexpr bool GfxSucceeded(HRESULT hr) { return hr >= 0; }
constexpr bool GfxFailed(HRESULT hr) { return hr < 0; }

// ---------------------------------------------------------------------------------------
// Surface and buffer formats.
constexpr uint32_t GfxFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

enum GfxFormat : uint32_t
{
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_R8G8B8 = 20,
    GFX_FMT_A8R8G8B8 = 21,
    GFX_FMT_X8R8G8B8 = 22,
    GFX_FMT_R5G6B5 = 23,
    GFX_FMT_X1R5G5B5 = 24,
    GFX_FMT_A1R5G5B5 = 25,
    GFX_FMT_A4R4G4B4 = 26,
    GFX_FMT_R3G3B2 = 27,
    GFX_FMT_A8 = 28,
    GFX_FMT_A8R3G3B2 = 29,
    GFX_FMT_X4R4G4B4 = 30,
    GFX_FMT_A2B10G10R10 = 31,
    GFX_FMT_A2R10G10B10 = 35,
    GFX_FMT_D32 = 71,
    GFX_FMT_D15S1 = 73,
    GFX_FMT_D24S8 = 75,
    GFX_FMT_D24X8 = 77,
    GFX_FMT_D24X4S4 = 79,
    GFX_FMT_D16 = 80,
    GFX_FMT_INDEX16 = 101,
    GFX_FMT_INDEX32 = 102,
    GFX_FMT_DXT1 = GfxFourCC('D', 'X', 'T', '1'),
    GFX_FMT_DXT3 = GfxFourCC('D', 'X', 'T', '3'),
    GFX_FMT_DXT5 = GfxFourCC('D', 'X', 'T', '5'),
};

enum GfxPool : uint32_t
{
    GFX_POOL_DEFAULT = 0,
    GFX_POOL_MANAGED = 1,
    GFX_POOL_SYSTEMMEM = 2,
};

enum GfxResourceType : uint32_t
{
    GFX_RTYPE_SURFACE = 1,
    GFX_RTYPE_TEXTURE = 3,
    GFX_RTYPE_VERTEXBUFFER = 6,
    GFX_RTYPE_INDEXBUFFER = 7,
};

// Usage and lock flags.
constexpr uint32_t GFX_USAGE_RENDERTARGET = 0x1;
constexpr uint32_t GFX_USAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t GFX_USAGE_WRITEONLY = 0x8;
constexpr uint32_t GFX_USAGE_DYNAMIC = 0x200;
constexpr uint32_t GFX_LOCK_READONLY = 0x10;
constexpr uint32_t GFX_LOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t GFX_LOCK_DISCARD = 0x2000;

// Clear flags.
constexpr uint32_t GFX_CLEAR_TARGET = 0x1;
constexpr uint32_t GFX_CLEAR_ZBUFFER = 0x2;
constexpr uint32_t GFX_CLEAR_STENCIL = 0x4;

// Fixed-function vertex format bits. The renderer uses 0x112 (position, normal, one
// texture pair) and 0x144 (pre-transformed position, colour, one texture pair).
constexpr uint32_t GFX_FVF_XYZ = 0x002;
constexpr uint32_t GFX_FVF_XYZRHW = 0x004;
constexpr uint32_t GFX_FVF_POSITION_MASK = 0x00E;
constexpr uint32_t GFX_FVF_NORMAL = 0x010;
constexpr uint32_t GFX_FVF_DIFFUSE = 0x040;
constexpr uint32_t GFX_FVF_TEX1 = 0x100;
constexpr uint32_t GFX_FVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t GFX_FVF_MESH = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_TEX1;
constexpr uint32_t GFX_FVF_SCREEN = GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

enum GfxPrimitiveType : uint32_t
{
    GFX_PT_POINTLIST = 1,
    GFX_PT_LINELIST = 2,
    GFX_PT_LINESTRIP = 3,
    GFX_PT_TRIANGLELIST = 4,
    GFX_PT_TRIANGLESTRIP = 5,
    GFX_PT_TRIANGLEFAN = 6,
};

enum GfxTransformType : uint32_t
{
    GFX_TS_VIEW = 2,
    GFX_TS_PROJECTION = 3,
    GFX_TS_TEXTURE0 = 16,
    GFX_TS_TEXTURE1 = 17,
    GFX_TS_WORLD = 256,
};

// ---------------------------------------------------------------------------------------
// Render states.
enum GfxRenderStateType : uint32_t
{
    GFX_RS_ZENABLE = 7,
    GFX_RS_FILLMODE = 8,
    GFX_RS_SHADEMODE = 9,
    GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15,
    GFX_RS_LASTPIXEL = 16,
    GFX_RS_SRCBLEND = 19,
    GFX_RS_DESTBLEND = 20,
    GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23,
    GFX_RS_ALPHAREF = 24,
    GFX_RS_ALPHAFUNC = 25,
    GFX_RS_DITHERENABLE = 26,
    GFX_RS_ALPHABLENDENABLE = 27,
    GFX_RS_FOGENABLE = 28,
    GFX_RS_SPECULARENABLE = 29,
    GFX_RS_STENCILENABLE = 52,
    GFX_RS_STENCILFAIL = 53,
    GFX_RS_STENCILZFAIL = 54,
    GFX_RS_STENCILPASS = 55,
    GFX_RS_STENCILFUNC = 56,
    GFX_RS_STENCILREF = 57,
    GFX_RS_STENCILMASK = 58,
    GFX_RS_STENCILWRITEMASK = 59,
    GFX_RS_TEXTUREFACTOR = 60,
    GFX_RS_LIGHTING = 137,
    GFX_RS_AMBIENT = 139,
    GFX_RS_COLORVERTEX = 141,
    GFX_RS_LOCALVIEWER = 142,
    GFX_RS_NORMALIZENORMALS = 143,
    GFX_RS_DIFFUSEMATERIALSOURCE = 145,
    GFX_RS_SPECULARMATERIALSOURCE = 146,
    GFX_RS_AMBIENTMATERIALSOURCE = 147,
    GFX_RS_EMISSIVEMATERIALSOURCE = 148,
    GFX_RS_COLORWRITEENABLE = 168,
    GFX_RS_BLENDOP = 171,
};
constexpr uint32_t GFX_RS_COUNT = 256;

enum GfxBlend : uint32_t
{
    GFX_BLEND_ZERO = 1,
    GFX_BLEND_ONE = 2,
    GFX_BLEND_SRCCOLOR = 3,
    GFX_BLEND_INVSRCCOLOR = 4,
    GFX_BLEND_SRCALPHA = 5,
    GFX_BLEND_INVSRCALPHA = 6,
    GFX_BLEND_DESTALPHA = 7,
    GFX_BLEND_INVDESTALPHA = 8,
    GFX_BLEND_DESTCOLOR = 9,
    GFX_BLEND_INVDESTCOLOR = 10,
};

enum GfxCull : uint32_t
{
    GFX_CULL_NONE = 1,
    GFX_CULL_CW = 2,
    GFX_CULL_CCW = 3,
};

enum GfxCmpFunc : uint32_t
{
    GFX_CMP_NEVER = 1,
    GFX_CMP_LESS = 2,
    GFX_CMP_EQUAL = 3,
    GFX_CMP_LESSEQUAL = 4,
    GFX_CMP_GREATER = 5,
    GFX_CMP_NOTEQUAL = 6,
    GFX_CMP_GREATEREQUAL = 7,
    GFX_CMP_ALWAYS = 8,
};

enum GfxStencilOp : uint32_t
{
    GFX_STENCILOP_KEEP = 1,
    GFX_STENCILOP_ZERO = 2,
    GFX_STENCILOP_REPLACE = 3,
    GFX_STENCILOP_INCRSAT = 4,
    GFX_STENCILOP_DECRSAT = 5,
    GFX_STENCILOP_INVERT = 6,
    GFX_STENCILOP_INCR = 7,  // wraps 255 to 0
    GFX_STENCILOP_DECR = 8,  // wraps 0 to 255
};

enum GfxZBufferType : uint32_t
{
    GFX_ZB_FALSE = 0,
    GFX_ZB_TRUE = 1,
};

// ---------------------------------------------------------------------------------------
// Texture stages (the fixed-function colour and alpha combiners) and samplers.
constexpr uint32_t GFX_MAX_STAGES = 8;
constexpr uint32_t GFX_MAX_LIGHTS = 8;

enum GfxTextureStageStateType : uint32_t
{
    GFX_TSS_COLOROP = 1,
    GFX_TSS_COLORARG1 = 2,
    GFX_TSS_COLORARG2 = 3,
    GFX_TSS_ALPHAOP = 4,
    GFX_TSS_ALPHAARG1 = 5,
    GFX_TSS_ALPHAARG2 = 6,
    GFX_TSS_TEXCOORDINDEX = 11,
    GFX_TSS_TEXTURETRANSFORMFLAGS = 24,
};
constexpr uint32_t GFX_TSS_COUNT = 33;

enum GfxTextureOp : uint32_t
{
    GFX_TOP_DISABLE = 1,
    GFX_TOP_SELECTARG1 = 2,
    GFX_TOP_SELECTARG2 = 3,
    GFX_TOP_MODULATE = 4,
    GFX_TOP_MODULATE2X = 5,
    GFX_TOP_MODULATE4X = 6,
    GFX_TOP_ADD = 7,
};

// Combiner arguments.
constexpr uint32_t GFX_TA_DIFFUSE = 0;
constexpr uint32_t GFX_TA_CURRENT = 1;
constexpr uint32_t GFX_TA_TEXTURE = 2;
constexpr uint32_t GFX_TA_TFACTOR = 3;
constexpr uint32_t GFX_TA_SELECTMASK = 0xF;

// Texture-coordinate sources (high word of GFX_TSS_TEXCOORDINDEX; the low word is the set).
constexpr uint32_t GFX_TSS_TCI_PASSTHRU = 0x00000;
constexpr uint32_t GFX_TSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr uint32_t GFX_TSS_TCI_CAMERASPACEPOSITION = 0x20000;

// Texture-transform flags.
constexpr uint32_t GFX_TTFF_DISABLE = 0;
constexpr uint32_t GFX_TTFF_COUNT1 = 1;
constexpr uint32_t GFX_TTFF_COUNT2 = 2;
constexpr uint32_t GFX_TTFF_COUNT3 = 3;
constexpr uint32_t GFX_TTFF_COUNT4 = 4;
constexpr uint32_t GFX_TTFF_PROJECTED = 256;

enum GfxSamplerStateType : uint32_t
{
    GFX_SAMP_ADDRESSU = 1,
    GFX_SAMP_ADDRESSV = 2,
    GFX_SAMP_ADDRESSW = 3,
    GFX_SAMP_BORDERCOLOR = 4,
    GFX_SAMP_MAGFILTER = 5,
    GFX_SAMP_MINFILTER = 6,
    GFX_SAMP_MIPFILTER = 7,
};
constexpr uint32_t GFX_SAMP_COUNT = 14;

enum GfxTextureAddress : uint32_t
{
    GFX_TADDRESS_WRAP = 1,
    GFX_TADDRESS_MIRROR = 2,
    GFX_TADDRESS_CLAMP = 3,
    GFX_TADDRESS_BORDER = 4,
};

enum GfxTextureFilter : uint32_t
{
    GFX_TEXF_NONE = 0,
    GFX_TEXF_POINT = 1,
    GFX_TEXF_LINEAR = 2,
};

// ---------------------------------------------------------------------------------------
// Vertex declarations.
enum GfxDeclType : uint8_t
{
    GFX_DECLTYPE_FLOAT1 = 0,
    GFX_DECLTYPE_FLOAT2 = 1,
    GFX_DECLTYPE_FLOAT3 = 2,
    GFX_DECLTYPE_FLOAT4 = 3,
    GFX_DECLTYPE_COLOR = 4,  // four bytes B, G, R, A, read as 0..1
    GFX_DECLTYPE_UNUSED = 17,
};

enum GfxDeclMethod : uint8_t
{
    GFX_DECLMETHOD_DEFAULT = 0,
};

enum GfxDeclUsage : uint8_t
{
    GFX_DECLUSAGE_POSITION = 0,
    GFX_DECLUSAGE_NORMAL = 3,
    GFX_DECLUSAGE_TEXCOORD = 5,
    GFX_DECLUSAGE_COLOR = 10,
};

struct GfxVertexElement
{
    uint16_t m_uStream;  // 0xFF closes the list
    uint16_t m_uOffset;
    uint8_t m_uType;
    uint8_t m_uMethod;
    uint8_t m_uUsage;
    uint8_t m_uUsageIndex;
};

constexpr GfxVertexElement GFX_DECL_END = {0xFF, 0, GFX_DECLTYPE_UNUSED, 0, 0, 0};
constexpr uint32_t GFX_MAX_DECL_ELEMENTS = 16;

// ---------------------------------------------------------------------------------------
// Light and material.
struct GfxColorValue
{
    float r, g, b, a;
};

enum GfxLightType : uint32_t
{
    GFX_LIGHT_POINT = 1,
    GFX_LIGHT_SPOT = 2,
    GFX_LIGHT_DIRECTIONAL = 3,
};

struct GfxLight
{
    GfxLightType m_Type;
    GfxColorValue m_Diffuse;
    GfxColorValue m_Specular;
    GfxColorValue m_Ambient;
    Vec3 m_vPosition;
    Vec3 m_vDirection;
    float m_fRange;
    float m_fFalloff;
    float m_fAttenuation0;
    float m_fAttenuation1;
    float m_fAttenuation2;
    float m_fTheta;
    float m_fPhi;
};

struct GfxMaterial
{
    GfxColorValue m_Diffuse;
    GfxColorValue m_Ambient;
    GfxColorValue m_Specular;
    GfxColorValue m_Emissive;
    float m_fPower;
};

// ---------------------------------------------------------------------------------------
// Capabilities, surfaces and presentation.
constexpr uint32_t GfxShaderVersion(uint32_t major, uint32_t minor) { return (major << 8) | minor; }
constexpr uint32_t GfxShaderMajor(uint32_t version) { return (version >> 8) & 0xFF; }

enum GfxDeviceType : uint32_t
{
    GFX_DEVTYPE_HAL = 1,  // the default OpenGL driver
    GFX_DEVTYPE_REF = 2,  // the software rasterizer, forced
    GFX_DEVTYPE_SW = 3,
};

// Device capability bits the framework reads.
constexpr uint32_t GFX_DEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr uint32_t GFX_DEVCAPS_PUREDEVICE = 0x00100000;
constexpr uint32_t GFX_PMISCCAPS_NULLREFERENCE = 0x00001000;
// Vertex-processing capability bits: the fixed-function lights the device can compute.
constexpr uint32_t GFX_VTXPCAPS_DIRECTIONALLIGHTS = 0x00000008;
constexpr uint32_t GFX_VTXPCAPS_POSITIONALLIGHTS = 0x00000010;

// Present intervals.
constexpr uint32_t GFX_PRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr uint32_t GFX_PRESENT_INTERVAL_ONE = 0x00000001;
constexpr uint32_t GFX_PRESENT_INTERVAL_TWO = 0x00000002;
constexpr uint32_t GFX_PRESENT_INTERVAL_THREE = 0x00000004;
constexpr uint32_t GFX_PRESENT_INTERVAL_FOUR = 0x00000008;
constexpr uint32_t GFX_PRESENT_INTERVAL_IMMEDIATE = 0x80000000;

struct GfxCaps
{
    GfxDeviceType m_DeviceType;
    uint32_t m_uAdapterOrdinal;
    uint32_t m_uDevCaps;
    uint32_t m_uPrimitiveMiscCaps;
    uint32_t m_uPresentationIntervals;
    uint32_t m_uVertexProcessingCaps;
    uint32_t m_uVertexShaderVersion;
    uint32_t m_uPixelShaderVersion;
    uint32_t m_uMaxVertexShaderConst;
    uint32_t m_uMaxTextureWidth;
    uint32_t m_uMaxTextureHeight;
    uint32_t m_uMaxActiveLights;
    uint32_t m_uMaxTextureBlendStages;
    uint32_t m_uMaxSimultaneousTextures;
};

struct GfxSurfaceDesc
{
    GfxFormat m_Format;
    GfxResourceType m_Type;
    uint32_t m_uUsage;
    GfxPool m_Pool;
    uint32_t m_uWidth;
    uint32_t m_uHeight;
};

struct GfxLockedRect
{
    int32_t m_iPitch;  // bytes per row (per row of 4x4 blocks for DXT formats)
    void* m_pBits;
};

struct GfxRect
{
    int32_t m_iLeft, m_iTop, m_iRight, m_iBottom;
};

struct GfxPresentParameters
{
    uint32_t m_uBackBufferWidth;
    uint32_t m_uBackBufferHeight;
    GfxFormat m_BackBufferFormat;
    uint32_t m_uBackBufferCount;
    uint32_t m_uMultiSampleType;
    uint32_t m_uMultiSampleQuality;
    bool m_bWindowed;
    bool m_bEnableAutoDepthStencil;
    GfxFormat m_AutoDepthStencilFormat;
    uint32_t m_uFullScreenRefreshRateInHz;
    uint32_t m_uPresentationInterval;
};

// A windowed back buffer of width x height in X8R8G8B8 with a 24-bit depth and 8-bit
// stencil buffer: the device the tests, tools and benchmarks draw on.
inline GfxPresentParameters GfxWindowedParameters(uint32_t width, uint32_t height)
{
    GfxPresentParameters params{};
    params.m_uBackBufferWidth = width;
    params.m_uBackBufferHeight = height;
    params.m_BackBufferFormat = GFX_FMT_X8R8G8B8;
    params.m_uBackBufferCount = 1;
    params.m_bWindowed = true;
    params.m_bEnableAutoDepthStencil = true;
    params.m_AutoDepthStencilFormat = GFX_FMT_D24S8;
    return params;
}

// A 32-bit A8R8G8B8 colour.
using GfxColor = uint32_t;

constexpr GfxColor GfxColorArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
