// The world's records, Adds and capacities, and the integration step and force model.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <numbers>

#include "physics/PhysicsManager.h"
#include "physics/PitchScene.h"
#include "physics/Platform.h"
#include "platform/crt/Random.h"
#include "tests/physics/PhysicsTestSupport.h"

using physics_test::Finite;
using physics_test::SettingsFixture;
using physics_test::SphereFinite;

namespace
{
// The generator state whose next draw is `result` (the step is invertible mod 2^32).
unsigned int StateBefore(unsigned int nextState)
{
    // Newton's iteration for the inverse of an odd number modulo 2^32. The start value a is its
    // own inverse in the low 3 bits, and each round doubles the correct bits: 3, 6, 12, 24, 48, so
    // four rounds are enough and the fifth changes nothing. Unsigned wrap-around is part of the
    // arithmetic.
    unsigned int a = 214013u, inv = a;
    for (int i = 0; i < 5; ++i)
        inv *= 2u - a * inv;
    return (nextState - 2531011u) * inv;
}

// Compares bits, not values: +0 and -0 differ here, and a NaN equals itself if its bits match.
// Tests that expect a replay or no drift at all rely on this strictness.
bool SameVec(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// GoogleTest builds a new fixture for each test, so the world is constructed but not yet Reset.
// Reset has to come before the helpers, as it empties the lists.
class WorldTest : public SettingsFixture
{
protected:
    PhysicsManager m_World;

    // The inertia comes last because it is derived from inverse mass and radius: 2 * 2.5 / 4 =
    // 1.25. The order of the Ball and Player calls decides the sphere indices.
    SphereBody* Ball(const Vec3& pos, const Vec3& vel = {})
    {
        SphereBody* s = m_World.AddSphere();
        s->m_fInvMass = 2.0f;
        s->m_fRadius = 2.0f;
        s->m_iKind = BODY_BALL;
        s->m_vPos = pos;
        s->m_vVel = vel;
        s->UpdateSphereInertia();
        return s;
    }
    // The heavier body: inverse mass 0.2 against the ball's 2, and radius 3, so touching the floor
    // at y = 0 means a centre at y = 3.
    SphereBody* Player(const Vec3& pos, const Vec3& vel = {})
    {
        SphereBody* s = m_World.AddSphere();
        s->m_fInvMass = 0.2f;
        s->m_fRadius = 3.0f;
        s->m_iKind = BODY_PLAYER;
        s->m_vPos = pos;
        s->m_vVel = vel;
        s->UpdateSphereInertia();
        return s;
    }
};
}  // namespace

TEST_F(WorldTest, ConstructedWorldIsEmptyAndStepsSafelyBeforeReset)
{
    EXPECT_EQ(m_World.m_iSphereCount, 0);
    EXPECT_EQ(m_World.m_iBoxCount, 0);
    EXPECT_EQ(m_World.m_iCylinderCount, 0);
    EXPECT_EQ(m_World.m_iPlatformCount, 0);
    EXPECT_EQ(m_World.m_iArcWallCount, 0);
    EXPECT_EQ(m_World.m_iMovingCount, 0);
    EXPECT_EQ(m_World.m_bGravity, 0);
    EXPECT_FLOAT_EQ(m_World.m_pSpheres[3].m_fInvMass, 1.0f);
    EXPECT_EQ(m_World.m_pSpheres[3].m_bResting, 0);
    EXPECT_FLOAT_EQ(m_World.m_pSpheres[3].m_Colour.m_fTimer, -1.0f);
    EXPECT_FLOAT_EQ(m_World.m_Cylinders[2].m_Fades[1].m_fTimer, -1.0f);
    m_World.Step();
}

TEST_F(WorldTest, ResetEmptiesTheWorldAndSetsTheSwitches)
{
    // The first Reset uses other limits than the second, so the limits checked below can only come
    // from the second call.
    m_World.Reset(50.0f, 50.0f);
    Ball({1, 2, 3});
    m_World.AddBox(1, 1, 1);
    m_World.AddPlatform(10, 10, 10);
    m_World.m_vInputForce[2] = {1, 2, 3};
    m_World.Reset(40.0f, 30.0f);
    EXPECT_EQ(m_World.m_iSphereCount, 0);
    EXPECT_EQ(m_World.m_iBoxCount, 0);
    EXPECT_EQ(m_World.m_iPlatformCount, 0);
    EXPECT_EQ(m_World.m_iMovingCount, 0);
    EXPECT_EQ(m_World.m_bGravity, 1);
    EXPECT_EQ(m_World.m_bFriction, 1);
    EXPECT_EQ(m_World.m_bRestitution, 1);
    EXPECT_EQ(m_World.m_bAttraction, 0);
    EXPECT_EQ(m_World.m_bSprings, 0);
    EXPECT_FLOAT_EQ(m_World.m_fMaxSpeed, 40.0f);
    EXPECT_FLOAT_EQ(m_World.m_fMaxSpeedSq, 1600.0f);
    EXPECT_FLOAT_EQ(m_World.m_fGravity, 30.0f);
    EXPECT_FLOAT_EQ(m_World.m_fAttraction, 5000.0f);
    EXPECT_FLOAT_EQ(m_World.m_fDt, 0.01f);
    EXPECT_TRUE(SameVec(m_World.m_vInputForce[2], {0, 0, 0}));
}

TEST_F(WorldTest, AddSphereGivesTheCreationValues)
{
    m_World.Reset(50.0f, 50.0f);
    // Dirties the slot before it is handed out: the score must be overwritten, while the
    // inside-platform flag has to survive AddSphere.
    m_World.m_pSpheres[0].m_bInsidePlatform[3] = 1;
    m_World.m_pSpheres[0].m_iScore = 7;
    SphereBody* s = m_World.AddSphere();
    EXPECT_EQ(s, &m_World.m_pSpheres[0]);
    EXPECT_EQ(m_World.m_pMoving[0], s);
    EXPECT_EQ(s->m_iIndex, 0);
    EXPECT_FLOAT_EQ(s->m_fInvMass, 1.0f);
    EXPECT_FLOAT_EQ(s->m_fRadius, 2.0f);
    EXPECT_EQ(s->m_iKind, BODY_NEUTRAL);
    EXPECT_FLOAT_EQ(s->m_fKickAge, -10.0f);
    EXPECT_FLOAT_EQ(s->m_fTouchTime, 1000000.0f);
    EXPECT_FLOAT_EQ(s->m_fBumpTime, -1.0f);
    EXPECT_EQ(s->m_iLinked, 10);
    EXPECT_EQ(s->m_iRestingOn, -1);
    EXPECT_EQ(s->m_iLastToucher, -1);
    EXPECT_EQ(s->m_iGoalOwner, -1);
    EXPECT_EQ(s->m_iScore, 0);
    EXPECT_EQ(s->m_pHolder, nullptr);
    EXPECT_EQ(s->m_bInsidePlatform[3], 1);  // kept
    EXPECT_FLOAT_EQ(s->m_qOrient.w, 1.0f);
    EXPECT_FLOAT_EQ(s->m_fAlpha, 1.0f);
}

TEST_F(WorldTest, OnlyTheFirstPlatformAfterResetMoves)
{
    m_World.Reset(50.0f, 50.0f);
    m_World.AddCylinder(2, 70, 0);
    Platform* first = m_World.AddPlatform(135, 90, 75);
    Ball({0, 10, 0});
    m_World.AddPlatform(10, 10, 10);
    // The platform and the ball; neither the cylinder added before nor the second platform joins
    // the list, whose order is the order of the Adds.
    ASSERT_EQ(m_World.m_iMovingCount, 2);
    EXPECT_EQ(m_World.m_pMoving[0], first);
    EXPECT_EQ(m_World.m_pMoving[1], &m_World.m_pSpheres[0]);
    // AddPlatform takes x, z, then y.
    EXPECT_FLOAT_EQ(first->m_vSize.x, 135.0f);
    EXPECT_FLOAT_EQ(first->m_vSize.y, 75.0f);
    EXPECT_FLOAT_EQ(first->m_vSize.z, 90.0f);
    EXPECT_FLOAT_EQ(first->m_vMax.x, 67.5f);
    EXPECT_FLOAT_EQ(first->m_vMin.z, -45.0f);
    // A point on a face evaluates its plane to 0 and counts as inside.
    EXPECT_FLOAT_EQ(PlaneDotCoord(first->m_WorldPlanes[FACE_X_MAX], {67.5f, 10.0f, 0.0f}), 0.0f);
    EXPECT_EQ(first->m_bFaceEnabled[FACE_FLOOR], 1);
    EXPECT_EQ(first->m_bFaceEnabled[FACE_X_MIN], 0);
    EXPECT_EQ(first->m_bWallFace[FACE_CEILING], 0);
    EXPECT_EQ(first->m_bWallFace[FACE_Z_MAX], 1);
}

TEST_F(WorldTest, AddCylinderSetsBothRadiiAndSquares)
{
    m_World.Reset(50.0f, 50.0f);
    Cylinder* c = m_World.AddCylinder(2.0f, 70.0f, 3);
    // The inner radius is a share of the outer one chosen by the shape argument: shape 3 gives 2 *
    // 0.83333 = 1.66666.
    EXPECT_FLOAT_EQ(c->m_fInnerRadius, 2.0f * 0.83333f);
    EXPECT_FLOAT_EQ(c->m_fInnerRadiusSq, c->m_fInnerRadius * c->m_fInnerRadius);
    EXPECT_FLOAT_EQ(c->m_fOuterRadiusSq, 4.0f);
    EXPECT_FLOAT_EQ(c->m_Fades[0].m_fColour[0], 0.5f);
    EXPECT_FLOAT_EQ(c->m_Fades[1].m_fColour[0], 1.0f);
}

// The capacities of every array: one Add beyond asserts, and a caller that goes on
// (the assertion box's Ignore) writes nothing into the world.
TEST_F(WorldTest, AddsBeyondCapacityAssertAndWriteNothing)
{
    m_World.Reset(50.0f, 50.0f);
    for (int i = 0; i < MAX_SPHERES; ++i)
        m_World.AddSphere();
    for (int i = 0; i < MAX_BOXES; ++i)
        m_World.AddBox(1, 1, 1);
    for (int i = 0; i < MAX_CYLINDERS; ++i)
        m_World.AddCylinder(1, 1, 0);
    for (int i = 0; i < MAX_PLATFORMS; ++i)
        m_World.AddPlatform(1, 1, 1);
    for (int i = 0; i < MAX_ARC_WALLS; ++i)
        m_World.AddArcWall({0, 0, 1}, {0, 0, -1}, 2, 1);

    EXPECT_THROW(m_World.AddSphere(), AssertionError);
    EXPECT_THROW(m_World.AddBox(1, 1, 1), AssertionError);
    EXPECT_THROW(m_World.AddCylinder(1, 1, 0), AssertionError);
    EXPECT_THROW(m_World.AddPlatform(1, 1, 1), AssertionError);
    EXPECT_THROW(m_World.AddArcWall({0, 0, 1}, {0, 0, -1}, 2, 1), AssertionError);

    // From here a failed assertion only counts and returns, so each Add runs on and must still
    // hand back an object. Writes through the extra sphere must not reach the world's own, which
    // the zero positions further down confirm.
    CrtSetAssertHandler(physics_test::IgnoreAssert);
    SphereBody* s = m_World.AddSphere();
    ASSERT_NE(s, nullptr);
    s->m_vPos = {1, 2, 3};
    Box* b = m_World.AddBox(1, 1, 1);
    ASSERT_NE(b, nullptr);
    b->m_vPos = {1, 2, 3};
    EXPECT_NE(m_World.AddCylinder(1, 1, 0), nullptr);
    EXPECT_NE(m_World.AddPlatform(1, 1, 1), nullptr);
    EXPECT_NE(m_World.AddArcWall({0, 0, 1}, {0, 0, -1}, 2, 1), nullptr);
    EXPECT_EQ(physics_test::g_iIgnoredAsserts, 5);
    EXPECT_EQ(m_World.m_iSphereCount, MAX_SPHERES);
    EXPECT_EQ(m_World.m_iBoxCount, MAX_BOXES);
    EXPECT_EQ(m_World.m_iCylinderCount, MAX_CYLINDERS);
    EXPECT_EQ(m_World.m_iPlatformCount, MAX_PLATFORMS);
    EXPECT_EQ(m_World.m_iArcWallCount, MAX_ARC_WALLS);
    // All spheres plus the first platform; the overflowing Adds left the list alone too.
    EXPECT_EQ(m_World.m_iMovingCount, MAX_SPHERES + 1);
    for (int i = 0; i < MAX_SPHERES; ++i)
        EXPECT_TRUE(SameVec(m_World.m_pSpheres[i].m_vPos, {0, 0, 0}));
    m_World.Step();
}

TEST_F(WorldTest, CylinderShapeOutOfRangeAsserts)
{
    m_World.Reset(50.0f, 50.0f);
    EXPECT_THROW(m_World.AddCylinder(1, 1, 5), AssertionError);
    CrtSetAssertHandler(physics_test::IgnoreAssert);
    Cylinder* c = m_World.AddCylinder(1, 1, -1);
    EXPECT_FLOAT_EQ(c->m_fInnerRadius, 0.76744f);
}

TEST_F(WorldTest, EachSphereDrawsExactlyOneNumberAndSameSeedReplays)
{
    auto build = [](PhysicsManager& w, float* phases) {
        CrtSrand(4242);
        w.Reset(50.0f, 50.0f);
        w.AddCylinder(2, 70, 0);
        w.AddPlatform(135, 90, 75);
        for (int i = 0; i < 7; ++i)
            phases[i] = w.AddSphere()->m_fPhase;
        w.AddBox(1, 1, 1);
        return CrtGetRandState();
    };
    float a[7], b[7];
    PhysicsManager other;
    unsigned int stateA = build(m_World, a);
    unsigned int stateB = build(other, b);
    EXPECT_EQ(stateA, stateB);
    EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0);
    // Seven bare draws from the same seed end in the same state as the whole build: one per
    // sphere, and none by Reset, the cylinder, the platform or the box.
    CrtSrand(4242);
    for (int i = 0; i < 7; ++i)
        CrtRand();
    EXPECT_EQ(CrtGetRandState(), stateA);
}

