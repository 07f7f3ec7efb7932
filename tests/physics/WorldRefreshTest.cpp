// The platform refresh: whatever its caches hold, a refresh leaves the matrices, planes
// and floor normal a first refresh of the same pose would.
#include <gtest/gtest.h>

#include <cstring>

#include "physics/PhysicsManager.h"
#include "physics/WorldRefresh.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
struct PoseChange
{
    const char* m_szName;
    void (*m_pApply)(Platform& p);
};

// The changes are applied in order to one platform and add up: "turned" keeps the position set by
// "moved", and "back to the start" has to undo the position, the turn and the height together.
const PoseChange POSE_CHANGES[] = {
    {"unchanged", [](Platform&) {}},
    {"moved", [](Platform& p) { p.m_vPos = {3.0f, -1.0f, 2.0f}; }},
    {"turned", [](Platform& p) { p.m_qOrient = QuatNormalize({0.0f, 0.2f, 0.0f, 1.0f}); }},
    {"resized", [](Platform& p) { p.m_vSize.y = 40.0f; }},
    {"back to the start", [](Platform& p) {
         p.m_vPos = {};
         p.m_qOrient = QuatIdentity();
         p.m_vSize.y = 75.0f;
     }},
    {"matrices overwritten", [](Platform& p) {
         // The pose stays as it was, so comparing poses would show no change; the refresh must
         // still replace both matrices.
         p.m_mWorld = MatrixScaling(2.0f, 2.0f, 2.0f);
         p.m_mScale = MatrixIdentity();
     }},
    {"at -0", [](Platform& p) { p.m_vPos = {-0.0f, 0.0f, 0.0f}; }},
};

class WorldRefreshTest : public physics_test::SettingsFixture
{
protected:
    // m_World is refreshed repeatedly through m_Refresh, so what the caches hold carries over from
    // pose to pose; m_Fresh supplies the expected result.
    PhysicsManager m_World;
    PhysicsManager m_Fresh;
    WorldRefresh m_Refresh;

    void SetUp() override
    {
        // Runs first so that the settings are published before the worlds are set up.
        SettingsFixture::SetUp();
        m_World.Reset(50.0f, 50.0f);
        m_World.AddPlatform(135, 90, 75);
        m_Fresh.Reset(50.0f, 50.0f);
        m_Fresh.AddPlatform(135, 90, 75);
    }
};
}  // namespace

TEST_F(WorldRefreshTest, EveryRefreshMatchesAFirstRefreshOfItsPose)
{
    // Fills the caches, so that the "unchanged" case is a true repeat.
    m_Refresh.RefreshPlatforms(m_World);
    for (const PoseChange& change : POSE_CHANGES)
    {
        SCOPED_TRACE(change.m_szName);
        Platform& p = m_World.m_Platforms[0];
        change.m_pApply(p);
        m_Refresh.RefreshPlatforms(m_World);

        Platform& q = m_Fresh.m_Platforms[0];
        // Copies the pose but not the matrices, so wrong matrices in p cannot reach the expected
        // values.
        q.m_vPos = p.m_vPos;
        q.m_qOrient = p.m_qOrient;
        q.m_vSize = p.m_vSize;
        WorldRefresh first;
        first.RefreshPlatforms(m_Fresh);

        // Compares bits, not values: -0 and 0 are equal as floats but differ here.
        EXPECT_EQ(std::memcmp(&p.m_mWorld, &q.m_mWorld, sizeof(Matrix4)), 0);
        EXPECT_EQ(std::memcmp(&p.m_mScale, &q.m_mScale, sizeof(Matrix4)), 0);
        EXPECT_EQ(std::memcmp(p.m_WorldPlanes, q.m_WorldPlanes, sizeof p.m_WorldPlanes), 0);
        EXPECT_EQ(std::memcmp(&p.m_vFloorNormal, &q.m_vFloorNormal, sizeof(Vec3)), 0);
    }
}
