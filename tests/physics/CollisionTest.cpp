// The collision pass: pair tests and the order, impulse responses and possession, box,
// cylinder and arc-wall contacts, and the pitch's floor, walls and goal mouths.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "physics/Collision.h"
#include "physics/DebugLines.h"
#include "physics/PitchScene.h"
#include "tests/physics/PhysicsTestSupport.h"

using physics_test::SettingsFixture;
using physics_test::SphereFinite;

namespace
{
// The pitch with its posts and goals; spheres are placed per test with their step
// start where the test says.
class PitchCollisionTest : public SettingsFixture
{
protected:
    PhysicsManager m_World;
    PitchScene m_Scene{&m_World};
    Collision& m_Pass = m_Scene.m_Collision;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_Scene.BuildArena();
    }

    SphereBody* Ball(const Vec3& pos, const Vec3& vel, const Vec3& start)
    {
        SphereBody* s = m_Scene.AddBall(pos, false);
        s->m_vVel = vel;
        s->m_vStartPos = start;
        return s;
    }
    SphereBody* Ball(const Vec3& pos, const Vec3& vel = {}) { return Ball(pos, vel, pos); }
    SphereBody* Player(const Vec3& pos, const Vec3& vel = {})
    {
        SphereBody* s = m_Scene.AddPlayer(pos);
        s->m_vVel = vel;
        return s;
    }
    Platform& Pitch() { return m_World.m_Platforms[0]; }
};

// An empty world with one box and no pitch, so a box contact is seen alone.
class BoxTest : public SettingsFixture
{
protected:
    PhysicsManager m_World;
    Collision m_Pass{&m_World};
    Box* m_pBox = nullptr;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_World.Reset(50.0f, 50.0f);
        m_pBox = m_World.AddBox(4.0f, 4.0f, 4.0f);
    }
    SphereBody* Ball(const Vec3& pos, const Vec3& start, const Vec3& vel)
    {
        SphereBody* s = m_World.AddSphere();
        s->m_fInvMass = 2.0f;
        s->m_iKind = BODY_BALL;
        s->m_fRadius = 2.0f;
        s->UpdateSphereInertia();
        s->m_vPos = pos;
        s->m_vStartPos = start;
        s->m_vVel = vel;
        return s;
    }
};
}  // namespace

TEST(CollisionSetup, ConstructedPassIsReadyBeforeReset)
{
    PhysicsManager world;
    Collision pass(&world);
    EXPECT_FLOAT_EQ(pass.m_fSphereRestitution, 1.0f);
    EXPECT_FLOAT_EQ(pass.m_fWallRestitution, 0.725f);
    EXPECT_FLOAT_EQ(pass.m_fFloorRestitution, 0.55f);
    EXPECT_FALSE(pass.m_bCeiling);
    EXPECT_TRUE(pass.m_bSphereTests);
    for (int i = 0; i < MAX_SPHERES; ++i)
        EXPECT_EQ(pass.m_iOrder[i], i);
    pass.Update();
}

TEST_F(PitchCollisionTest, PlayerTakesABallOverThePitch)
{
    SphereBody* p = Player({0, 3.001f, 0});
    SphereBody* b = Ball({4.9f, 3.001f, 0}, {-10, 0, 0});
    b->m_iBounces = 3;
    b->m_vSpin = {1, 2, 3};
    b->m_bOverPlatform[0] = 1;  // as the step's force evaluation leaves it
    m_Pass.Update();
    EXPECT_NEAR(p->m_vVel.x, -1.8181819f, 1e-5f);
    EXPECT_NEAR(b->m_vVel.x, 8.181818f, 1e-5f);
    // The impulse: the ball's change of velocity over its inverse mass.
    EXPECT_NEAR((b->m_vVel.x + 10.0f) / 2.0f, 9.090909f, 1e-5f);
    EXPECT_EQ(b->m_pHolder, p);
    EXPECT_EQ(b->m_iLastToucher, 0);
    EXPECT_EQ(b->m_iBounces, 0);
    EXPECT_EQ(b->m_vSpin.x, 0.0f);
    EXPECT_EQ(b->m_vSpin.y, 0.0f);
    EXPECT_EQ(b->m_vSpin.z, 0.0f);
    EXPECT_EQ(p->m_iLastCollided, 1);
    EXPECT_EQ(b->m_iLastCollided, 0);
    EXPECT_NEAR(b->m_vPos.x - p->m_vPos.x, 5.001f, 1e-5f);
}

TEST_F(PitchCollisionTest, BallInAGoalMouthCannotBeTaken)
{
    Player({0, 3.001f, 0});
    SphereBody* b = Ball({4.9f, 3.001f, 0}, {-10, 0, 0});
    b->m_bOverPlatform[0] = 0;
    m_Pass.Update();
    EXPECT_NEAR(b->m_vVel.x, 8.181818f, 1e-5f);
    EXPECT_EQ(b->m_pHolder, nullptr);
    EXPECT_EQ(b->m_iLastToucher, -1);
}

