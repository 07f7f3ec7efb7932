// The renderer's buffers and meshes on the recording device: sizes and pools, the
// sphere, tube and disc geometry, the quad index list, the winding of what is drawn,
// and the screen-panel quad.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "RenderTestSupport.h"

namespace
{
using namespace rendertest;

// The device counts references, so the pointer has to give up its reference through Release rather
// than delete the object.
struct DeviceDeleter
{
    void operator()(RecordingDevice* device) const { device->Release(); }
};

// A started game object on a recording device at the given shader versions.
class MeshFixture : public ::testing::Test
{
protected:
    // Gives the vertex and pixel stages the same version. A test may call it again to rebuild at
    // another version. The old harness then goes away with its game object, so vertex and index
    // pointers fetched before the call must be fetched again.
    void Build(uint32_t shaderVersion)
    {
        m_pDevice.reset(MakeRecordingDevice(shaderVersion, shaderVersion));
        m_pHarness = std::make_unique<RenderHarness>();
        // Init has to come before Start, because it hands over the device and creates the device
        // objects, while Start runs the match and then creates the shadow buffer that the size
        // table reads.
        ASSERT_EQ(m_pHarness->Init(m_pDevice.get(), 640, 480), S_OK);
        ASSERT_EQ(m_pHarness->Start(), S_OK);
    }
    void SetUp() override { Build(GfxShaderVersion(2, 0)); }
    // The harness goes first so that the game object gives its buffers back while the device still
    // lives; the device itself follows when the fixture's members are destroyed.
    void TearDown() override { m_pHarness.reset(); }

    OmbrixOut& Game() { return m_pHarness->Game(); }
    // Reads the bytes the device holds for the buffer, without a lock. The cast fits only buffers
    // filled with MeshVertex; the back panel's buffer holds ScreenVertex and is read with its own
    // cast in the last test.
    const MeshVertex* Vertices(const GfxVertexBuffer* buffer) const
    {
        return reinterpret_cast<const MeshVertex*>(m_pDevice->BufferBytes(buffer));
    }
    const uint16_t* Indices(const GfxIndexBuffer* buffer) const
    {
        return reinterpret_cast<const uint16_t*>(m_pDevice->BufferBytes(buffer));
    }

