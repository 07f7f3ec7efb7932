// The shared headless pitch scene: its layout and the first ball's drop and bounce.
#include <gtest/gtest.h>

#include "physics/PitchScene.h"
#include "tests/physics/PhysicsTestSupport.h"

using physics_test::SettingsFixture;

namespace
{
// The scene is given the address of m_World, so the world is declared first: it is built before
// the scene and destroyed after it. SetUp publishes the settings before a test body calls
// BuildKickOff.
class PitchSceneTest : public SettingsFixture
{
protected:
    PhysicsManager m_World;
    PitchScene m_Scene{&m_World};
};
}  // namespace

TEST_F(PitchSceneTest, KickOffHasTheFootballLayout)
{
    m_Scene.BuildKickOff();
    EXPECT_EQ(m_World.m_iSphereCount, 7);
    EXPECT_EQ(m_World.m_iBoxCount, 6);
    EXPECT_EQ(m_World.m_iCylinderCount, 4);
    EXPECT_EQ(m_World.m_iPlatformCount, 1);
    ASSERT_EQ(m_World.m_iMovingCount, 8);
    EXPECT_EQ(m_World.m_pMoving[0], &m_World.m_Platforms[0]);
    const Platform& pitch = m_World.m_Platforms[0];
    EXPECT_EQ(pitch.m_iFaceOwner[FACE_X_MIN], 0);
    EXPECT_EQ(pitch.m_iFaceOwner[FACE_X_MAX], 1);
    EXPECT_EQ(pitch.m_iFaceOwner[FACE_Z_MIN], -1);
    EXPECT_EQ(pitch.m_bFaceEnabled[FACE_CEILING], 0);
    EXPECT_EQ(pitch.m_bFaceEnabled[FACE_Z_MAX], 1);
    const Box& postNear = m_World.m_Boxes[0];
    EXPECT_FLOAT_EQ(postNear.m_vPos.x, -66.25f);
    EXPECT_FLOAT_EQ(postNear.m_vPos.z, -13.75f);
    EXPECT_EQ(postNear.m_bSolidTop, 0);
    const Box& bar = m_World.m_Boxes[5];
    EXPECT_FLOAT_EQ(bar.m_vPos.x, 66.25f);
    EXPECT_FLOAT_EQ(bar.m_vPos.y, 11.0f);
    EXPECT_EQ(bar.m_bSolidBottom, 1);
    // m_iIndex is not the slot in m_Boxes: slot 5 holds index 1.
    EXPECT_EQ(bar.m_iIndex, 1);
    const Cylinder& corner = m_World.m_Cylinders[1];
    EXPECT_FLOAT_EQ(corner.m_vPos.x, -65.5f);
    EXPECT_FLOAT_EQ(corner.m_vPos.z, 43.0f);
    EXPECT_EQ(corner.m_fInnerRadiusSq, 0.0f);
    EXPECT_NEAR(corner.m_vAxis.y, 1.0f, 1e-6f);
    // A point 5 above the ground on the pole's axis is at distance +5, as it is from a base plane
    // at y = 0 with a unit normal pointing up.
    EXPECT_NEAR(PlaneDotCoord(corner.m_BasePlane, {-65.5f, 5.0f, 43.0f}), 5.0f, 1e-5f);
    for (int b = 3; b < 7; ++b)
        EXPECT_EQ(m_World.m_pSpheres[b].m_bFrozen, 1);
}

TEST_F(PitchSceneTest, FirstBallBouncesAtStep124)
{
    m_Scene.BuildKickOff();
    const SphereBody& ball = m_World.m_pSpheres[2];
    // Steps 1 to 123 must leave the ball falling; the ASSERT stops at the first step that does not
    // and prints its number.
    for (int step = 1; step < 124; ++step)
    {
        m_Scene.Step();
        ASSERT_LT(ball.m_vVel.y, 0.0f) << step;
    }
    m_Scene.Step();
    // Step 124 ends at height 2.001, where the ball of the next test also settles, but with its
    // speed turned upwards. The hit counts as a surface contact, not as a resting one.
    EXPECT_NEAR(ball.m_vPos.y, 2.001f, 1e-5f);
    EXPECT_NEAR(ball.m_vVel.y, 33.868542f, 1e-3f);
    EXPECT_EQ(ball.m_iBounces, 0);
    EXPECT_EQ(m_Scene.m_Collision.m_iSurfaceContacts, 1);
    EXPECT_EQ(m_Scene.m_Collision.m_iRestingContacts, 0);
}

TEST_F(PitchSceneTest, ABallLeftAloneComesToRestOnThePitch)
{
    m_Scene.BuildKickOff();
    for (int step = 0; step < 3000; ++step)
        m_Scene.Step();
    const SphereBody& ball = m_World.m_pSpheres[2];
    EXPECT_NEAR(ball.m_vPos.y, 2.001f, 1e-3f);
    EXPECT_NEAR(ball.m_vVel.y, 0.0f, 1e-3f);
    EXPECT_GT(m_Scene.m_Collision.m_iRestingContacts, 0);
}

TEST_F(PitchSceneTest, PlayerDrivenIntoTheBallTakesIt)
{
    m_Scene.BuildKickOff();
    SphereBody& player = m_World.m_pSpheres[0];
    SphereBody& ball = m_World.m_pSpheres[2];
    player.m_vPos = {-20.0f, 3.001f, 0.0f};
    m_Scene.Start();
    // The limit of 600 steps ends a run in which the ball is not taken, so the test fails at the
    // check below instead of looping on.
    for (int step = 0; step < 600 && !ball.m_pHolder; ++step)
    {
        // Written again before each step, so the push does not depend on the force surviving a
        // step.
        m_World.m_vInputForce[0] = {40.0f, 0.0f, 0.0f};
        m_Scene.Step();
    }
    EXPECT_EQ(ball.m_pHolder, &player);
    EXPECT_EQ(ball.m_iLastToucher, 0);
}