TEST_F(WorldTest, PhaseSpansZeroToOne)
{
    m_World.Reset(50.0f, 50.0f);
    // The draw is bits 16 to 30 of the new state. 0x7FFF0000 gives 32767, the largest draw, and
    // must map to exactly 1; state 0 gives the draw 0.
    CrtSetRandState(StateBefore(0x7FFF0000u));
    EXPECT_EQ(m_World.AddSphere()->m_fPhase, 1.0f);
    CrtSetRandState(StateBefore(0u));
    EXPECT_EQ(m_World.AddSphere()->m_fPhase, 0.0f);
}

TEST_F(WorldTest, PointVelocityAndInertia)
{
    RigidBody b;
    b.Init(0);
    b.m_vVel = {1, 2, 3};
    Vec3 out;
    EXPECT_TRUE(SameVec(*b.GetPointVelocity(&out, {0, 0, 0}), {1, 2, 3}));
    b.m_vVel = {};
    b.m_vSpin = {0, 1, 0};
    b.GetPointVelocity(&out, {1, 0, 0});
    // The spin part is the cross product of spin and arm: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    EXPECT_TRUE(SameVec(out, {0, 0, -1}));

    b.m_fInvMass = 2.0f;
    b.m_fRadius = 2.0f;
    b.UpdateSphereInertia();
    // A solid sphere has inertia 2/5 m r^2, so the inverse is 2.5 * inverse mass / r^2 = 2.5 * 2 /
    // 4. A zero radius would divide by zero, hence the finite check after it.
    EXPECT_FLOAT_EQ(b.m_fInvInertia, 1.25f);
    b.m_fRadius = 0.0f;
    b.UpdateSphereInertia();
    EXPECT_TRUE(std::isfinite(b.m_fInvInertia));
}

