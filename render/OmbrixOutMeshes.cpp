// The renderer's static geometry: the unit box's quads, the sphere meshes, the tubes and
// discs, and the never-drawn screen panels.
#include <cmath>
#include <cstring>

#include "physics/PhysicsConstants.h"
#include "platform/crt/Assert.h"
#include "platform/crt/DebugOutput.h"
#include "render/OmbrixOut.h"

// Fills the vertex and index buffers that the scene passes draw from, in unit sizes that the world
// matrices later scale. The Create methods make their buffers, fill them and record draw counts,
// while the Build methods fill buffers that must already exist. A failed creation returns E_FAIL,
// but a failed lock merely leaves that buffer unfilled. m_iShaderLevel must be settled first,
// because it decides how wall normals and tube texture coordinates are stored.
const SphereMeshSize g_SphereMeshSize[SPHERE_MESH_COUNT] = {{18, 18}, {18, 18}};

namespace
{
constexpr float PI = 3.14159265f;

struct WallCorner
{
    float x, y, z, u, v;
};

// One flat face: the single normal is copied to all four corners, so lighting does not bend across
// the edges.
struct WallQuad
{
    WallCorner m_Corners[4];  // in strip order
    float nx, ny, nz;
};

// The unit box, x and z in [-0.5, 0.5], y in [0, 1]. Quads 0 to 5 face into the box,
// 7 to 12 out of it; quad 6 is an upright strip with positions only, drawn by nothing.
const WallQuad WALL_QUADS[WALL_QUAD_COUNT] = {
    {{{0.5f, 0, 0.5f, 1, 0}, {0.5f, 0, -0.5f, 1, 1}, {-0.5f, 0, 0.5f, 0, 0}, {-0.5f, 0, -0.5f, 0, 1}}, 0, 1, 0},
    {{{0.5f, 1, -0.5f, 1, 1}, {0.5f, 1, 0.5f, 1, 0}, {-0.5f, 1, -0.5f, 0, 1}, {-0.5f, 1, 0.5f, 0, 0}}, 0, -1, 0},
    {{{-0.5f, 1, -0.5f, 0, 0}, {-0.5f, 1, 0.5f, 1, 0}, {-0.5f, 0, -0.5f, 0, 1}, {-0.5f, 0, 0.5f, 1, 1}}, 1, 0, 0},
    {{{0.5f, 1, -0.5f, 1, 0}, {0.5f, 0, -0.5f, 1, 1}, {0.5f, 1, 0.5f, 0, 0}, {0.5f, 0, 0.5f, 0, 1}}, -1, 0, 0},
    {{{-0.5f, 1, -0.5f, 1, 0}, {-0.5f, 0, -0.5f, 1, 1}, {0.5f, 1, -0.5f, 0, 0}, {0.5f, 0, -0.5f, 0, 1}}, 0, 0, 1},
    {{{-0.5f, 1, 0.5f, 0, 0}, {0.5f, 1, 0.5f, 1, 0}, {-0.5f, 0, 0.5f, 0, 1}, {0.5f, 0, 0.5f, 1, 1}}, 0, 0, -1},
    {{{-0.2f, 1, 0, 0, 0}, {-0.2f, 0, 0, 0, 0}, {0.2f, 1, 0, 0, 0}, {0.2f, 0, 0, 0, 0}}, 0, 0, 0},
    {{{0.5f, 0, -0.5f, 1, 1}, {0.5f, 0, 0.5f, 1, 0}, {-0.5f, 0, -0.5f, 0, 1}, {-0.5f, 0, 0.5f, 0, 0}}, 0, -1, 0},
    {{{0.5f, 1, 0.5f, 1, 0}, {0.5f, 1, -0.5f, 1, 1}, {-0.5f, 1, 0.5f, 0, 0}, {-0.5f, 1, -0.5f, 0, 1}}, 0, 1, 0},
    {{{-0.5f, 1, -0.5f, 1, 0}, {-0.5f, 0, -0.5f, 1, 1}, {-0.5f, 1, 0.5f, 0, 0}, {-0.5f, 0, 0.5f, 0, 1}}, -1, 0, 0},
    {{{0.5f, 1, -0.5f, 0, 0}, {0.5f, 1, 0.5f, 1, 0}, {0.5f, 0, -0.5f, 0, 1}, {0.5f, 0, 0.5f, 1, 1}}, 1, 0, 0},
    {{{-0.5f, 1, -0.5f, 0, 0}, {0.5f, 1, -0.5f, 1, 0}, {-0.5f, 0, -0.5f, 0, 1}, {0.5f, 0, -0.5f, 1, 1}}, 0, 0, -1},
    {{{-0.5f, 1, 0.5f, 1, 0}, {-0.5f, 0, 0.5f, 1, 1}, {0.5f, 1, 0.5f, 0, 0}, {0.5f, 0, 0.5f, 0, 1}}, 0, 0, 1},
};
// The strip keeps its place in the table because quads are found by index; removing it would shift
// quads 7 to 12 by four vertices.
constexpr int UPRIGHT_STRIP_QUAD = 6;

// Angle steps of the disc fans and tube strips, as single-precision constants.
constexpr float DISC_STEP[DISC_MESH_COUNT] = {0.0314159282f, 0.20943951f};  // pi/100, pi/15
// Count times step must make a full turn: 200 * pi/100 and 30 * pi/15 are both 2 pi. Change one
// and the other must follow.
constexpr int DISC_SEGMENTS[DISC_MESH_COUNT] = {200, 30};
constexpr float TUBE_STEP = 0.0314159282f;  // pi/100
// The loop runs to 200 inclusive and writes 2 * 201 = 402 vertices a strip, so
// CYLINDER_STRIP_VERTICES must not be smaller.
constexpr int TUBE_STEPS = 200;

// Disc normals are stored packed on both paths: up, as n x 0.5 + 0.5.
constexpr float DISC_PACKED_NORMAL[3] = {0.5f, 1.0f, 0.5f};

// Widths of the wide (720 unit) panel layout are narrowed by this.
constexpr float WIDE_LAYOUT_NARROWING = 0.84375f;

MeshVertex Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    return MeshVertex{x, y, z, nx, ny, nz, u, v};
}