TEST_F(PitchCollisionTest, StealFromTheOtherPlayer)
{
    SphereBody* thief = Player({0, 3.001f, 0});
    SphereBody* holder = Player({-30, 3.001f, 0});
    SphereBody* b = Ball({4.9f, 3.001f, 0}, {-10, 0, 0});
    b->m_bOverPlatform[0] = 1;
    b->m_pHolder = holder;
    b->m_iLastToucher = 1;
    m_Pass.Update();
    EXPECT_EQ(b->m_pHolder, thief);
    EXPECT_EQ(b->m_iLastToucher, 0);
}

struct BumpCase
{
    float closing;
    float bumpRunning;  // -1 none
    bool bump;
};

TEST_F(PitchCollisionTest, HardPlayerContactsBump)
{
    const BumpCase cases[] = {{8.0f, -1.0f, true}, {7.0f, -1.0f, false}, {7.5f, -1.0f, false}, {8.0f, 0.2f, false}};
    for (const BumpCase& c : cases)
    {
        m_Scene.BuildArena();
        SphereBody* a = Player({-3, 3.001f, 0}, {c.closing / 2.0f, 0, 0});
        SphereBody* b = Player({3, 3.001f, 0}, {-c.closing / 2.0f, 0, 0});
        b->m_fBumpTime = c.bumpRunning;
        m_Pass.Update();
        EXPECT_EQ(a->m_fBumpTime == BUMP_TIME, c.bump) << "closing " << c.closing;
        EXPECT_EQ(a->m_iLastCollided, 1);
        // Equal masses, elastic: the normal velocities are exchanged.
        EXPECT_NEAR(a->m_vVel.x, -c.closing / 2.0f, 1e-5f);
    }
}

TEST_F(PitchCollisionTest, SpheresExactlyTouchingCollide)
{
    SphereBody* a = Ball({0, 30, 0}, {1, 0, 0});
    SphereBody* b = Ball({4, 30, 0}, {-1, 0, 0});
    m_Pass.Update();
    EXPECT_NEAR(b->m_vPos.x - a->m_vPos.x, 4.001f, 1e-5f);
    EXPECT_EQ(a->m_iLastCollided, 1);
    EXPECT_FLOAT_EQ(a->m_vVel.x, -1.0f);
}

TEST_F(PitchCollisionTest, OverlapMovingApartIsOnlyPushed)
{
    SphereBody* a = Player({-2, 3.001f, 0}, {-1, 0, 0});
    SphereBody* b = Player({2, 3.001f, 0}, {1, 0, 0});
    m_Pass.Update();
    EXPECT_NEAR(a->m_vPos.x, -3.0005f, 1e-5f);
    EXPECT_NEAR(b->m_vPos.x, 3.0005f, 1e-5f);
    EXPECT_EQ(a->m_iLastCollided, -1);
    EXPECT_FLOAT_EQ(a->m_vVel.x, -1.0f);
}

TEST_F(PitchCollisionTest, OnlySpheresFromTheSameSideOfTheFloorMeet)
{
    SphereBody* p = Player({0, 3.001f, 0});
    // A ball that dropped below the pitch through a goal mouth passes under a player.
    SphereBody* b = Ball({0, 0.5f, 0}, {0, 5, 0}, {0, -1, 0});
    m_Pass.Update();
    EXPECT_EQ(p->m_vPos.y, 3.001f);
    EXPECT_EQ(p->m_iLastCollided, -1);
    EXPECT_EQ(b->m_iLastCollided, -1);
}

TEST_F(PitchCollisionTest, FrozenAndFallenSpheresTakeNoPart)
{
    SphereBody* p = Player({0, 3.001f, 0});
    SphereBody* frozen = Ball({4, 3.001f, 0}, {-10, 0, 0});
    frozen->m_bFrozen = 1;
    SphereBody* fallen = Ball({0, -901, 0});
    SphereBody* fallenMate = Ball({0, -901, 1});
    m_Pass.Update();
    EXPECT_EQ(p->m_vPos.x, 0.0f);
    EXPECT_EQ(frozen->m_vVel.x, -10.0f);
    EXPECT_EQ(fallen->m_bRemoved, 1);
    EXPECT_EQ(fallenMate->m_bRemoved, 1);
    EXPECT_EQ(fallen->m_vPos.z, 0.0f);  // no push between the two
}