TEST_F(WorldTest, WorldMatrixScalesByRadiusAndTranslates)
{
    RigidBody b;
    b.Init(0);
    b.m_fRadius = 3.0f;
    b.m_vPos = {1, 2, 3};
    b.UpdateWorldMatrix();
    Vec3 p = Vec3TransformCoord({1, 0, 0}, b.m_mWorld);
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}

TEST_F(WorldTest, ColorFadeStepsOnlyWhileItsTimerRuns)
{
    ColorFade f;
    f.Set(0.5f, 0.5f, 0.5f, 1.0f);
    f.m_fRate[0] = 10.0f;
    for (float timer : {0.0f, -1.0f})
    {
        f.m_fTimer = timer;
        f.Step();
        EXPECT_FLOAT_EQ(f.m_fColour[0], 0.5f);
        EXPECT_FLOAT_EQ(f.m_fTimer, timer);
    }
    f.m_fTimer = 0.5f;
    f.Step();
    EXPECT_FLOAT_EQ(f.m_fColour[0], 0.6f);
    EXPECT_FLOAT_EQ(f.m_fTimer, 0.49f);
    f.Set(1, 1, 1, 1);
    // Set stops a running fade through the timer but keeps the rate, so a rate set earlier applies
    // again once the timer is started.
    EXPECT_FLOAT_EQ(f.m_fTimer, -1.0f);
    EXPECT_FLOAT_EQ(f.m_fRate[0], 10.0f);
}

