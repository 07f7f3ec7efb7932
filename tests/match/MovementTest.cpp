// Sticks to input accelerations relative to the camera, and the dribble.
#include "MatchTestSupport.h"

#include <cmath>

using namespace matchtest;

namespace
{
// Drives the two movement steps of a match directly, without running physics. MovePlayers turns
// each controller's stick, seen through the camera, into an acceleration in the world's input
// force, and ConstrainHeldBodies corrects a ball that has a holder. A test writes sticks,
// positions or a holder into a small scene of two players and a ball, calls one of these steps and
// reads the result. Nothing integrates in between, so the values come from the calls alone.
class MovementTest : public MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        m_pGame = std::make_unique<CountingGame>(&m_World);
        m_pGame->Start();
    }
    void TearDown() override
    {
        // The game goes first, while the settings it was using are still published.
        m_pGame.reset();
        MatchFixture::TearDown();
    }
    std::unique_ptr<CountingGame> m_pGame;
};
} // namespace

TEST_F(MovementTest, StickBecomesAccelerationWithinTheLimit)
{
    struct Case
    {
        const char* what;
        float stickX, stickZ;
        bool deadZone;
        Vec3 vel;
        float y;
        Vec3 expected;  // x and z; a negative expected.y means "check only the length"
    };
    // A full stick is worth 250, so 0.9 gives 225, and the dead zone drops 0.2 without rescaling
    // the other axis. Running at 30 leaves 50 of the 250 along the run but does not weaken
    // braking.
    const Case cases[] = {
        {"dead zone drops the small axis", 0.2f, 0.9f, true, {0, 0, 0}, 3.001f, {0.0f, 0.0f, 225.0f}},
        {"agent side has no dead zone", 0.2f, 0.9f, false, {0, 0, 0}, 3.001f, {50.0f, 0.0f, 225.0f}},
        {"forward is world +z", 0.0f, 1.0f, true, {0, 0, 0}, 3.001f, {0.0f, 0.0f, 250.0f}},
        {"sideways is world +x", -1.0f, 0.0f, true, {0, 0, 0}, 3.001f, {-250.0f, 0.0f, 0.0f}},
        {"pushing on along the run", 0.0f, 1.0f, true, {0, 0, 30}, 3.001f, {0.0f, 0.0f, 50.0f}},
        {"braking against the run", 0.0f, -1.0f, true, {0, 0, 30}, 3.001f, {0.0f, 0.0f, -250.0f}},
        {"just at the control ceiling", 0.0f, 1.0f, true, {0, 0, 0}, 19.5f, {0.0f, 0.0f, 250.0f}},
        {"above the control ceiling", 0.0f, 1.0f, true, {0, 0, 0}, 19.6f, {0.0f, 0.0f, 0.0f}},
        {"at the floor level", 0.0f, 1.0f, true, {0, 0, 0}, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        m_Controllers[0].m_fStickX = c.stickX;
        m_Controllers[0].m_fStickZ = c.stickZ;
        m_Controllers[0].m_bDeadZone = c.deadZone;
        Sphere(0).m_vVel = c.vel;
        Sphere(0).m_vPos.y = c.y;
        // The stale nines show that the call replaces the old value: at height 0 it must write the
        // zeros itself.
        m_World.m_vInputForce[0] = {9.0f, 9.0f, 9.0f};
        if (c.y > 19.5f)
            m_World.m_vInputForce[0] = {0.0f, 0.0f, 0.0f};  // the driver clears it before every step
        m_pGame->MovePlayers();
        const Vec3& a = m_World.m_vInputForce[0];
        EXPECT_NEAR(a.x, c.expected.x, 1e-3f) << c.what;
        EXPECT_EQ(a.y, 0.0f) << c.what;
        EXPECT_NEAR(a.z, c.expected.z, 1e-3f) << c.what;
    }
}

TEST_F(MovementTest, FullDiagonalAtRestIsCappedAt300)
{
    m_Controllers[0].m_fStickX = 1.0f;
    m_Controllers[0].m_fStickZ = 1.0f;
    m_pGame->MovePlayers();
    const Vec3& a = m_World.m_vInputForce[0];
    // Uncapped, two full axes would give 250 * sqrt(2), about 353.6. The cap shortens the vector
    // but keeps its direction, leaving about 212 on each axis.
    EXPECT_NEAR(Vec3Length(a), 300.0f, 1e-3f);
    EXPECT_NEAR(a.x, a.z, 1e-4f);
}

TEST_F(MovementTest, EachSideMovesItsOwnPlayer)
{
    m_Controllers[1].m_fStickX = 1.0f;
    m_pGame->MovePlayers();
    EXPECT_EQ(m_World.m_vInputForce[0].x, 0.0f);
    EXPECT_NEAR(m_World.m_vInputForce[1].x, 250.0f, 1e-3f);
}

// A player count beyond the four sides of the arrays is refused, not indexed.
TEST_F(MovementTest, PlayerCountBeyondFourSidesIsRefused)
{
    m_Settings.m_iPlayerCount = 5;
    EXPECT_THROW(m_pGame->MovePlayers(), AssertionError);
    // From here a failed assertion returns instead of throwing, so the second call has to get
    // through with five players still set.
    IgnoringAsserts ignore;
    m_pGame->MovePlayers();
    EXPECT_GE(IgnoringAsserts::Count(), 1);
}

namespace
{
constexpr int BALL = 2;
}

TEST_F(MovementTest, StandingHolderPinsTheBall)
{
    SphereBody& h = Sphere(0);
    SphereBody& b = Sphere(BALL);
    h.m_vPos = {0.0f, 3.001f, 0.0f};
    h.m_vVel = {0.5f, 0.0f, 0.5f};  // squared speed 0.5: standing
    b.m_vPos = {3.0f, 2.001f, 4.0f};
    b.m_vVel = {7.0f, 1.0f, 0.0f};
    b.m_vSpin = {1.0f, 1.0f, 1.0f};
    b.m_pHolder = &h;
    for (int i = 0; i < 5; ++i)
        m_pGame->ConstrainHeldBodies();
    Vec3 e = b.m_vPos - h.m_vPos;
    // With the ball 1 lower than the holder, this is about 5.1 measured flat: the radii 3 + 2 and
    // a gap of 0.1. The ball starts at 5 and has to settle there over the repeated calls.
    EXPECT_NEAR(Vec3Length(e), 5.196922f, 2e-3f);
    EXPECT_NEAR(e.z / e.x, 4.0f / 3.0f, 1e-5f);  // stays in its direction
    EXPECT_EQ(b.m_vPos.y, 2.001f);                // on the floor
    EXPECT_EQ(Vec3LengthSq(b.m_vVel), 0.0f);
    EXPECT_EQ(Vec3LengthSq(b.m_vSpin), 0.0f);
}

TEST_F(MovementTest, HolderAtTheEdgeKeepsTheBallOnThePitchSide)
{
    SphereBody& h = Sphere(0);
    SphereBody& b = Sphere(BALL);
    // The pitch edge is at 90 / 2 = 45, so the holder is inside it and the ball at 46 is outside.
    h.m_vPos = {0.0f, 3.001f, 44.0f};
    h.m_vVel = {0.0f, 0.0f, 10.0f};
    b.m_vPos = {1.0f, 2.001f, 46.0f};
    b.m_pHolder = &h;
    m_pGame->ConstrainHeldBodies();
    EXPECT_LE(b.m_vVel.z, 0.01f);
    EXPECT_EQ(b.m_vPos.z, h.m_vPos.z);  // the offset's outward part is gone
    EXPECT_GT(b.m_vPos.x, h.m_vPos.x);
}

// Without a surface touch the ball already on its target just follows the holder;
// after one it is pulled 2.5 towards the centre lines, here along -z.
TEST_F(MovementTest, SurfaceTouchShiftsTheTarget)
{
    SphereBody& h = Sphere(0);
    SphereBody& b = Sphere(BALL);
    for (int touched = 0; touched < 2; ++touched)
    {
        h.m_vPos = {10.0f, 3.001f, 10.0f};
        h.m_vVel = {10.0f, 0.0f, 0.0f};
        // A flat distance of 5.1 is the target, so without a touch there is nothing to correct and
        // the ball takes the holder's velocity.
        b.m_vPos = {15.1f, 2.001f, 10.0f};
        b.m_bTouchedSurface = static_cast<uint8_t>(touched);
        b.m_pHolder = &h;
        m_pGame->ConstrainHeldBodies();
        if (!touched)
        {
            EXPECT_NEAR(b.m_vVel.x, 10.0f, 1e-4f);
            EXPECT_NEAR(b.m_vVel.z, 0.0f, 1e-4f);
        }
        else
        {
            // o = (-2.5, 0, -2.5) less its part along unit(5.1, -1, 0), times 20.
            EXPECT_NEAR(b.m_vVel.x, 8.149f, 2e-3f);
            // The part along the unit vector is about (-2.407, 0.472, 0), which leaves (-0.093,
            // -0.472, -2.5). Times 20 and added to the holder's (10, 0, 0), that gives (8.149,
            // -9.441, -50).
            EXPECT_NEAR(b.m_vVel.y, -9.441f, 2e-3f);
            EXPECT_NEAR(b.m_vVel.z, -50.0f, 1e-3f);
        }
    }
}

TEST_F(MovementTest, MovingBallRollsWithItsLatestDisplacement)
{
    SphereBody& h = Sphere(0);
    SphereBody& b = Sphere(BALL);
    h.m_vPos = {0.0f, 3.001f, 0.0f};
    h.m_vVel = {0.0f, 0.0f, 5.0f};
    b.m_vPos = {0.0f, 2.001f, 5.1f};
    b.m_vPrevStartPos = {1.0f, 2.0f, 3.0f};
    // The displacement D is (0.1, 0, 0.05), so the spin is (0.05, 0, -0.1) / 0.02 = (2.5, 0, -5),
    // with 0.01 the step and 2 the radius.
    b.m_vStartPos = {1.1f, 2.0f, 3.05f};
    b.m_pHolder = &h;
    m_pGame->ConstrainHeldBodies();
    // (D.z, 0, -D.x) / (0.01 * 2)
    EXPECT_NEAR(b.m_vSpin.x, 2.5f, 1e-3f);
    EXPECT_EQ(b.m_vSpin.y, 0.0f);
    EXPECT_NEAR(b.m_vSpin.z, -5.0f, 1e-3f);
}

TEST_F(MovementTest, BallWithoutHolderIsLeftAlone)
{
    SphereBody& b = Sphere(BALL);
    b.m_vPos = {3.0f, 10.0f, 4.0f};
    b.m_vVel = {1.0f, 2.0f, 3.0f};
    b.m_pHolder = nullptr;
    m_pGame->ConstrainHeldBodies();
    EXPECT_EQ(b.m_vPos.y, 10.0f);
    EXPECT_EQ(b.m_vVel.z, 3.0f);
}

// With the football camera forward is exactly (0, 0, 1) and right (1, 0, 0).
TEST_F(MovementTest, FootballCameraAxesAreExact)
{
    m_Controllers[0].m_fStickZ = 1.0f;
    m_Controllers[1].m_fStickX = 1.0f;
    m_pGame->MovePlayers();
    // Compared exactly, since camera offset and target both have x 0; a rounded axis would leak a
    // little sideways push into a forward stick.
    EXPECT_EQ(m_World.m_vInputForce[0].x, 0.0f);
    EXPECT_EQ(m_World.m_vInputForce[0].z, 250.0f);
    EXPECT_EQ(m_World.m_vInputForce[1].x, 250.0f);
    EXPECT_EQ(m_World.m_vInputForce[1].z, 0.0f);
}