TEST_F(PitchCollisionTest, BallsAreSortedByZFromTheFifthEntry)
{
    Player({-60, 3.001f, 0});
    Player({60, 3.001f, 0});
    Ball({-40, 30, 0});
    Ball({-20, 30, 0});
    Ball({0, 30, 10});   // sphere 4
    Ball({20, 30, 0});   // sphere 5
    Ball({40, 30, 5});   // sphere 6
    m_Pass.Update();
    EXPECT_EQ(m_Pass.m_iOrder[4], 5);
    EXPECT_EQ(m_Pass.m_iOrder[5], 6);
    EXPECT_EQ(m_Pass.m_iOrder[6], 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Pass.m_iOrder[i], i);
    // Equal z keep their order.
    m_World.m_pSpheres[4].m_vPos.z = 0;
    m_World.m_pSpheres[6].m_vPos.z = 0;
    m_Pass.Update();
    EXPECT_EQ(m_Pass.m_iOrder[4], 5);
    EXPECT_EQ(m_Pass.m_iOrder[5], 6);
    EXPECT_EQ(m_Pass.m_iOrder[6], 4);
}

TEST_F(PitchCollisionTest, SortedBallsFartherThanTheCutOffAreNotTested)
{
    Player({-60, 3.001f, 0});
    Player({60, 3.001f, 0});
    Ball({-40, 30, 0});
    Ball({-20, 30, 0});
    SphereBody* a = Ball({0, 30, 0});
    SphereBody* b = Ball({0, 30, 6});
    m_Pass.Update();
    EXPECT_EQ(a->m_iLastCollided, -1);
    EXPECT_EQ(b->m_vPos.z, 6.0f);
}

TEST_F(PitchCollisionTest, BallAgainstAGoalPost)
{
    SphereBody* b = Ball({63.05f, 2.001f, 13.75f}, {10, 0, 0}, {62.95f, 2.001f, 13.75f});
    b->m_iBounces = 2;
    m_Pass.Update();
    EXPECT_NEAR(b->m_vPos.x, 62.999f, 1e-5f);
    EXPECT_FLOAT_EQ(b->m_vVel.x, -7.25f);
    EXPECT_EQ(b->m_bTouchedSurface, 1);
    EXPECT_EQ(b->m_iBounces, 2);
}

TEST_F(PitchCollisionTest, BallAgainstASideWall)
{
    SphereBody* b = Ball({0, 2.001f, 43.5f}, {0, 0, 10});
    m_Pass.Update();
    EXPECT_NEAR(b->m_vPos.z, 42.999f, 1e-5f);
    EXPECT_FLOAT_EQ(b->m_vVel.z, -7.25f);
    EXPECT_EQ(Pitch().m_fWallFlash[FACE_Z_MAX], 1.0f);
    EXPECT_EQ(b->m_iBounces, 1);
    EXPECT_EQ(b->m_bTouchedSurface, 1);
    // A refresh after the step lowers it by the step time.
    m_Scene.RefreshPlatforms();
    EXPECT_FLOAT_EQ(Pitch().m_fWallFlash[FACE_Z_MAX], 0.99f);
}

TEST_F(PitchCollisionTest, HeldBallAtAWallStopsWithoutABounce)
{
    SphereBody* p = Player({-30, 3.001f, 0});
    SphereBody* b = Ball({0, 2.001f, 43.5f}, {0, 0, 10});
    b->m_pHolder = p;
    b->m_vSpin = {1, 1, 1};
    m_Pass.Update();
    EXPECT_EQ(b->m_vVel.z, 0.0f);
    EXPECT_EQ(b->m_vSpin.x, 0.0f);
    EXPECT_EQ(b->m_iBounces, 0);
    EXPECT_EQ(m_Pass.m_iSurfaceContacts, 1);
}

TEST_F(PitchCollisionTest, BallPassesAGoalMouth)
{
    SphereBody* b = Ball({65.6f, 2.001f, 0}, {10, 0, 0});
    float flash = Pitch().m_fWallFlash[FACE_X_MAX];
    m_Pass.Update();
    EXPECT_EQ(b->m_iGoalOwner, 1);
    EXPECT_EQ(b->m_vPos.x, 65.6f);
    EXPECT_EQ(b->m_vVel.x, 10.0f);
    EXPECT_EQ(m_Pass.m_iSurfaceContacts, 0);
    EXPECT_EQ(b->m_iBounces, 0);
    EXPECT_EQ(Pitch().m_fWallFlash[FACE_X_MAX], flash);
}

TEST_F(PitchCollisionTest, PlayerIsStoppedAtAGoalMouthAndLightsIt)
{
    SphereBody* p = Player({64.6f, 3.001f, 0}, {10, 0, 0});
    float flash = Pitch().m_fWallFlash[FACE_X_MAX];
    m_Pass.Update();
    EXPECT_NEAR(p->m_vPos.x, 64.499f, 1e-5f);
    EXPECT_FLOAT_EQ(p->m_vVel.x, -7.25f);
    EXPECT_EQ(Pitch().m_fMouthFlash[FACE_X_MAX], 1.0f);
    EXPECT_EQ(Pitch().m_fWallFlash[FACE_X_MAX], flash);
    EXPECT_EQ(p->m_iGoalOwner, -1);
}