TEST_F(WorldTest, FreeFallLosesHalfAUnitOfSpeedPerStep)
{
    m_World.Reset(50.0f, 50.0f);
    SphereBody* b = Ball({0, 40, 0});
    m_World.StartTrails();
    m_World.Step();
    // After a step the start velocity holds the blend that moved the position.
    EXPECT_FLOAT_EQ(b->m_vVel.y, -0.5f);
    EXPECT_FLOAT_EQ(b->m_vStartVel.y, -0.25f);
    for (int i = 1; i < 100; ++i)
    {
        float before = b->m_vVel.y;
        m_World.Step();
        // Exact equality holds because 50 * 0.01 rounds to 0.5 and every multiple of 0.5 in this
        // range is exact in a float.
        ASSERT_EQ(b->m_vVel.y, before - 0.5f) << "step " << i;
    }
    EXPECT_EQ(b->m_vVel.y, -50.0f);
    EXPECT_NEAR(b->m_vPos.y, 14.9999981f, 1e-5f);
}

TEST_F(WorldTest, StepAfterResetMovesNothing)
{
    m_World.Reset(50.0f, 50.0f);
    m_World.Step();
    EXPECT_EQ(m_World.m_iMovingCount, 0);
}

// Floor contact of a ball whose centre is r + 0.005 above the pitch: the contact
// point's slide or roll decides the friction term.
struct FloorForceCase
{
    const char* name;
    Vec3 vel;
    Vec3 spin;
    // Forces here are accelerations: gravity enters as -50 although the ball's inverse mass is 2.
    // On the floor the reaction cancels that, so y is 0 in each case.
    Vec3 force;
    Vec3 angAccel;
};

class FloorForceTest : public WorldTest, public ::testing::WithParamInterface<FloorForceCase>
{
};

TEST_P(FloorForceTest, FrictionTerms)
{
    const FloorForceCase& c = GetParam();
    m_World.Reset(50.0f, 50.0f);
    m_World.AddPlatform(135, 90, 75);
    SphereBody* b = Ball({0, 2.005f, 0}, c.vel);
    b->m_vSpin = c.spin;
    m_World.ComputeForces();
    EXPECT_EQ(b->m_bResting, 1);
    EXPECT_NEAR(b->m_vForce.x, c.force.x, 1e-4f);
    EXPECT_NEAR(b->m_vForce.y, c.force.y, 1e-4f);
    EXPECT_NEAR(b->m_vForce.z, c.force.z, 1e-4f);
    EXPECT_NEAR(b->m_vAngAccel.x, c.angAccel.x, 1e-4f);
    EXPECT_NEAR(b->m_vAngAccel.y, c.angAccel.y, 1e-4f);
    EXPECT_NEAR(b->m_vAngAccel.z, c.angAccel.z, 1e-4f);
}

// Sliding friction aims to stop the contact point within one step. A push a also turns the ball,
// so the contact changes by 3.5 a: slip 2 needs 2 / (3.5 * 0.01) = 57.14, with angular part 2.5 *
// 57.14 / 2 = 71.43. Slip 10 would need 285.7 and is held at 100. Speed 5 with spin -2.5 has no
// slip, so only the rolling drag of 0.5 acts, and 0.5 / 2 = 0.25 keeps spin and speed matched.
// Spin 0.05 needs 0.05 / 0.01 = 5, below the cap of 12.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloorForceTest,
    ::testing::Values(FloorForceCase{"AtRest", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                      FloorForceCase{"SlideAt2", {2, 0, 0}, {0, 0, 0}, {-57.142857f, 0, 0}, {0, 0, -71.42857f}},
                      FloorForceCase{"SlideAt10Capped", {10, 0, 0}, {0, 0, 0}, {-100, 0, 0}, {0, 0, -125}},
                      FloorForceCase{"Rolling", {5, 0, 0}, {0, 0, -2.5f}, {-0.5f, 0, 0}, {0, 0, 0.25f}},
                      // Spin about the normal: 0.5 g / inverse mass caps the deceleration.
                      FloorForceCase{"SpinCapped", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, -12.5f, 0}},
                      FloorForceCase{"SpinRemovedInAStep", {0, 0, 0}, {0, 0.05f, 0}, {0, 0, 0}, {0, -5.0f, 0}}),
    [](const ::testing::TestParamInfo<FloorForceCase>& info) { return info.param.name; });

struct RestingCase
{
    float height;  // above touching
    float vy;
    bool resting;
};

TEST_F(WorldTest, RestingNeedsTheMarginAndNoRise)
{
    // A gap of 0.01 is already too wide, a rising ball has left the floor, and -2.5 puts the
    // centre at y = -0.5, below the floor, which is no contact either.
    const RestingCase cases[] = {{0.005f, 0.0f, true}, {0.01f, 0.0f, false}, {0.005f, 0.5f, false}, {-2.5f, 0.0f, false}};
    for (const RestingCase& c : cases)
    {
        m_World.Reset(50.0f, 50.0f);
        m_World.AddPlatform(135, 90, 75);
        SphereBody* b = Ball({0, 2.0f + c.height, 0}, {0, c.vy, 0});
        m_World.ComputeForces();
        EXPECT_EQ(b->m_bResting == 1, c.resting) << "height " << c.height << " vy " << c.vy;
        EXPECT_FLOAT_EQ(b->m_vForce.y, c.resting ? 0.0f : -50.0f);
    }
}