// Asserts, logs and hands back E_FAIL, so a caller can report and leave in one statement. It
// releases nothing: buffers made before the failure stay in their members.
HRESULT FailMesh(const char* line)
{
    DRAVIK_ASSERT(false);
    CrtOutputDebugString(line);
    return E_FAIL;
}

// Offset 0 and size 0 lock the entire buffer. Null means a missing buffer or a failed lock, and
// the caller must then skip both the writes and the Unlock.
template <typename Buffer>
void* LockWhole(Buffer* buffer)
{
    void* data = nullptr;
    if (buffer == nullptr || GfxFailed(buffer->Lock(0, 0, &data, 0)))
        return nullptr;
    return data;
}
}

void OmbrixOut::BuildWallQuads()
{
    MeshVertex* vertices = static_cast<MeshVertex*>(LockWhole(m_pWallVB));
    if (vertices == nullptr)
        return;
    for (int q = 0; q < WALL_QUAD_COUNT; ++q)
    {
        const WallQuad& quad = WALL_QUADS[q];
        for (int c = 0; c < 4; ++c)
        {
            // Quad q owns vertices 4q to 4q + 3, the layout DrawQuad counts on: quad 8, the top,
            // starts at vertex 32.
            MeshVertex& vertex = vertices[4 * q + c];
            const WallCorner& corner = quad.m_Corners[c];
            vertex.x = corner.x;
            vertex.y = corner.y;
            vertex.z = corner.z;
            // The strip's normal and texture coordinates are not written, so they hold whatever
            // the locked memory held.
            if (q == UPRIGHT_STRIP_QUAD)
                continue;
            vertex.nx = quad.nx;
            vertex.ny = quad.ny;
            vertex.nz = quad.nz;
            vertex.u = corner.u;
            vertex.v = corner.v;
        }
    }
    // The ground program reads normals packed into 0..1, as a texture would hold them.
    if (m_iShaderLevel > 0)
    {
        for (int i = 0; i < 4 * WALL_QUAD_COUNT; ++i)
        {
            // Maps -1, 0 and 1 to 0, 0.5 and 1. This must run once, on freshly written normals: a
            // second pass would turn a packed 0 into 0.5.
            vertices[i].nx = vertices[i].nx * 0.5f + 0.5f;
            vertices[i].ny = vertices[i].ny * 0.5f + 0.5f;
            vertices[i].nz = vertices[i].nz * 0.5f + 0.5f;
        }
    }
    m_pWallVB->Unlock();
}