TEST_F(PitchCollisionTest, BallAboveTheMouthBouncesOffTheEndWall)
{
    SphereBody* b = Ball({66.0f, 20.0f, 0}, {10, 0, 0});
    m_Pass.Update();
    EXPECT_EQ(b->m_iGoalOwner, -1);
    EXPECT_FLOAT_EQ(b->m_vVel.x, -7.25f);
    EXPECT_EQ(Pitch().m_fWallFlash[FACE_X_MAX], 1.0f);
}

TEST_F(PitchCollisionTest, BallBeyondTheGoalLineRollsOffTheFloorEdge)
{
    // Started beyond the end wall inside the mouth, still within r of the floor.
    SphereBody* b = Ball({68.0f, 1.5f, 0}, {5, -1, 0}, {67.9f, 1.6f, 0});
    m_Pass.Update();
    EXPECT_EQ(b->m_bOverPlatform[0], 0);
    Vec3 edge = {67.5f, 0.0f, 0.0f};
    EXPECT_NEAR(Vec3Length(b->m_vPos - edge), 2.001f, 1e-4f);
    EXPECT_GT(b->m_vPos.x, 67.5f);
    EXPECT_TRUE(SphereFinite(*b));
}

struct LandingCase
{
    float vy;
    float leaveVy;
    int restingContacts;
};

TEST_F(PitchCollisionTest, LandingsBounceOrRest)
{
    const LandingCase cases[] = {{-10.0f, 5.5f, 0}, {-0.6f, 0.33f, 0}, {-0.5f, 0.0f, 1}, {-0.2f, 0.0f, 1}};
    for (const LandingCase& c : cases)
    {
        m_Scene.BuildArena();
        SphereBody* b = Ball({0, 1.9f, 0}, {0, c.vy, 0}, {0, 2.2f, 0});
        m_Pass.Update();
        EXPECT_NEAR(b->m_vPos.y, 2.001f, 1e-5f) << c.vy;
        EXPECT_NEAR(b->m_vVel.y, c.leaveVy, 1e-5f) << c.vy;
        EXPECT_EQ(m_Pass.m_iRestingContacts, c.restingContacts) << c.vy;
        EXPECT_EQ(b->m_iBounces, 0);
        EXPECT_EQ(b->m_bTouchedSurface, 0);
    }
}

TEST_F(PitchCollisionTest, SphereExactlyRadiusAboveTheFloorIsNotTouching)
{
    SphereBody* b = Ball({0, 2.0f, 0}, {0, -1, 0});
    m_Pass.Update();
    EXPECT_EQ(b->m_vPos.y, 2.0f);
    EXPECT_EQ(b->m_vVel.y, -1.0f);
    EXPECT_EQ(m_Pass.m_iRestingContacts, 0);
}

TEST_F(PitchCollisionTest, SlidingLandingGetsSpinFromFriction)
{
    SphereBody* b = Ball({0, 1.9f, 0}, {5, -10, 0}, {0, 2.2f, 0});
    m_Pass.Update();
    EXPECT_NEAR(b->m_vVel.y, 5.5f, 1e-5f);
    EXPECT_LT(b->m_vVel.x, 5.0f);
    EXPECT_LT(b->m_vSpin.z, 0.0f);
}

TEST_F(PitchCollisionTest, BallBouncesOffACornerPost)
{
    SphereBody* b = Ball({61.6f, 2.001f, 43}, {10, 0, 0});
    m_Pass.Update();
    EXPECT_NEAR(b->m_vPos.x, 61.499f, 1e-5f);
    EXPECT_FLOAT_EQ(b->m_vVel.x, -7.25f);
    EXPECT_EQ(b->m_iBounces, 1);
    EXPECT_EQ(b->m_bTouchedSurface, 1);
}

TEST_F(PitchCollisionTest, CornerPostBoundaryAndBase)
{
    // Exactly R + r from the axis: no contact.
    SphereBody* b = Ball({61.5f, 2.001f, 43}, {10, 0, 0});
    SphereBody* under = Ball({-65.5f, -3, 43}, {0, 1, 0});
    under->m_bInsideCylinder[1] = 1;
    m_Pass.Update();
    EXPECT_EQ(b->m_vPos.x, 61.5f);
    EXPECT_EQ(b->m_iBounces, 0);
    EXPECT_EQ(under->m_bInsideCylinder[1], 0);
}

TEST_F(PitchCollisionTest, SphereOnAPostAxisIsNotMovedButCountsABounce)
{
    SphereBody* b = Ball({65.5f, 30, 43}, {0, 0, 0});
    m_Pass.Update();
    EXPECT_EQ(b->m_vPos.x, 65.5f);
    EXPECT_EQ(b->m_iBounces, 1);
    EXPECT_TRUE(SphereFinite(*b));
}

TEST_F(PitchCollisionTest, BallDropsOntoAPostTop)
{
    SphereBody* b = Ball({65.5f, 71.9f, 43}, {0, -10, 0}, {65.5f, 72.5f, 43});
    m_Pass.Update();
    EXPECT_NEAR(b->m_vPos.y, 72.001f, 1e-4f);
    EXPECT_NEAR(b->m_vVel.y, 5.5f, 1e-5f);
}