TEST_F(WorldTest, RestingPlayerStaysBitIdentical)
{
    PitchScene scene(&m_World);
    scene.BuildArena();
    SphereBody* p = scene.AddPlayer({-50.0f, 3.001f, 1.0f});
    scene.Start();
    Vec3 pos = p->m_vPos;
    for (int i = 0; i < 1000; ++i)
    {
        scene.Step();
        // Gravity and the floor's reaction must cancel without a remainder; the smallest leftover
        // would pile up over 1000 steps. The zero checks also reject -0.
        ASSERT_TRUE(SameVec(p->m_vPos, pos)) << "step " << i;
        ASSERT_TRUE(SameVec(p->m_vVel, {0, 0, 0})) << "step " << i;
        ASSERT_TRUE(SameVec(p->m_vSpin, {0, 0, 0})) << "step " << i;
    }
}

TEST_F(WorldTest, RollingBallSlowsByHalfAUnitPerSecondAndKeepsRolling)
{
    m_World.Reset(50.0f, 50.0f);
    m_World.AddPlatform(135, 90, 75);
    SphereBody* b = Ball({0, 2.001f, 0}, {5, 0, 0});
    // Spin -2.5 times radius 2 matches speed 5, so the contact point stands still and the ball
    // starts out rolling, not sliding.
    b->m_vSpin = {0, 0, -2.5f};
    for (int i = 0; i < 100; ++i)
        m_World.Step();
    EXPECT_NEAR(b->m_vVel.x, 4.5f, 1e-3f);
    EXPECT_NEAR(b->m_vSpin.z, -b->m_vVel.x / 2.0f, 1e-3f);
    EXPECT_EQ(b->m_vPos.y, 2.001f);
}

// Caps apply to everything but balls; parking applies to everything.
TEST_F(WorldTest, SpeedAndSpinCaps)
{
    m_World.Reset(50.0f, 50.0f);
    SphereBody* fast = Player({0, 100, 0}, {60, 0, 0});
    SphereBody* spinning = Player({100, 100, 0});
    spinning->m_vSpin = {0, 80, 0};
    SphereBody* ball = Ball({-100, 100, 0}, {60, 0, 0});
    // Frozen takes gravity away, so the speed stays at exactly 60 and shows that no cap touched
    // it.
    ball->m_bFrozen = 1;
    m_World.Step();
    EXPECT_NEAR(Vec3Length(fast->m_vVel), 50.0f, 1e-4f);
    EXPECT_GT(fast->m_vVel.x, 49.0f);
    EXPECT_NEAR(Vec3Length(spinning->m_vSpin), 50.0f, 1e-4f);
    EXPECT_EQ(ball->m_vVel.x, 60.0f);
    EXPECT_EQ(ball->m_vVel.y, 0.0f);
}

TEST_F(WorldTest, FarBodiesAreParkedWithTheirVelocity)
{
    m_World.Reset(50.0f, 50.0f);
    SphereBody* b = Ball({5000, 4000, 0}, {1, 2, 3});
    b->m_bFrozen = 1;
    m_World.Step();
    EXPECT_TRUE(SameVec(b->m_vPos, {-1000, -1000, -1000}));
    EXPECT_TRUE(SameVec(b->m_vVel, {1, 2, 3}));
}

TEST_F(WorldTest, FrozenBallDriftsWithoutForces)
{
    m_World.Reset(50.0f, 50.0f);
    SphereBody* still = Ball({0, 40, 0});
    still->m_bFrozen = 1;
    SphereBody* drifting = Ball({10, 40, 0}, {1, 0, 0});
    drifting->m_bFrozen = 1;
    for (int i = 0; i < 10; ++i)
        m_World.Step();
    EXPECT_TRUE(SameVec(still->m_vPos, {0, 40, 0}));
    // Frozen stops forces, not motion: 10 steps * 0.01 * speed 1 = 0.1.
    EXPECT_NEAR(drifting->m_vPos.x, 10.1f, 1e-5f);
    EXPECT_EQ(drifting->m_vPos.y, 40.0f);
}

TEST_F(WorldTest, OrientationStaysUnitAndTurnsWithTheSpin)
{
    m_World.Reset(50.0f, 50.0f);
    m_World.m_bGravity = 0;
    SphereBody* b = Ball({0, 40, 0});
    b->m_vSpin = {0, 1, 0};
    m_World.Step();
    // For a turn about y the quaternion holds sin(angle / 2) in y, so twice the arcsine gives back
    // 1 * 0.01.
    EXPECT_NEAR(2.0f * std::asin(b->m_qOrient.y), 0.01f, 1e-6f);
    for (int i = 0; i < 999; ++i)
        m_World.Step();
    const Quat& q = b->m_qOrient;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    // 1000 steps turn it by 10 radians. atan2 brings the half angle 5 into its range as 5 - 2 pi,
    // which doubled is 10 - 4 pi, about -2.57.
    EXPECT_NEAR(2.0f * std::atan2(q.y, q.w), 10.0f - 4.0f * std::numbers::pi_v<float>, 1e-3f);
}

