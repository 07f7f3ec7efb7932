// Frames per second of the OpenGL device offscreen at 1280 x 720 on Mesa's software
// rasterizer: 2000 textured, lit triangles in 200 draws per frame, with the world
// matrix and material changing between every two draws, blending every fifth draw and
// the texture every n-th draw (the argument: 10, about what a match frame does, or 1,
// the worst case), on the fixed-function path and on the shader path.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/EglOffscreenContext.h"
#include "platform/gfx/GlDevice.h"

namespace
{

// Builds one offscreen scene and times how fast it can be redrawn with many small state changes.
// RunFrames builds a Scene, draws one untimed frame, then times Frame with the texture period
// taken from the benchmark argument. Frame sends the same patches, shades and light position down
// either path: as shader constants, or as fixed-function material, light and transforms. Scene
// owns the context, the device and the resources, and its destructor also copes with a Build that
// stopped early.
constexpr uint32_t WIDTH = 1280, HEIGHT = 720;
constexpr uint32_t DRAWS = 200, TRIANGLES_PER_DRAW = 10;

// Eight floats, 32 bytes, with the normal at offset 12 and the texture coordinate at 24. The
// vertex declaration in Build repeats these offsets, so the two must change together.
struct MeshVertex
{
    float x, y, z, nx, ny, nz, u, v;
};

// Reads the combined matrix from constant 0 on and the light position from constant 8, the
// registers Frame fills. The light is already in the mesh's own space, so the normal passes
// through untransformed.
const char* const LIT_VS =
    "varying vec2 v_Uv; varying vec3 v_Normal; varying vec3 v_ToLight;\n"
    "void main() { GfxSetPosition(GfxM4x4(a_Position, 0)); v_Uv = a_TexCoord; v_Normal = a_Normal;\n"
    "  v_ToLight = vc[8].xyz - a_Position.xyz; }\n";
// Constant 0 is the ambient colour and constant 1 the diffuse colour, whose alpha becomes the
// output alpha.
const char* const LIT_PS =
    "varying vec2 v_Uv; varying vec3 v_Normal; varying vec3 v_ToLight;\n"
    "void main() { float d = max(dot(normalize(v_Normal), normalize(v_ToLight)), 0.0);\n"
    "  vec4 t = texture2D(s0, v_Uv); gl_FragColor = vec4(t.rgb * (pc[1].rgb * d + pc[0].rgb), pc[1].a); }\n";

// The context is a smart pointer member, so it is destroyed after the destructor body has released
// the device that was created on it.
struct Scene
{
    std::unique_ptr<EglOffscreenContext> m_pContext;
    GlDevice* m_pDevice = nullptr;
    GfxVertexBuffer* m_pStrip = nullptr;
    GfxTexture* m_pTextures[2] = {};
    GfxVertexShader* m_pVS = nullptr;
    GfxPixelShader* m_pPS = nullptr;
    GfxVertexDeclaration* m_pDecl = nullptr;