TEST_F(PitchCollisionTest, CrossbarFromAboveAndBelow)
{
    SphereBody* top = Ball({-66.25f, 15.4f, 5}, {0, -10, 0}, {-66.25f, 16, 5});
    SphereBody* below = Ball({-66.0f, 9.1f, -5}, {0, 10, 0}, {-66.0f, 8.5f, -5});
    m_Pass.Update();
    EXPECT_NEAR(top->m_vPos.y, 15.501f, 1e-4f);
    EXPECT_NEAR(top->m_vVel.y, 5.5f, 1e-5f);
    EXPECT_NEAR(below->m_vPos.y, 8.999f, 1e-4f);
    EXPECT_FLOAT_EQ(below->m_vVel.y, -7.25f);
    EXPECT_EQ(below->m_bTouchedSurface, 1);
}

// Box faces and edges exactly r away: top, bottom and edge touch, a side face does
// not (its test is strict).
struct BoxBoundaryCase
{
    const char* name;
    Vec3 boxPos;
    uint8_t solidBottom;
    Vec3 pos;
    Vec3 start;
    Vec3 vel;
    bool contact;
    Vec3 after;
};

TEST_F(BoxTest, ContactsExactlyAtTheRadius)
{
    const BoxBoundaryCase cases[] = {
        {"Top", {0, 0, 0}, 0, {0, 6, 0}, {0, 7, 0}, {0, -1, 0}, true, {0, 6.001f, 0}},
        {"Bottom", {0, 10, 0}, 1, {0, 8, 0}, {0, 7, 0}, {0, 1, 0}, true, {0, 7.999f, 0}},
        {"TopEdge", {0, 0, 0}, 0, {4, 4, 0}, {4, 4.5f, 0}, {-1, 0, 0}, true, {4.001f, 4, 0}},
        {"Side", {0, 0, 0}, 0, {-4, 2, 0}, {-4.5f, 2, 0}, {1, 0, 0}, false, {-4, 2, 0}},
        {"SideOverlap", {0, 0, 0}, 0, {-3.9f, 2, 0}, {-4.5f, 2, 0}, {1, 0, 0}, true, {-4.001f, 2, 0}},
        {"VerticalEdge", {0, 0, 0}, 0, {3.3f, 2, 3.3f}, {4, 2, 4}, {-1, 0, -1}, true, {3.414921f, 2, 3.414921f}},
    };
    for (const BoxBoundaryCase& c : cases)
    {
        SetUp();
        m_pBox->m_vPos = c.boxPos;
        m_pBox->m_bSolidBottom = c.solidBottom;
        SphereBody* b = Ball(c.pos, c.start, c.vel);
        m_Pass.Update();
        EXPECT_EQ(b->m_bTouchedSurface == 1, c.contact) << c.name;
        EXPECT_NEAR(b->m_vPos.x, c.after.x, 1e-4f) << c.name;
        EXPECT_NEAR(b->m_vPos.y, c.after.y, 1e-4f) << c.name;
        EXPECT_NEAR(b->m_vPos.z, c.after.z, 1e-4f) << c.name;
        EXPECT_EQ(b->m_iBounces, 0) << c.name;
        m_World.Reset(50.0f, 50.0f);
    }
}

// Beyond the box by more than r along one axis: untouched, unless the sphere started
// on the other side of the box's centre, when the face it passed is met from behind.
TEST_F(BoxTest, FarSpheresPassUnlessTheyCrossedTheBox)
{
    const BoxBoundaryCase cases[] = {
        {"BeyondX", {0, 0, 0}, 0, {4.5f, 2, 0}, {4.6f, 2, 0}, {-1, 0, 0}, false, {4.5f, 2, 0}},
        {"BeyondMinusZ", {0, 0, 0}, 0, {0, 2, -4.5f}, {0, 2, -4.6f}, {0, 0, 1}, false, {0, 2, -4.5f}},
        {"CrossedX", {0, 0, 0}, 0, {4.5f, 2, 0}, {-4.5f, 2, 0}, {50, 0, 0}, true, {-4.001f, 2, 0}},
        {"CrossedZ", {0, 0, 0}, 0, {0, 2, 4.5f}, {0, 2, -4.5f}, {0, 0, 50}, true, {0, 2, -4.001f}},
    };
    for (const BoxBoundaryCase& c : cases)
    {
        SetUp();
        m_pBox->m_vPos = c.boxPos;
        SphereBody* b = Ball(c.pos, c.start, c.vel);
        m_Pass.Update();
        EXPECT_EQ(b->m_bTouchedSurface == 1, c.contact) << c.name;
        EXPECT_NEAR(b->m_vPos.x, c.after.x, 1e-4f) << c.name;
        EXPECT_NEAR(b->m_vPos.y, c.after.y, 1e-4f) << c.name;
        EXPECT_NEAR(b->m_vPos.z, c.after.z, 1e-4f) << c.name;
        m_World.Reset(50.0f, 50.0f);
    }
}