TEST_F(WorldTest, StackedSpheresHalveTheirSpinDifference)
{
    m_World.Reset(50.0f, 50.0f);
    SphereBody* lower = Ball({0, 2, 0});
    SphereBody* upper = Ball({0, 6, 0});
    upper->m_iRestingOn = 0;
    lower->m_vSpin = {0, 4, 0};
    m_World.CoupleStackedSpheres();
    // The difference of 4 shrinks to 2: one unit goes from the lower to the upper sphere.
    EXPECT_FLOAT_EQ(lower->m_vSpin.y, 3.0f);
    EXPECT_FLOAT_EQ(upper->m_vSpin.y, 1.0f);
    // A stale index beyond the world is ignored.
    upper->m_iRestingOn = 9;
    m_World.CoupleStackedSpheres();
    EXPECT_FLOAT_EQ(upper->m_vSpin.y, 1.0f);
}

// Later evaluations exchange spin on the stage's trial state, which the stage then
// rebuilds from the step-start spin: only the first evaluation's exchange remains.
TEST_F(WorldTest, OnlyTheFirstEvaluationsSpinExchangeSurvivesAStep)
{
    m_World.Reset(50.0f, 50.0f);
    m_World.m_bGravity = 0;
    SphereBody* lower = Ball({0, 2, 0});
    SphereBody* upper = Ball({0, 6, 0});
    upper->m_iRestingOn = 0;
    lower->m_vSpin = {0, 4, 0};
    m_World.Step();
    // One exchange turns 4 and 0 into 3 and 1; a second that survived would give 2.5 and 1.5.
    EXPECT_FLOAT_EQ(lower->m_vSpin.y, 3.0f);
    EXPECT_FLOAT_EQ(upper->m_vSpin.y, 1.0f);
}

TEST_F(WorldTest, TrailsKeepThePlayersAndTheActiveBall)
{
    PitchScene scene(&m_World);
    scene.BuildKickOff();
    // Slot 2 is a player slot that no player uses here; sphere 2 is the ball, which is recorded in
    // its own slot instead, so this must stay unchanged.
    Vec3 slot2 = m_World.m_vTrails[2][0];
    Vec3 before0 = m_World.m_pSpheres[0].m_vPos;
    Vec3 ball = m_World.m_pSpheres[2].m_vPos;
    EXPECT_TRUE(SameVec(m_World.m_vTrails[0][29], before0));
    m_World.m_vInputForce[0] = {10, 0, 0};
    scene.Step();
    EXPECT_TRUE(SameVec(m_World.m_vTrails[0][0], before0));
    EXPECT_TRUE(SameVec(m_World.m_vTrails[TRAIL_BALL_SLOT][0], ball));
    EXPECT_TRUE(SameVec(m_World.m_vTrails[2][0], slot2));
    // Index 0 is the newest entry. Each step shifts the trail by one, so the position recorded
    // there by the first step reaches 29, the last, after 29 more.
    for (int i = 0; i < 29; ++i)
        scene.Step();
    EXPECT_TRUE(SameVec(m_World.m_vTrails[0][29], before0));
    EXPECT_FALSE(SameVec(m_World.m_vTrails[0][0], before0));
}

// More players than slots, or an active ball outside the world, must not write past
// the player slots or read a sphere that does not exist.
TEST_F(WorldTest, TrailsStayWithinTheirSlots)
{
    m_Settings.m_iPlayerCount = 6;
    m_World.Reset(50.0f, 50.0f);
    for (int i = 0; i < 6; ++i)
        Player({10.0f * i, 3.001f, 0});
    SphereBody* b = Ball({0, 40, 0});
    m_World.StartTrails();
    g_iActiveBall = 6;
    Vec3 ballStart = b->m_vPos;
    m_World.Step();
    EXPECT_TRUE(SameVec(m_World.m_vTrails[TRAIL_BALL_SLOT][0], ballStart));
    EXPECT_TRUE(SameVec(m_World.m_vTrails[3][0], m_World.m_pSpheres[3].m_vStartPos));

    // The world holds 7 spheres, so 7 is the first index past them. With no such sphere the newest
    // entry of the ball slot must stay as it was.
    for (int bad : {-1, 7, 99})
    {
        g_iActiveBall = bad;
        Vec3 newest = m_World.m_vTrails[TRAIL_BALL_SLOT][0];
        m_World.Step();
        EXPECT_TRUE(SameVec(m_World.m_vTrails[TRAIL_BALL_SLOT][0], newest)) << bad;
    }
}

TEST_F(WorldTest, StartTrailsFillsOnlyThePlayerSlots)
{
    m_World.Reset(50.0f, 50.0f);
    Player({-50, 3.001f, 1});
    Player({50, 3.001f, -1});
    Ball({0, 40, 0});
    m_World.m_vTrails[2][5] = {7, 7, 7};
    m_World.m_vTrails[4][5] = {8, 8, 8};
    m_World.StartTrails();
    EXPECT_TRUE(SameVec(m_World.m_vTrails[1][29], {50, 3.001f, -1}));
    EXPECT_TRUE(SameVec(m_World.m_vTrails[2][5], {7, 7, 7}));
    EXPECT_TRUE(SameVec(m_World.m_vTrails[4][5], {8, 8, 8}));
    EXPECT_FLOAT_EQ(m_World.m_pSpheres[0].m_fInvInertia, 0.2f * 2.5f / 9.0f);
}

// A sphere whose platform index names no platform gets no floor terms instead of
// reading past the platforms in use.
TEST_F(WorldTest, MissingPlatformGivesNoFloor)
{
    m_World.Reset(50.0f, 50.0f);
    SphereBody* b = Ball({0, 2.005f, 0});
    // No platform has been added, so even 0 names none; -1 and MAX_PLATFORMS lie just outside the
    // valid indices. The height of 2.005 would count as contact if a floor were found.
    for (int k : {0, 5, -1, MAX_PLATFORMS})
    {
        b->m_iPlatform = k;
        m_World.ComputeForces();
        EXPECT_EQ(b->m_bResting, 0) << k;
        EXPECT_FLOAT_EQ(b->m_vForce.y, -50.0f) << k;
    }
}