    bool Build()
    {
        m_pContext = EglOffscreenContext::Create(true);
        if (!m_pContext)
            return false;
        GfxPresentParameters params = GfxWindowedParameters(WIDTH, HEIGHT);
        // Presenting without waiting for a display refresh keeps the refresh rate from capping the
        // measured frame rate.
        params.m_uPresentationInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
        HRESULT hr;
        m_pDevice = GlDevice::Create(m_pContext.get(), params, GFX_DEVTYPE_REF, &hr);
        if (m_pDevice == nullptr)
            return false;

        // One strip of ten triangles: a 5 x 1 row of quads, unit square overall.
        std::vector<MeshVertex> strip;
        // Six columns of two vertices give 12 vertices, and a strip draws two triangles fewer than
        // that, the 10 in TRIANGLES_PER_DRAW. For i = 2, x is -0.1 and u is 0.4.
        for (int i = 0; i <= 5; ++i)
        {
            float x = static_cast<float>(i) / 5.0f - 0.5f;
            strip.push_back({x, 0.5f, 0, 0, 0, -1, x + 0.5f, 0});
            strip.push_back({x, -0.5f, 0, 0, 0, -1, x + 0.5f, 1});
        }
        m_pDevice->CreateVertexBuffer(static_cast<uint32_t>(strip.size() * sizeof(MeshVertex)), 0, 0,
                                      GFX_POOL_MANAGED, &m_pStrip);
        void* data;
        m_pStrip->Lock(0, 0, &data, 0);
        std::memcpy(data, strip.data(), strip.size() * sizeof(MeshVertex));
        m_pStrip->Unlock();

        for (int t = 0; t < 2; ++t)
        {
            m_pDevice->CreateTexture(256, 256, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &m_pTextures[t]);
            // Frame turns on linear filtering between mip levels, so every level needs its own
            // texels, not just the largest.
            for (uint32_t level = 0; level < m_pTextures[t]->GetLevelCount(); ++level)
            {
                GfxSurfaceDesc desc;
                m_pTextures[t]->GetLevelDesc(level, &desc);
                GfxLockedRect locked;
                m_pTextures[t]->LockRect(level, &locked, 0);
                for (uint32_t y = 0; y < desc.m_uHeight; ++y)
                {
                    // The pitch counts bytes and may exceed the row's width, so the row address is
                    // computed on bytes before the cast to texels.
                    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.m_pBits) +
                                                                y * static_cast<uint32_t>(locked.m_iPitch));
                    // Bit 3 of x ^ y makes a checkerboard of 8-texel squares: (8, 0) gives 8 and
                    // the light grey, (8, 8) gives 0 and the colour that differs between the two
                    // textures.
                    for (uint32_t x = 0; x < desc.m_uWidth; ++x)
                        row[x] = ((x ^ y) & 8) ? 0xFFC0C0C0u : (t ? 0xFF4080C0u : 0xFF806040u);
                }
                m_pTextures[t]->UnlockRect(level);
            }
        }
        m_pDevice->CreateVertexShader(LIT_VS, &m_pVS);
        m_pDevice->CreatePixelShader(LIT_PS, &m_pPS);
        GfxVertexElement mesh[] = {{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                   {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
                                   {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
                                   GFX_DECL_END};
        m_pDevice->CreateVertexDeclaration(mesh, &m_pDecl);
        return m_pVS != nullptr && m_pPS != nullptr;
    }

    // Without a device nothing else was created. Otherwise the stream is unbound before its buffer
    // is released, and the device goes last because the resources came from it.
    ~Scene()
    {
        if (m_pDevice == nullptr)
            return;
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        for (GfxTexture*& texture : m_pTextures)
            GfxSafeRelease(texture);
        GfxSafeRelease(m_pStrip);
        GfxSafeRelease(m_pVS);
        GfxSafeRelease(m_pPS);
        GfxSafeRelease(m_pDecl);
        m_pDevice->Release();
    }

    // The texture period is a divisor below and must not be 0.
    void Frame(bool shaders, uint32_t texturePeriod)
    {
        GlDevice* d = m_pDevice;
        d->BeginScene();
        d->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFF203040u, 1.0f, 0);
        Matrix4 view = MatrixLookAtLH({0, 0, -30}, {0, 0, 0}, {0, 1, 0});
        Matrix4 projection = MatrixPerspectiveFovLH(0.7f, 16.0f / 9.0f, 1.0f, 1000.0f);
        Matrix4 viewProj = view * projection;
        Vec3 lightPos = {0, 20, -20};
        d->SetStreamSource(0, m_pStrip, 0, sizeof(MeshVertex));
        d->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
        d->SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
        d->SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_LINEAR);
        d->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        d->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        if (shaders)
        {
            d->SetVertexDeclaration(m_pDecl);
            d->SetVertexShader(m_pVS);
            d->SetPixelShader(m_pPS);
        }
        else
        {
            d->SetFVF(GFX_FVF_MESH);
            d->SetTransform(GFX_TS_VIEW, &view);
            d->SetTransform(GFX_TS_PROJECTION, &projection);
            // The constant attenuation of 1, with the other factors left at zero, means the light
            // does not fade with distance, matching the pixel shader, which has no falloff. White
            // light colours let the material values through unchanged.
            GfxLight light{};
            light.m_Type = GFX_LIGHT_POINT;
            light.m_Diffuse = {1, 1, 1, 1};
            light.m_Ambient = {1, 1, 1, 1};
            light.m_vPosition = lightPos;
            light.m_fRange = 10000.0f;
            light.m_fAttenuation0 = 1.0f;
            d->SetLight(0, &light);
            d->LightEnable(0, true);
        }
        // Column i % 20 and row i / 20 place the patches 2 units apart: draw 0 is centred at (-19,
        // -9) and draw 199 at (19, 9).
        for (uint32_t i = 0; i < DRAWS; ++i)
        {
            // A 20 x 10 grid of patches filling the view once.
            float x = (static_cast<float>(i % 20) - 9.5f) * 2.0f, y = (static_cast<float>(i / 20) - 4.5f) * 2.0f;
            Matrix4 world = MatrixScaling(1.9f, 1.9f, 1.0f) * MatrixRotationY(0.3f * static_cast<float>(i % 3 - 1)) *
                            MatrixTranslation(x, y, 0.0f);
            // The shade cycles through 0.5, 0.67, 0.83 and 1, so two neighbouring draws never
            // share a material. Every fifth draw has alpha 0.7, which makes 40 blended draws per
            // frame.
            float shade = 0.5f + 0.5f * static_cast<float>(i % 4) / 3.0f;
            float alpha = (i % 5 == 0) ? 0.7f : 1.0f;
            // With a period of 10, draws 0 to 9 use the first texture and 10 to 19 the second;
            // with 1 the texture alternates on every draw.
            d->SetTexture(0, m_pTextures[(i / texturePeriod) % 2]);
            d->SetRenderState(GFX_RS_ALPHABLENDENABLE, alpha < 1.0f ? 1 : 0);
            if (shaders)
            {
                // The matrices are built for row vectors, so transposing puts one column in each
                // four-float constant, where a dot product with the position gives one output
                // coordinate.
                Matrix4 wvp = MatrixTranspose(world * viewProj);
                Matrix4 inverse;
                // The inverse world matrix carries the light into the patch's own space once per
                // draw, which saves transforming every normal in the vertex shader.
                MatrixInverse(&inverse, nullptr, world);
                Vec4 local = Vec3Transform(lightPos, inverse);
                float ambient[4] = {0.3f * shade, 0.3f * shade, 0.3f * shade, 1.0f};
                float diffuse[4] = {shade, shade, shade, alpha};
                d->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
                d->SetVertexShaderConstantF(8, &local.x, 1);
                d->SetPixelShaderConstantF(0, ambient, 1);
                d->SetPixelShaderConstantF(1, diffuse, 1);
            }
            else
            {
                GfxMaterial material{};
                material.m_Diffuse = {shade, shade, shade, alpha};
                material.m_Ambient = {0.3f * shade, 0.3f * shade, 0.3f * shade, 1.0f};
                d->SetMaterial(&material);
                d->SetTransform(GFX_TS_WORLD, &world);
            }
            d->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, TRIANGLES_PER_DRAW);
        }
        // The destructor unbinds only the vertex stream, so the shaders and texture are unbound
        // here, before it releases them.
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
        d->SetTexture(0, nullptr);
        d->EndScene();
        d->Present();  // offscreen: waits until the frame is drawn
    }
};

void RunFrames(benchmark::State& state, bool shaders)
{
    uint32_t period = static_cast<uint32_t>(state.range(0));
    Scene scene;
    // Where no context or shaders can be made, the benchmark is reported as skipped with an error
    // and its timing loop is not entered.
    if (!scene.Build())
    {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    scene.Frame(shaders, period);  // the first frame uploads the textures and links the programs
    for (auto _ : state)
        scene.Frame(shaders, period);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles_per_frame"] = DRAWS * TRIANGLES_PER_DRAW;
}

void BM_FixedFunctionFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_ShaderFrame(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

// Wall-clock time is used because a software rasterizer may draw on threads of its own, whose work
// the calling thread's CPU time would leave out.
BENCHMARK(BM_FixedFunctionFrame)->ArgName("texture_every")->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShaderFrame)->ArgName("texture_every")->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