TEST_F(BoxTest, ColumnCornerStartUsesTheZFace)
{
    // Inside the box's column, coming from the -x and -z sides: the z face wins.
    SphereBody* b = Ball({-1.5f, 2, -1.5f}, {-2.5f, 2, -2.5f}, {1, 0, 1});
    m_Pass.Update();
    EXPECT_NEAR(b->m_vPos.z, -4.001f, 1e-4f);
    EXPECT_EQ(b->m_vPos.x, -1.5f);
}

TEST_F(BoxTest, OwnedBoxesLetTheirOwnerAndBallsThrough)
{
    m_pBox->m_iOwner = 0;
    SphereBody* b = Ball({-3.9f, 2, 0}, {-4.5f, 2, 0}, {1, 0, 0});
    m_Pass.Update();
    EXPECT_EQ(b->m_vPos.x, -3.9f);
}

// A box whose base is below the ground would make the low-box rule take the root of a
// negative number; the sphere must stay finite.
TEST_F(BoxTest, LowBoxRuleBelowTheGroundStaysFinite)
{
    m_pBox->m_vPos = {0, -5, 0};
    m_pBox->m_bSolidBottom = 1;
    SphereBody* b = Ball({3.5f, -7, 0}, {4.5f, -7, 0}, {-1, 0, 0});
    m_Pass.Update();
    EXPECT_TRUE(SphereFinite(*b));
}

TEST_F(BoxTest, LowBoxRulePutsASphereBackBesideTheBox)
{
    // A bar with its base at 3, under which a ball of radius 2 cannot pass.
    m_pBox->m_vPos = {0, 3, 0};
    m_pBox->m_vSize = {4, 2, 20};
    m_pBox->m_bSolidBottom = 1;
    SphereBody* b = Ball({-3.0f, 2.001f, 0}, {-5.0f, 2.001f, 0}, {10, 0, 0});
    m_Pass.Update();
    float w = std::sqrt(4.0f - 1.0f) + 0.01f;
    EXPECT_LE(b->m_vPos.x, -2.0f - w + 1e-4f);
    EXPECT_TRUE(SphereFinite(*b));
}

// Responses must not divide by a zero inverse mass.
TEST_F(PitchCollisionTest, MasslessSpheresGetNoNaN)
{
    SphereBody* wallBall = Ball({0, 2.001f, 43.5f}, {0, 0, 10});
    wallBall->m_fInvMass = 0.0f;
    SphereBody* a = Ball({-20, 30, 0}, {1, 0, 0});
    SphereBody* b = Ball({-16.5f, 30, 0}, {-1, 0, 0});
    a->m_fInvMass = 0.0f;
    b->m_fInvMass = 0.0f;
    m_Pass.Update();
    EXPECT_TRUE(SphereFinite(*wallBall));
    EXPECT_TRUE(SphereFinite(*a));
    EXPECT_TRUE(SphereFinite(*b));
}

TEST_F(PitchCollisionTest, ArcWallsPushAndStayFinite)
{
    ArcWall* net = m_World.AddArcWall({67.5f, 0, 15}, {67.5f, 0, -15}, 22, 13.5f);
    net->m_vPos = {67.5f, 0, 0};
    SphereBody* b = Ball({-30, 2.001f, 0}, {1, 0, 0});
    b->m_vPos = {67.5f + 15.0f, 2.001f, 0};
    b->m_vStartPos = b->m_vPos;
    m_Pass.Update();
    EXPECT_TRUE(SphereFinite(*b));
    EXPECT_GE(b->m_vPos.x, 67.5f + 15.0f);
    EXPECT_EQ(std::strncmp(g_DebugLines.GetLine("Collision", 585), "vPoint ", 7), 0);

    // A wall whose radius is too short for its ends has no centre distance.
    CrtSetAssertHandler(physics_test::IgnoreAssert);
    ArcWall* flat = m_World.AddArcWall({-67.5f, 0, 15}, {-67.5f, 0, -15}, 10, 13.5f);
    flat->m_vPos = {-67.5f, 0, 0};
    SphereBody* c = Ball({-70, 2.001f, 0}, {-1, 0, 0});
    m_Pass.Update();
    EXPECT_TRUE(SphereFinite(*c));
}

TEST_F(PitchCollisionTest, SphereCountBeyondTheOrderAsserts)
{
    for (int i = 0; i < MAX_SPHERES; ++i)
        Ball({-60.0f + 12.0f * i, 30, 0});
    m_World.m_iSphereCount = MAX_SPHERES + 1;
    EXPECT_THROW(m_Pass.Update(), AssertionError);
    CrtSetAssertHandler(physics_test::IgnoreAssert);
    m_Pass.Update();
    EXPECT_EQ(physics_test::g_iIgnoredAsserts, 1);
    m_World.m_iSphereCount = MAX_SPHERES;
}