// Forces never divide by a zero inverse mass or a zero spring length.
TEST_F(WorldTest, DegenerateBodiesGetNoNaN)
{
    m_World.Reset(50.0f, 50.0f);
    m_World.AddPlatform(135, 90, 75);
    SphereBody* sliding = Ball({0, 2.005f, 0}, {3, 0, 0});
    // An inverse mass of 0 means infinite mass. The cap on spin friction, 0.5 g / inverse mass,
    // would divide by it; this ball slides and spins about the normal to reach those terms.
    sliding->m_fInvMass = 0.0f;
    sliding->m_vSpin = {0, 2, 0};
    SphereBody* rolling = Ball({20, 2.005f, 0}, {5, 0, 0});
    rolling->m_fInvMass = 0.0f;
    rolling->m_vSpin = {0, 0, -2.5f};
    m_World.m_bSprings = 1;
    Ball({20, 2.005f, 0});  // same centre as its neighbour in the chain
    for (int i = 0; i < 10; ++i)
        m_World.Step();
    for (int i = 0; i < m_World.m_iSphereCount; ++i)
        EXPECT_TRUE(SphereFinite(m_World.m_pSpheres[i])) << i;
}

TEST_F(WorldTest, ArcWallWithShortRadiusAssertsAndStaysFinite)
{
    m_World.Reset(50.0f, 50.0f);
    ArcWall* ok = m_World.AddArcWall({0, 0, 15}, {0, 0, -15}, 22, 13.5f);
    EXPECT_FLOAT_EQ(ok->m_fHalfChord, 15.0f);
    // The centre lies off the chord's middle by the other leg of the triangle: sqrt(22^2 - 15^2) =
    // sqrt(259), about 16.09. Radius 10 is shorter than the half chord 15 and would put -125 under
    // the root.
    EXPECT_NEAR(ok->m_fCentreDist, std::sqrt(22.0f * 22.0f - 225.0f), 1e-5f);
    EXPECT_THROW(m_World.AddArcWall({0, 0, 15}, {0, 0, -15}, 10, 13.5f), AssertionError);
    CrtSetAssertHandler(physics_test::IgnoreAssert);
    ArcWall* bad = m_World.AddArcWall({0, 0, 15}, {0, 0, -15}, 10, 13.5f);
    EXPECT_EQ(bad->m_fCentreDist, 0.0f);
}

TEST_F(WorldTest, SameSceneSameSeedReplaysBitForBit)
{
    // The seed is set before the scene is built because adding spheres draws numbers. The small z
    // part keeps the two pushes from being mirror images.
    auto run = [](PhysicsManager& w, unsigned int* state) {
        CrtSrand(77);
        PitchScene scene(&w);
        scene.BuildKickOff();
        for (int i = 0; i < 600; ++i)
        {
            w.m_vInputForce[0] = {30, 0, 0};
            w.m_vInputForce[1] = {-30, 0, 1};
            scene.Step();
        }
        *state = CrtGetRandState();
    };
    // Two separate objects must give the same bits, so no result may depend on a member left
    // unset.
    PhysicsManager other;
    unsigned int stateA = 0, stateB = 0;
    run(m_World, &stateA);
    run(other, &stateB);
    EXPECT_EQ(stateA, stateB);
    for (int i = 0; i < m_World.m_iSphereCount; ++i)
    {
        const SphereBody& a = m_World.m_pSpheres[i];
        const SphereBody& b = other.m_pSpheres[i];
        EXPECT_TRUE(SameVec(a.m_vPos, b.m_vPos)) << i;
        EXPECT_TRUE(SameVec(a.m_vVel, b.m_vVel)) << i;
        EXPECT_TRUE(SameVec(a.m_vSpin, b.m_vSpin)) << i;
        EXPECT_EQ(a.m_fPhase, b.m_fPhase) << i;
    }
}

// Bodies at rest that a step must still change, and one it must leave as it is: two
// steps (the second sees the state the first left) treat them as any moving body.
struct RestingBodyCase
{
    const char* m_szName;
    // Runs after the common scene is built and before the two steps; the captureless lambdas in
    // the table convert to these plain pointers.
    void (*m_pSetUp)(PhysicsManager& world, Platform& pitch, SphereBody& lower, SphereBody& upper);
    void (*m_pCheck)(const Platform& pitch, const SphereBody& lower, const SphereBody& upper);
};

// Lets a check tell -0 from +0, which compare equal as floats.
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