// Builds each sphere as a grid of rings and segments with radius 1, drawn as one indexed triangle
// strip.
HRESULT OmbrixOut::CreateSphere()
{
    for (int k = 0; k < SPHERE_MESH_COUNT; ++k)
    {
        const int R = g_SphereMeshSize[k].m_iRings;
        const int S = g_SphereMeshSize[k].m_iSegments;
        // One extra column repeats the seam so the same point can carry u = 1 and u = 0. With 18
        // rings and 18 segments this makes 19 * 19 = 361 vertices; the total must stay within
        // 16-bit indices.
        const int vertexCount = (R + 1) * (S + 1);
        // Every vertex except those of the last ring gives two indices: 2 * 18 * 19 = 684.
        const int indexCount = 2 * R * (S + 1);

        if (GfxFailed(g_pRenderDevice->CreateVertexBuffer(static_cast<uint32_t>(vertexCount) * sizeof(MeshVertex), 0,
                                                          0, GFX_POOL_MANAGED, &m_pSphereVB[k])))
            return FailMesh("CreateSphere CreateVertexBuffer m_pSphereVB");
        if (GfxFailed(g_pRenderDevice->CreateIndexBuffer(static_cast<uint32_t>(indexCount) * sizeof(uint16_t), 0,
                                                         GFX_FMT_INDEX16, GFX_POOL_MANAGED, &m_pSphereIB[k])))
            return FailMesh("CreateSphere CreateIndexBuffer m_pSphereIB");

        // The two locks are handled apart, so if one fails the other buffer is still filled and
        // unlocked.
        MeshVertex* vertices = static_cast<MeshVertex*>(LockWhole(m_pSphereVB[k]));
        uint16_t* indices = static_cast<uint16_t*>(LockWhole(m_pSphereIB[k]));

        if (vertices != nullptr)
        {
            const float dTheta = PI / static_cast<float>(R);
            const float dPhi = 2.0f * PI / static_cast<float>(S);
            for (int i = 0; i <= R; ++i)
            {
                // Runs from the top pole, y = 1, down to the bottom pole, y = -1.
                const float theta = static_cast<float>(i) * dTheta;
                for (int j = 0; j <= S; ++j)
                {
                    const float phi = static_cast<float>(j) * dPhi;
                    // With radius 1 the position is also the outward unit normal, so x, y and z
                    // are passed twice below.
                    const float x = std::sin(phi) * std::sin(theta);
                    const float y = std::cos(theta);
                    const float z = std::cos(phi) * std::sin(theta);
                    vertices[i * (S + 1) + j] =
                        Vertex(x, y, z, x, y, z, static_cast<float>(S - j) / static_cast<float>(S),
                               static_cast<float>(i) / static_cast<float>(R));
                }
            }
        }
        // One strip down the rings; the seam's repeated segment joins each ring to the
        // next with triangles of no area.
        if (indices != nullptr)
        {
            int w = 0;
            // Pairs a vertex with the one below it: 0, 19, 1, 20 and so on. At the first seam the
            // indices run 18, 37, 19, 38, where 37 and 19 are the same point.
            for (int n = 0; n < R * (S + 1); ++n)
            {
                indices[w++] = static_cast<uint16_t>(n);
                indices[w++] = static_cast<uint16_t>(n + S + 1);
            }
        }
        if (vertices != nullptr)
            m_pSphereVB[k]->Unlock();
        if (indices != nullptr)
            m_pSphereIB[k]->Unlock();

        // A strip of n indices holds n - 2 triangles, here 682. DrawSphere passes these values
        // straight to the draw call.
        m_SphereDraw[k] = MeshDrawRecord{0, indexCount - 2, 0, vertexCount};
    }
    return S_OK;
}