TEST_F(PitchCollisionTest, BallBehindTheGoalLineMeetsTheWallFromOutside)
{
    // Inside the mouth window it passes back through and the goal owner is set again.
    SphereBody* inMouth = Ball({68.5f, 5.0f, 0}, {-3, 0, 0});
    // Beside the mouth it meets the wall's back and bounces outwards.
    SphereBody* beside = Ball({68.5f, 20.0f, 30.0f}, {-3, 0, 0});
    m_Pass.Update();
    EXPECT_EQ(inMouth->m_iGoalOwner, 1);
    EXPECT_EQ(inMouth->m_vPos.x, 68.5f);
    EXPECT_EQ(inMouth->m_bOverPlatform[0], 0);
    EXPECT_NEAR(beside->m_vPos.x, 69.501f, 1e-4f);
    EXPECT_FLOAT_EQ(beside->m_vVel.x, 3.0f * 0.725f);
    EXPECT_EQ(beside->m_iGoalOwner, -1);
}

namespace
{
bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

// One platform and one sphere alone, so the platform test sees the centre the pass began with.
class PlatformTableTest : public SettingsFixture
{
protected:
    PhysicsManager m_World;
    Collision m_Pass{&m_World};

    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_World.Reset(50.0f, 50.0f);
        m_World.AddPlatform(40.0f, 30.0f, 20.0f);
    }
};

// The plane sets: as built (the floor's d is -0 until a refresh), with the zero
// coefficients negative, and tilted.
void SetPlanes(Platform& pl, int variant)
{
    pl.UpdateLocalPlanes();
    if (variant == 1)
    {
        pl.m_WorldPlanes[FACE_FLOOR] = {-0.0f, 1.0f, -0.0f, 0.0f};
        pl.m_WorldPlanes[FACE_X_MIN] = {1.0f, -0.0f, -0.0f, 20.0f};
    }
    else if (variant == 2)
        pl.m_WorldPlanes[FACE_FLOOR] = {0.6f, 0.8f, 0.0f, 0.0f};
}
}  // namespace

// The stored face distances and the over/inside flags are the plane formula's, bit for
// bit: signed zeros, infinities, NaN and sums that overflow included.
TEST_F(PlatformTableTest, FaceDistancesAndFlagsFollowThePlanes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Vec3 pos;
        Vec3 start;
    };
    const Case cases[] = {
        {"Inside", {5, 3, -2}, {5, 4, -2}},
        {"NegativeZeros", {-0.0f, -0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f}},
        {"OnTheFloorFromPositiveX", {3, -0.0f, 0.0f}, {3, -0.0f, 0.0f}},
        {"OnTheXMinWall", {-20, 5, 1}, {-20, 5, 1}},
        {"InfiniteX", {inf, 2, 0}, {0, 2, 0}},
        {"NaNZ", {1, 2, nan}, {1, 2, 0}},
        {"InfiniteStart", {1, 2, 0}, {1, 2, -inf}},
        {"SumOverflows", {3e38f, 3e38f, 3e38f}, {3e38f, 3e38f, 3e38f}},
        {"BeyondTheWalls", {25, 3, -20}, {25, 3, -20}},
    };
    const char* variants[] = {"AsBuilt", "NegativeZeroCoefficients", "Tilted"};
    for (int v = 0; v < 3; ++v)
    {
        for (const Case& c : cases)
        {
            SetUp();
            Platform& pl = m_World.m_Platforms[0];
            SetPlanes(pl, v);
            SphereBody* s = m_World.AddSphere();
            s->m_fRadius = 2.0f;
            s->m_vPos = c.pos;
            s->m_vStartPos = c.start;
            m_Pass.Update();

            float dist[PLATFORM_FACES];
            for (int k = 0; k < PLATFORM_FACES; ++k)
            {
                dist[k] = PlaneDotCoord(pl.m_WorldPlanes[k], c.pos);
                EXPECT_TRUE(SameFloat(s->m_fFaceDist[0][k], dist[k]))
                    << variants[v] << " " << c.name << " face " << k << ": " << s->m_fFaceDist[0][k] << " vs " << dist[k];
            }
            bool bOver = true;
            for (int k = FACE_X_MIN; k <= FACE_Z_MAX; ++k)
                bOver = bOver && !(PlaneDotCoord(pl.m_WorldPlanes[k], c.start) < 0.0f);
            const float r = s->m_fRadius;
            bool bInside = dist[0] >= 0.0f && dist[2] >= -r && dist[3] >= -r && dist[4] >= -r && dist[5] >= -r;
            EXPECT_EQ(s->m_bOverPlatform[0], bOver ? 1 : 0) << variants[v] << " " << c.name;
            EXPECT_EQ(s->m_bInsidePlatform[0], bInside ? 1 : 0) << variants[v] << " " << c.name;
            m_World.Reset(50.0f, 50.0f);
        }
    }
}