const RestingBodyCase RESTING_BODY_CASES[] = {
    {"frozen at -0 moves to +0",
     [](PhysicsManager&, Platform&, SphereBody&, SphereBody& upper) { upper.m_vPos = {-0.0f, 40.0f, 30.0f}; },
     [](const Platform&, const SphereBody&, const SphereBody& upper) {
         // Adding a displacement of +0 to -0 yields +0, so the bits change even for a body that
         // stands still; skipping the addition would leave -0.
         EXPECT_EQ(Bits(upper.m_vPos.x), 0u);
         EXPECT_EQ(Bits(upper.m_vPrevStartPos.x), Bits(-0.0f));
     }},
    {"frozen with a long orientation is normalised",
     [](PhysicsManager&, Platform&, SphereBody&, SphereBody& upper) { upper.m_qOrient = {0.0f, 0.0f, 0.0f, 2.0f}; },
     [](const Platform&, const SphereBody&, const SphereBody& upper) { EXPECT_EQ(upper.m_qOrient.w, 1.0f); }},
    {"frozen on a spinning sphere takes spin",
     [](PhysicsManager& world, Platform&, SphereBody& lower, SphereBody& upper) {
         world.m_bGravity = 0;
         lower.m_vPos = {0, 20, 0};
         // The common scene gives the lower sphere speed 5, which would carry it away from under
         // the upper one.
         lower.m_vVel = {};
         lower.m_vSpin = {0, 4, 0};
         upper.m_vPos = {0, 24, 0};
         upper.m_iRestingOn = 0;
     },
     [](const Platform&, const SphereBody& lower, const SphereBody& upper) {
         // Each step halves the difference: 4 and 0, then 3 and 1, then 2.5 and 1.5. Being frozen
         // does not keep the upper sphere out of it.
         EXPECT_EQ(lower.m_vSpin.y, 2.5f);
         EXPECT_EQ(upper.m_vSpin.y, 1.5f);
     }},
    {"pitch at -0 moves to +0",
     [](PhysicsManager&, Platform& pitch, SphereBody&, SphereBody&) { pitch.m_vPos = {0.0f, -0.0f, 0.0f}; },
     [](const Platform& pitch, const SphereBody&, const SphereBody&) {
         EXPECT_EQ(Bits(pitch.m_vPos.y), 0u);
         EXPECT_EQ(Bits(pitch.m_vPrevStartPos.y), Bits(-0.0f));
     }},
    {"pitch spun up by its drive",
     [](PhysicsManager& world, Platform&, SphereBody&, SphereBody&) { world.m_iSpinMode = 1; },
     [](const Platform& pitch, const SphereBody&, const SphereBody&) {
         // The drive acts on a pitch that starts without spin, so a step cannot pass over the
         // pitch just because it stands still; the new spin must also turn its orientation.
         EXPECT_GT(pitch.m_vSpin.y, 0.0f);
         EXPECT_NE(pitch.m_qOrient.y, 0.0f);
     }},
    {"still bodies keep their bits and copy the step's start",
     [](PhysicsManager&, Platform&, SphereBody&, SphereBody& upper) { upper.m_vStartPos = {1, 2, 3}; },
     [](const Platform& pitch, const SphereBody&, const SphereBody& upper) {
         EXPECT_TRUE(SameVec(upper.m_vPos, {0.0f, 40.0f, 30.0f}));
         EXPECT_TRUE(SameVec(upper.m_vStartPos, upper.m_vPos));
         // The {1, 2, 3} planted as start position is overwritten by the first step's copy. Had
         // that copy been left out, the second step would have handed the old value on as the
         // previous start.
         EXPECT_TRUE(SameVec(upper.m_vPrevStartPos, upper.m_vPos));
         EXPECT_EQ(std::memcmp(&upper.m_qOrient, &pitch.m_qOrient, sizeof(Quat)), 0);
         EXPECT_EQ(Bits(pitch.m_vSpin.y), 0u);
         EXPECT_EQ(Bits(pitch.m_vStartVel.x), 0u);
     }},
};

TEST_F(WorldTest, BodiesAtRestStepAsTheStagesWould)
{
    for (const RestingBodyCase& c : RESTING_BODY_CASES)
    {
        SCOPED_TRACE(c.m_szName);
        // Each case starts from a rebuilt scene. The last one relies on it: the case before turns
        // the drive on, and the pitch must then be without spin again.
        m_World.Reset(50.0f, 50.0f);
        Platform* pitch = m_World.AddPlatform(135, 90, 75);
        SphereBody* lower = Ball({10, 2, 0}, {5, 0, 0});
        SphereBody* upper = Ball({0, 40, 30});
        upper->m_bFrozen = 1;
        c.m_pSetUp(m_World, *pitch, *lower, *upper);
        m_World.Step();
        m_World.Step();
        c.m_pCheck(*pitch, *lower, *upper);
    }
}

// On a pitch that moves or turns, the floor-contact pass hands the sliding term a point
// velocity of its own making: the result must be what the term finds by itself.
TEST_F(WorldTest, SlidingOnAMovingPitchMatchesTheSlidingTermAlone)
{
    // One pitch moves without turning, the other turns without moving, so each part of the point
    // velocity is tested by itself.
    const struct
    {
        const char* m_szName;
        Vec3 m_vVel;
        Vec3 m_vSpin;
    } cases[] = {{"carried", {3.0f, 0.0f, 1.0f}, {}}, {"turning", {}, {0.0f, 0.5f, 0.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        m_World.Reset(50.0f, 50.0f);
        Platform* pitch = m_World.AddPlatform(135, 90, 75);
        pitch->m_vVel = c.m_vVel;
        pitch->m_vSpin = c.m_vSpin;
        // Off the centre, since a turning pitch has no speed on its axis: at x = 10, z = 5 a spin
        // of 0.5 moves the floor by (2.5, 0, -5).
        SphereBody* b = Ball({10.0f, 2.005f, 5.0f}, {4.0f, 0.0f, -2.0f});
        b->m_vSpin = {1.0f, 0.3f, 0.0f};
        m_World.ComputeForces();
        // Without contact the friction terms are not applied, and the comparison would say
        // nothing.
        ASSERT_EQ(b->m_bResting, 1);
        const Vec3 force = b->m_vForce;
        const Vec3 torque = b->m_vTorque;

        // The same pass by hand: the floor's reaction, then the sliding term alone.
        b->m_vForce = {0.0f, -50.0f, 0.0f};
        b->m_vTorque = {};
        // Takes out the part of the force along the floor normal, so gravity's -50 is cancelled
        // and only what acts along the floor remains.
        b->m_vForce -= pitch->m_vFloorNormal * Vec3Dot(pitch->m_vFloorNormal, b->m_vForce);
        m_World.ApplySlidingFriction(0, 0);
        EXPECT_TRUE(SameVec(b->m_vForce, force));
        EXPECT_TRUE(SameVec(b->m_vTorque, torque));
    }
}