// Makes the discs first, then the tubes. The draw counts are set last, so an early failure leaves
// them untouched.
HRESULT OmbrixOut::CreateCylinder()
{
    for (int d = 0; d < DISC_MESH_COUNT; ++d)
    {
        const int N = DISC_SEGMENTS[d];
        // The centre plus N + 1 rim points; the last rim point repeats the first to close the fan.
        if (GfxFailed(g_pRenderDevice->CreateVertexBuffer(static_cast<uint32_t>(N + 2) * sizeof(MeshVertex), 0, 0,
                                                          GFX_POOL_MANAGED, &m_pDiscVB[d])))
            return FailMesh("CreateCylinder CreateVertexBuffer m_pCylinderVB");
        MeshVertex* vertices = static_cast<MeshVertex*>(LockWhole(m_pDiscVB[d]));
        if (vertices == nullptr)
            continue;
        const float* n = DISC_PACKED_NORMAL;
        vertices[0] = Vertex(0.0f, 0.0f, 0.0f, n[0], n[1], n[2], 0.5f, 0.5f);
        for (int k = 0; k <= N; ++k)
        {
            // Starts at 90 degrees and turns towards -90, so the first 100 triangles of disc 0
            // cover its x >= 0 half. DrawNets draws just that half, so the start angle and
            // direction matter.
            const float a = PI / 2.0f - static_cast<float>(k) * DISC_STEP[d];
            const float c = std::cos(a);
            const float s = std::sin(a);
            // Shifts the circle from -1..1 into 0..1, so the disc cuts a full circle out of the
            // texture.
            const float u = (c + 1.0f) / 2.0f;
            const float v = (s + 1.0f) / 2.0f;
            // Disc 0 lies flat (radius 0.5, x-z plane), disc 1 upright (radius 1, x-y plane).
            vertices[1 + k] = d == 0 ? Vertex(0.5f * c, 0.0f, 0.5f * s, n[0], n[1], n[2], u, v)
                                     : Vertex(c, s, 0.0f, n[0], n[1], n[2], u, v);
        }
        m_pDiscVB[d]->Unlock();
    }

    // The fixed path's post draw divides u by 3 with a texture matrix; shaders take u as is.
    const float h = m_iShaderLevel == 0 ? 3.0f : 1.0f;
    for (int k = 0; k < CYLINDER_MESH_COUNT; ++k)
    {
        const uint32_t bytes = CYLINDER_STRIP_COUNT * CYLINDER_STRIP_VERTICES * sizeof(MeshVertex);
        if (GfxFailed(g_pRenderDevice->CreateVertexBuffer(bytes, 0, 0, GFX_POOL_MANAGED, &m_pCylinderVB[k])))
            return FailMesh("CreateCylinder CreateVertexBuffer m_pCylinderVB");
        MeshVertex* outer = static_cast<MeshVertex*>(LockWhole(m_pCylinderVB[k]));
        if (outer == nullptr)
            continue;
        // The three strips lie back to back in one buffer: outer wall, inner wall, top ring. Outer
        // comes first because the scene draws from vertex 0.
        MeshVertex* inner = outer + CYLINDER_STRIP_VERTICES;
        MeshVertex* top = inner + CYLINDER_STRIP_VERTICES;
        const float r = CYLINDER_INNER_RATIO[k];
        for (int m = 0; m <= TUBE_STEPS; ++m)
        {
            const float a = static_cast<float>(m) * TUBE_STEP - PI / 2.0f;
            const float c = std::cos(a);
            const float s = std::sin(a);
            // At m = 50 the fixed path stores 2.25, which its matrix turns into 0.75; the shader
            // path stores 0.75 directly.
            const float u = h * static_cast<float>(TUBE_STEPS - m) / static_cast<float>(TUBE_STEPS);
            outer[2 * m] = Vertex(c, 1.0f, -s, c, 0.0f, -s, u, 0.0f);
            outer[2 * m + 1] = Vertex(c, 0.0f, -s, c, 0.0f, -s, u, 1.0f);
            // z has the opposite sign to the outer strip, so this wall runs the other way round
            // and its faces turn inwards. The normal (-c, 0, -s) points at the axis to match.
            inner[2 * m] = Vertex(r * c, 1.0f, r * s, -c, 0.0f, -s, u, 0.0f);
            inner[2 * m + 1] = Vertex(r * c, 0.0f, r * s, -c, 0.0f, -s, u, 1.0f);
            // The ring joins the outer edge to the inner one, taking its colour from the texture's
            // last 3 percent in v.
            top[2 * m] = Vertex(c, 1.0f, s, 0.0f, 1.0f, 0.0f, u, 1.0f);
            top[2 * m + 1] = Vertex(r * c, 1.0f, r * s, 0.0f, 1.0f, 0.0f, u, 0.97f);
        }
        m_pCylinderVB[k]->Unlock();
    }

    m_CylinderDraw[0] = 0;
    // The triangles of one strip: 402 vertices less 2 is 400. The post and net passes use this as
    // their primitive count.
    m_CylinderDraw[1] = 2 * TUBE_STEPS;
    m_CylinderDraw[2] = 0;
    m_CylinderDraw[3] = CYLINDER_STRIP_VERTICES;
    return S_OK;
}