// Only enabled faces within the face count act, and the ceiling only when the pass
// takes ceilings.
TEST_F(PlatformTableTest, OnlyActiveFacesPush)
{
    constexpr unsigned CEILING = 1u << FACE_CEILING, X_MIN = 1u << FACE_X_MIN;
    struct Case
    {
        const char* name;
        Vec3 pos;
        bool bCeiling;
        unsigned faces;  // enabled besides the floor
        int faceCount;
        bool movedX, movedY;
    };
    const Case cases[] = {
        {"NearTheFloor", {0, 1.5f, 0}, false, 0, PLATFORM_FACES, false, true},
        {"NearADisabledWall", {-18.5f, 10, 0}, false, 0, PLATFORM_FACES, false, false},
        {"NearAnEnabledWall", {-18.5f, 10, 0}, false, X_MIN, PLATFORM_FACES, true, false},
        {"WallBeyondTheFaceCount", {-18.5f, 10, 0}, false, X_MIN, FACE_X_MIN, false, false},
        {"CeilingNotTaken", {0, 18.5f, 0}, false, CEILING, PLATFORM_FACES, false, false},
        {"CeilingNotTakenAtAWall", {-18.5f, 18.5f, 0}, false, CEILING | X_MIN, PLATFORM_FACES, true, false},
        {"CeilingTaken", {0, 18.5f, 0}, true, CEILING, PLATFORM_FACES, false, true},
        {"FarFromEveryFace", {0, 10, 0}, true, CEILING | X_MIN, PLATFORM_FACES, false, false},
    };
    for (const Case& c : cases)
    {
        SetUp();
        Platform& pl = m_World.m_Platforms[0];
        for (int f = 1; f < PLATFORM_FACES; ++f)
            pl.m_bFaceEnabled[f] = (c.faces >> f & 1u) ? 1 : 0;
        pl.m_iFaceCount = c.faceCount;
        m_Pass.m_bCeiling = c.bCeiling;
        SphereBody* s = m_World.AddSphere();
        s->m_iKind = BODY_PLAYER;  // a ball would pass the goal mouth
        s->m_fRadius = 2.0f;
        s->m_fInvMass = 1.0f;
        s->m_vPos = c.pos;
        s->m_vStartPos = c.pos;
        m_Pass.Update();
        EXPECT_EQ(s->m_vPos.x != c.pos.x, c.movedX) << c.name;
        EXPECT_EQ(s->m_vPos.y != c.pos.y, c.movedY) << c.name;
        m_World.Reset(50.0f, 50.0f);
        m_Pass.m_bCeiling = false;
    }
}

// Boxes of one x are passed together only while they share the width too, a frozen box
// is passed, and a box met after its run's first is still tested.
TEST_F(BoxTest, BoxesOfOneXAreTestedUnlessFarAlongX)
{
    struct Case
    {
        const char* name;
        float firstWidth;  // of the fixture's box, at x 0
        float firstZ;
        uint8_t secondFrozen;  // a 4 x 4 x 4 box at x 0, z 10, added after the first
        bool contact;
    };
    // The ball (r 2) at x 3.5, z 10 is 3.5 from both boxes' centre line: far from a box
    // 2 wide, overlapping the side of one 4 wide.
    const Case cases[] = {
        {"SameXNarrowerFirst", 2.0f, 10.0f, 0, true},
        {"SameXAndWidthElsewhere", 4.0f, -10.0f, 0, true},
        {"FrozenSecond", 4.0f, -10.0f, 1, false},
    };
    for (const Case& c : cases)
    {
        SetUp();
        m_pBox->m_vSize.x = c.firstWidth;
        m_pBox->m_vPos = {0, 0, c.firstZ};
        Box* second = m_World.AddBox(4.0f, 4.0f, 4.0f);
        second->m_vPos = {0, 0, 10};
        second->m_bFrozen = c.secondFrozen;
        SphereBody* b = Ball({3.5f, 2, 10}, {4, 2, 10}, {-1, 0, 0});
        m_Pass.Update();
        EXPECT_EQ(b->m_bTouchedSurface == 1, c.contact) << c.name;
        EXPECT_EQ(b->m_vPos.x > 3.5f, c.contact) << c.name;
        m_World.Reset(50.0f, 50.0f);
    }
}

// A post after one of other radii gets its own reach.
TEST_F(PitchCollisionTest, PostAfterAThinnerOneIsMet)
{
    Cylinder& thin = m_World.m_Cylinders[0];
    thin.m_fOuterRadius = 1.0f;
    thin.m_fOuterRadiusSq = 1.0f;
    // 3.4 from the next post's axis: inside R + r, beyond the thin post's reach.
    const Cylinder& next = m_World.m_Cylinders[1];
    const float x = next.m_vPos.x + next.m_fOuterRadius + 1.4f;
    SphereBody* b = Ball({x, 2.001f, next.m_vPos.z}, {-10, 0, 0});
    m_Pass.Update();
    EXPECT_EQ(b->m_iBounces, 1);
    EXPECT_GT(b->m_vPos.x, x);
}