    std::unique_ptr<RecordingDevice, DeviceDeleter> m_pDevice;
    std::unique_ptr<RenderHarness> m_pHarness;
};

Vec3 Position(const MeshVertex& v) { return {v.x, v.y, v.z}; }
Vec3 Normal(const MeshVertex& v) { return {v.nx, v.ny, v.nz}; }

// The face normal of triangle t of a strip, taken in the order the rasterizer winds
// it (odd triangles swap their first two vertices), so a clockwise front face gives a
// normal pointing at the viewer.
Vec3 StripFaceNormal(const MeshVertex* vertices, const uint16_t* indices, int t)
{
    // Without an index list the strip runs straight through the vertices. The caller must then
    // pass a pointer to the strip's own first vertex, because the swap below goes by whether t is
    // odd counted from there.
    int a = indices ? indices[t] : t;
    int b = indices ? indices[t + 1] : t + 1;
    int c = indices ? indices[t + 2] : t + 2;
    if (t % 2 == 1)
        std::swap(a, b);
    // The result is not normalized: its length is twice the triangle's area, which lets the sphere
    // test tell flat triangles from real ones.
    return Vec3Cross(Position(vertices[b]) - Position(vertices[a]), Position(vertices[c]) - Position(vertices[a]));
}

struct BufferCase
{
    const char* m_szName;
    // Returns the common base type so that one table can list vertex and index buffers; the test
    // finds out which it got by a dynamic_cast.
    std::function<GfxUnknown*(OmbrixOut&)> m_Get;
    uint32_t m_uBytes;
    uint32_t m_uUsage;
    GfxPool m_Pool;
};

TEST_F(MeshFixture, BuffersHaveTheirSizesUsagesAndPools)
{
    // The sizes follow from the element counts at 32 bytes a mesh vertex and 2 bytes an index.
    // Sphere: 361 * 32 = 11552 and 684 * 2 = 1368. Tube: three strips of 402 vertices, 1206 * 32 =
    // 38592. Discs: a centre plus 201 or 31 rim vertices, 202 * 32 = 6464 and 32 * 32 = 1024. Quad
    // indices: 500 * 6 * 2 = 6000.
    const BufferCase cases[] = {
        {"wall", [](OmbrixOut& g) { return g.m_pWallVB; }, 1920, 0, GFX_POOL_MANAGED},
        {"back", [](OmbrixOut& g) { return g.m_pBackVB; }, 22400, 0, GFX_POOL_MANAGED},
        {"text", [](OmbrixOut& g) { return g.m_pTextVB; }, 56000, 0, GFX_POOL_MANAGED},
        {"shadow", [](OmbrixOut& g) { return g.m_pShadowVB; }, 64000, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY,
         GFX_POOL_DEFAULT},
        {"quad indices", [](OmbrixOut& g) { return g.m_pShadowIB; }, 6000, GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED},
        {"sphere 0", [](OmbrixOut& g) { return g.m_pSphereVB[0]; }, 11552, 0, GFX_POOL_MANAGED},
        {"sphere 1 indices", [](OmbrixOut& g) { return g.m_pSphereIB[1]; }, 1368, 0, GFX_POOL_MANAGED},
        {"disc 0", [](OmbrixOut& g) { return g.m_pDiscVB[0]; }, 6464, 0, GFX_POOL_MANAGED},
        {"disc 1", [](OmbrixOut& g) { return g.m_pDiscVB[1]; }, 1024, 0, GFX_POOL_MANAGED},
        {"tube 4", [](OmbrixOut& g) { return g.m_pCylinderVB[4]; }, 38592, 0, GFX_POOL_MANAGED},
    };
    for (const BufferCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        GfxUnknown* object = c.m_Get(Game());
        ASSERT_NE(object, nullptr);
        if (auto* vb = dynamic_cast<GfxVertexBuffer*>(object))
        {
            EXPECT_EQ(vb->GetSize(), c.m_uBytes);
            EXPECT_EQ(vb->GetUsage(), c.m_uUsage);
            EXPECT_EQ(vb->GetPool(), c.m_Pool);
            // Among the vertex buffers listed, the shadow buffer is the one in the default pool,
            // and it is also the one expected to carry a vertex format; the managed ones report 0.
            EXPECT_EQ(vb->GetFVF(), c.m_Pool == GFX_POOL_DEFAULT ? GFX_FVF_MESH : 0u);
        }
        else
        {
            auto* ib = dynamic_cast<GfxIndexBuffer*>(object);
            ASSERT_NE(ib, nullptr);
            EXPECT_EQ(ib->GetSize(), c.m_uBytes);
            EXPECT_EQ(ib->GetFormat(), GFX_FMT_INDEX16);
            EXPECT_EQ(ib->GetPool(), c.m_Pool);
        }
    }
}

TEST_F(MeshFixture, SphereIsOneStripFromPoleToPole)
{
    for (int k = 0; k < SPHERE_MESH_COUNT; ++k)
    {
        SCOPED_TRACE(k);
        const MeshDrawRecord& draw = Game().m_SphereDraw[k];
        EXPECT_EQ(draw.m_iStartIndex, 0);
        // The sphere is a grid of 19 x 19 = 361 vertices. Each of its 18 bands takes 2 * 19 = 38
        // indices, 684 in all, and a strip of n indices makes n - 2 triangles.
        EXPECT_EQ(draw.m_iPrimitiveCount, 682);
        EXPECT_EQ(draw.m_iMinVertex, 0);
        EXPECT_EQ(draw.m_iVertexCount, 361);

        const MeshVertex* v = Vertices(Game().m_pSphereVB[k]);
        // The pole is stored once for each of the 19 columns, since a single shared vertex could
        // not carry every u from 1 to 0.
        for (int j = 0; j <= 18; ++j)
        {
            EXPECT_NEAR(v[j].x, 0.0f, 1e-6f);
            EXPECT_EQ(v[j].y, 1.0f);
            EXPECT_NEAR(v[j].z, 0.0f, 1e-6f);
            EXPECT_EQ(v[j].v, 0.0f);
        }
        EXPECT_EQ(v[0].u, 1.0f);
        EXPECT_EQ(v[18].u, 0.0f);
        EXPECT_NEAR(v[360].x, 0.0f, 1e-6f);
        EXPECT_NEAR(v[360].y, -1.0f, 1e-6f);
        EXPECT_NEAR(v[360].z, 0.0f, 1e-6f);
        EXPECT_EQ(v[360].v, 1.0f);
        // Normals equal positions on the unit sphere.
        EXPECT_EQ(v[200].nx, v[200].x);
        EXPECT_NEAR(Vec3Length(Position(v[200])), 1.0f, 1e-6f);

        const uint16_t* index = Indices(Game().m_pSphereIB[k]);
        EXPECT_EQ(index[0], 0);
        EXPECT_EQ(index[1], 19);
        // The last index pair joins the final column of row 17 (17 * 19 + 18 = 341) to that of row
        // 18 (18 * 19 + 18 = 360).
        EXPECT_EQ(index[682], 341);
        EXPECT_EQ(index[683], 360);

        // Seen from outside, every triangle with an area is a clockwise front face.
        int outward = 0, flat = 0;
        for (int t = 0; t < draw.m_iPrimitiveCount; ++t)
        {
            Vec3 n = StripFaceNormal(v, index, t);
            // A triangle with two corners in one place has no direction to test, and rounding can
            // leave its cross product slightly off zero, hence a threshold instead of a comparison
            // with zero.
            if (Vec3Length(n) < 1e-5f)
            {
                ++flat;
                continue;
            }
            // The sphere is centred on the origin, so the triangle's own centre serves as the
            // outward direction.
            Vec3 centre = (Position(v[index[t]]) + Position(v[index[t + 1]]) + Position(v[index[t + 2]])) / 3.0f;
            EXPECT_GT(Vec3Dot(n, centre), 0.0f) << "triangle " << t;
            ++outward;
        }
        // The 18 bands hold 36 triangles each, 648 in all. The two pole bands lose 18 each to the
        // pole, leaving 612. The flat ones are those 36 plus two for each of the 17 joins between
        // bands: 36 + 34 = 70.
        EXPECT_EQ(outward, 612);
        EXPECT_EQ(flat, 70);
    }
}

TEST_F(MeshFixture, WallQuadsFaceTheirNormals)
{
    // SetUp built the game at version 2.0, where wall normals are packed into 0..1. The packed
    // floor normal (0.5, 1, 0.5) is about 1.22 long, so the unit length check below needs this
    // rebuild.
    Build(GfxShaderVersion(1, 1));  // fixed-function normals, as listed
    const MeshVertex* v = Vertices(Game().m_pWallVB);
    for (int q = 0; q < WALL_QUAD_COUNT; ++q)
    {
        if (q == 6)
            continue;  // positions only, never drawn
        SCOPED_TRACE(q);
        const Vec3 normal = Normal(v[4 * q]);
        EXPECT_EQ(Vec3Length(normal), 1.0f);
        for (int t = 0; t < 2; ++t)
        {
            Vec3 face = Vec3Normalize(StripFaceNormal(v + 4 * q, nullptr, t));
            EXPECT_NEAR(Vec3Dot(face, normal), 1.0f, 1e-6f) << "triangle " << t;
        }
        // Inward faces 0 to 5 point to the box's centre, outward 7 to 12 away from it.
        Vec3 toCentre = Vec3{0.0f, 0.5f, 0.0f} - Position(v[4 * q]);
        // One corner is enough, since a whole flat quad lies on the same side of the centre. Quad
        // 11 at z = -0.5 with normal (0, 0, -1) gives -0.5 and so counts as outward.
        EXPECT_EQ(Vec3Dot(normal, toCentre) > 0.0f, q < 6);
    }
    // Quad 6: the upright strip in the plane z = 0.
    EXPECT_EQ(v[24].x, -0.2f);
    EXPECT_EQ(v[27].x, 0.2f);
    EXPECT_EQ(v[25].y, 0.0f);
}

TEST_F(MeshFixture, WallNormalsArePackedOnTheShaderPathOnly)
{
    struct Case
    {
        uint32_t m_uVersion;
        Vec3 m_vFloor;
        Vec3 m_vXMin;
    };
    // Packing maps each component n to n / 2 + 0.5, so the floor's (0, 1, 0) becomes (0.5, 1,
    // 0.5). At version 1.1 the plain normal is expected.
    const Case cases[] = {
        {GfxShaderVersion(2, 0), {0.5f, 1.0f, 0.5f}, {1.0f, 0.5f, 0.5f}},
        {GfxShaderVersion(1, 1), {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_uVersion);
        Build(c.m_uVersion);
        const MeshVertex* v = Vertices(Game().m_pWallVB);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(v[i].nx, c.m_vFloor.x);
            EXPECT_EQ(v[i].ny, c.m_vFloor.y);
            EXPECT_EQ(v[i].nz, c.m_vFloor.z);
            // Vertices 8 to 11 are wall quad 2, whose normal points along +x.
            EXPECT_EQ(v[8 + i].nx, c.m_vXMin.x);
            EXPECT_EQ(v[8 + i].ny, c.m_vXMin.y);
        }
    }
}

TEST_F(MeshFixture, TubeStripsWindWithTheirNormalsAndCarryUFromH)
{
    struct Case
    {
        uint32_t m_uVersion;
        float m_fH;
    };
    for (const Case& c : {Case{GfxShaderVersion(2, 0), 1.0f}, Case{GfxShaderVersion(1, 1), 3.0f}})
    {
        Build(c.m_uVersion);
        EXPECT_EQ(Game().m_CylinderDraw[0], 0);
        // A strip of 402 vertices makes 400 triangles; both numbers appear among the draw values,
        // and the loops below rely on them.
        EXPECT_EQ(Game().m_CylinderDraw[1], 400);
        EXPECT_EQ(Game().m_CylinderDraw[2], 0);
        EXPECT_EQ(Game().m_CylinderDraw[3], 402);
        for (int k = 0; k < CYLINDER_MESH_COUNT; ++k)
        {
            SCOPED_TRACE(k);
            const MeshVertex* tube = Vertices(Game().m_pCylinderVB[k]);
            // The outer wall starts and ends at (0, 1, 1), u running from h down to 0.
            EXPECT_NEAR(tube[0].x, 0.0f, 1e-6f);
            EXPECT_EQ(tube[0].y, 1.0f);
            EXPECT_NEAR(tube[0].z, 1.0f, 1e-6f);
            EXPECT_EQ(tube[0].u, c.m_fH);
            // Vertex 400 is the even one of the last of 201 pairs. It lies where vertex 0 does but
            // has the other end of the u range, so the seam cannot share vertices.
            EXPECT_NEAR(tube[400].x, 0.0f, 1e-5f);
            EXPECT_NEAR(tube[400].z, 1.0f, 1e-6f);
            EXPECT_EQ(tube[400].u, 0.0f);
            // The inner wall lies on the ratio's radius; the top ring's inner edge at v 0.97.
            EXPECT_NEAR(Vec3Length({tube[402].x, 0.0f, tube[402].z}), CYLINDER_INNER_RATIO[k], 1e-6f);
            // The strips lie one after another, so the ring begins at 2 * 402 = 804 and its second
            // vertex is 805.
            EXPECT_EQ(tube[805].v, 0.97f);

            for (int strip = 0; strip < CYLINDER_STRIP_COUNT; ++strip)
            {
                const MeshVertex* s = tube + strip * CYLINDER_STRIP_VERTICES;
                for (int t = 0; t < 400; ++t)
                {
                    Vec3 face = StripFaceNormal(s, nullptr, t);
                    // Only the sign of the product matters, so the sum of the three normals need
                    // not be scaled. Unlike the wall normals, these are used as stored at both
                    // versions.
                    Vec3 normal = Normal(s[t]) + Normal(s[t + 1]) + Normal(s[t + 2]);
                    ASSERT_GT(Vec3Dot(face, normal), 0.0f) << "strip " << strip << " triangle " << t;
                }
            }
        }
    }
}

TEST_F(MeshFixture, DiscsStartAtTheTopOfTheirCircle)
{
    const MeshVertex* flat = Vertices(Game().m_pDiscVB[0]);
    const MeshVertex* upright = Vertices(Game().m_pDiscVB[1]);
    EXPECT_EQ(flat[0].x, 0.0f);
    EXPECT_EQ(flat[0].u, 0.5f);
    EXPECT_EQ(flat[0].v, 0.5f);
    EXPECT_NEAR(flat[1].x, 0.0f, 1e-6f);
    EXPECT_EQ(flat[1].y, 0.0f);
    EXPECT_NEAR(flat[1].z, 0.5f, 1e-6f);
    EXPECT_NEAR(upright[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(upright[1].y, 1.0f, 1e-6f);
    EXPECT_EQ(upright[1].z, 0.0f);
    // The fans close on their first rim vertex; their front faces (clockwise) look up
    // +y for the flat disc and towards -z for the upright one.
    EXPECT_NEAR(flat[201].z, 0.5f, 1e-5f);
    EXPECT_NEAR(upright[31].y, 1.0f, 1e-5f);
    // Takes every 37th triangle as a sample: 0, 37, 74 and so on to 185. In a fan each triangle is
    // the centre with two neighbouring rim vertices, so no odd triangle needs its corners swapped.
    for (int t = 0; t < 200; t += 37)
    {
        Vec3 face = Vec3Cross(Position(flat[t + 1]) - Position(flat[0]), Position(flat[t + 2]) - Position(flat[0]));
        EXPECT_GT(face.y, 0.0f) << t;
    }
    for (int t = 0; t < 30; t += 7)
    {
        Vec3 face =
            Vec3Cross(Position(upright[t + 1]) - Position(upright[0]), Position(upright[t + 2]) - Position(upright[0]));
        EXPECT_LT(face.z, 0.0f) << t;
    }
    for (const MeshVertex* d : {flat, upright})
    {
        // This is the packed form of (0, 1, 0), as the fixture runs at version 2.0. Both discs
        // carry it, the upright one included.
        EXPECT_EQ(d[5].nx, 0.5f);
        EXPECT_EQ(d[5].ny, 1.0f);
        EXPECT_EQ(d[5].nz, 0.5f);
        // Dividing by the length removes the radius, so one formula fits both the 0.5 and the 1.0
        // disc: a rim point at x = 0 gets u = 0.5 and one at the far +x side gets 1. It holds for
        // rim vertices only, as the centre has length 0.
        EXPECT_NEAR(d[8].u, (d[8].x / Vec3Length(Position(d[8])) + 1.0f) / 2.0f, 1e-6f);
    }
}

TEST_F(MeshFixture, QuadIndicesCoverFiveHundredQuads)
{
    const uint16_t* index = Indices(Game().m_pShadowIB);
    const uint16_t first[6] = {0, 1, 2, 1, 3, 2};
    const uint16_t last[6] = {1996, 1997, 1998, 1997, 1999, 1998};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(index[i], first[i]);
        // Quad q uses vertices 4q to 4q + 3 and starts at index 6q, so the last, q = 499, starts
        // at index 2994 with vertex 1996.
        EXPECT_EQ(index[2994 + i], last[i]);
    }
}

TEST_F(MeshFixture, SpriteQuadScalesTheLayoutToPixels)
{
    // A 1280 x 960 back buffer doubles the 640 x 480 layout.
    Game().m_fScaleX = 2.0f;
    Game().m_fScaleY = 2.0f;
    // Worked through: left is 100 * 2 - 0.5 = 199.5 and top 50 * 2 - 0.5 = 99.5. The width is 64 *
    // 2 * 0.5 = 64 and the height 32 * 2 * 1 = 64. In the 256 x 128 texture u runs from 32 / 256 =
    // 0.125 to 96 / 256 = 0.375, and v from 16 / 128 = 0.125 to 48 / 128 = 0.375.
    const PanelRect rect = {32, 16, 64, 32, 100, 50, 0.5f, 1.0f, 256, 128};
    ScreenVertex v[6] = {};
    v[2].color = 0x12345678u;
    // The 2 is the first vertex to write, so the quad fills vertices 2 to 5, the end of the array.
    Game().SetSpriteQuad(v, 2, &rect);
    struct Corner
    {
        float x, y, u, v;
    };
    // (left, bottom), (left, top), (right, bottom), (right, top)
    const Corner expected[4] = {
        {199.5f, 163.5f, 0.125f, 0.375f}, {199.5f, 99.5f, 0.125f, 0.125f},
        {263.5f, 163.5f, 0.375f, 0.375f}, {263.5f, 99.5f, 0.375f, 0.125f},
    };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[2 + i].x, expected[i].x);
        EXPECT_FLOAT_EQ(v[2 + i].y, expected[i].y);
        EXPECT_EQ(v[2 + i].z, 0.0f);
        EXPECT_EQ(v[2 + i].rhw, 1.0f);
        EXPECT_FLOAT_EQ(v[2 + i].u, expected[i].u);
        EXPECT_FLOAT_EQ(v[2 + i].v, expected[i].v);
    }
    // The colour set beforehand must survive, and the two vertices ahead of the quad must stay
    // zero.
    EXPECT_EQ(v[2].color, 0x12345678u);
    EXPECT_EQ(v[1].x, 0.0f);
    EXPECT_EQ(v[0].rhw, 0.0f);
}

TEST_F(MeshFixture, PanelsAreRewrittenAtEveryStartAndAMissingBufferIsReported)
{
    void* data = nullptr;
    ASSERT_EQ(Game().m_pBackVB->Lock(0, 0, &data, 0), S_OK);
    // Spoils one vertex, so that finding 0 there afterwards proves the buffer was written again.
    static_cast<ScreenVertex*>(data)[3].x = 7.0f;
    Game().m_pBackVB->Unlock();
    Game().BuildBackQuads();
    EXPECT_EQ(reinterpret_cast<const ScreenVertex*>(m_pDevice->BufferBytes(Game().m_pBackVB))[3].x, 0.0f);
    EXPECT_TRUE(g_Hooks.m_vAssertions.empty());

    // The pointer is kept and put back so that the game object still has its buffer to release at
    // shutdown.
    GfxVertexBuffer* back = Game().m_pBackVB;
    Game().m_pBackVB = nullptr;
    // The harness's assertion handler returns, so the call carries on past the failed check and
    // has to come back without a buffer to write to.
    Game().BuildBackQuads();
    Game().m_pBackVB = back;
    EXPECT_EQ(g_Hooks.m_vAssertions, std::vector<std::string>{"m_pBackVB != NULL"});
}
} // namespace