void OmbrixOut::BuildBackQuads()
{
    DRAVIK_ASSERT_MSG(m_pBackVB != nullptr, "m_pBackVB != NULL");
    // Repeats the assert's test so that a run which continues past the assert still leaves before
    // the lock.
    if (m_pBackVB == nullptr)
        return;
    void* data = nullptr;
    HRESULT hr = m_pBackVB->Lock(0, 0, &data, 0);
    DRAVIK_ASSERT_MSG(hr == S_OK, "hr == D3D_OK");
    if (GfxFailed(hr) || data == nullptr)
        return;
    // The panels belong to the score boards of other game modes; nothing draws them, and
    // their layout is not known, so they are kept empty.
    std::memset(data, 0, PANEL_COUNT * 4 * sizeof(ScreenVertex));
    m_pBackVB->Unlock();
}

// Writes four vertices from index first on, into memory the caller has locked and sized. The
// rectangle's texture width and height must not be zero, as both are divisors.
void OmbrixOut::SetSpriteQuad(ScreenVertex* vertices, int first, const PanelRect* rect)
{
    float width = rect->m_fTexWidth * rect->m_fScaleX;
    // Narrowing changes the width before the right edge is formed, so the left edge stays put: 64
    // units become 54.
    if (m_pLaunch != nullptr && m_pLaunch->m_bWideLayout)
        width *= WIDE_LAYOUT_NARROWING;
    const float height = rect->m_fTexHeight * rect->m_fScaleY;
    // Layout units become pixels, then move half a pixel so texels line up with pixel centres.
    // Left 100, width 54 and scale 2 give edges at 199.5 and 307.5.
    const float left = rect->m_fScreenLeft * m_fScaleX - 0.5f;
    const float right = (rect->m_fScreenLeft + width) * m_fScaleX - 0.5f;
    const float top = rect->m_fScreenTop * m_fScaleY - 0.5f;
    const float bottom = (rect->m_fScreenTop + height) * m_fScaleY - 0.5f;
    const float uL = rect->m_fTexLeft / rect->m_fTextureWidth;
    // Uses the full texel width, not the narrowed one, so the wide layout squeezes the picture
    // instead of cropping it.
    const float uR = (rect->m_fTexLeft + rect->m_fTexWidth) / rect->m_fTextureWidth;
    const float vT = rect->m_fTexTop / rect->m_fTextureHeight;
    const float vB = (rect->m_fTexTop + rect->m_fTexHeight) / rect->m_fTextureHeight;

    // Strip order: (left, bottom), (left, top), (right, bottom), (right, top). The colour
    // is left as the caller has it.
    const float corners[4][4] = {{left, bottom, uL, vB}, {left, top, uL, vT}, {right, bottom, uR, vB}, {right, top, uR, vT}};
    for (int i = 0; i < 4; ++i)
    {
        ScreenVertex& vertex = vertices[first + i];
        vertex.x = corners[i][0];
        vertex.y = corners[i][1];
        vertex.z = 0.0f;
        // The corners are already in screen space; an rhw of 1 means no perspective is applied.
        vertex.rhw = 1.0f;
        vertex.u = corners[i][2];
        vertex.v = corners[i][3];
    }
}
