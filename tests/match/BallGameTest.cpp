// The fixed-step driver, the end of a match, points, spawning and the random helpers,
// on a minimal match that counts its hooks.
#include "MatchTestSupport.h"

#include <climits>
#include <cmath>

using namespace matchtest;

namespace
{
class BallGameTest : public MatchFixture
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
        m_pGame.reset();
        MatchFixture::TearDown();
    }
    std::unique_ptr<CountingGame> m_pGame;
};
} // namespace

TEST_F(BallGameTest, FrameTimeBecomesWholeSteps)
{
    struct Case
    {
        float frame;
        int steps;
        float left;
    };
    const Case cases[] = {{0.01f, 1, 0.0f}, {0.025f, 2, 0.005f}, {0.0f, 0, 0.0f}, {0.0099f, 0, 0.0099f}};
    for (const Case& c : cases)
    {
        m_pGame = std::make_unique<CountingGame>(&m_World);
        m_pGame->Start();
        m_pGame->Advance(c.frame);
        EXPECT_EQ(m_pGame->m_iAgentSteps, c.steps) << c.frame;
        EXPECT_EQ(m_pGame->m_iRuleSteps, c.steps) << c.frame;
        EXPECT_EQ(m_pGame->m_llStep, c.steps) << c.frame;
        EXPECT_NEAR(m_pGame->m_fStepAccumulator, c.left, 1e-6f) << c.frame;
    }
}

// The refresh after the loop runs also when no step ran: the matrices follow the
// bodies and the flash values fall once per frame besides once per step.
TEST_F(BallGameTest, RefreshRunsAfterEveryFrame)
{
    Platform& pitch = m_World.m_Platforms[0];
    pitch.m_fWallFlash[FACE_X_MAX] = 1.0f;
    Sphere(0).m_vPos = {12.0f, 20.0f, -7.0f};
    m_pGame->Advance(0.0f);
    EXPECT_EQ(m_pGame->m_iRuleSteps, 0);
    EXPECT_NEAR(pitch.m_fWallFlash[FACE_X_MAX], 0.99f, 1e-6f);
    EXPECT_EQ(Sphere(0).m_mWorld.m[3][0], 12.0f);
    EXPECT_EQ(Sphere(0).m_mWorld.m[3][1], 20.0f);
    EXPECT_EQ(pitch.m_mScale.m[0][0], 135.0f);

    m_pGame->Advance(0.01f);
    EXPECT_NEAR(pitch.m_fWallFlash[FACE_X_MAX], 0.97f, 1e-6f);
}

// Above 1000 the factor itself is added as seconds; the steps are what the
// single-precision accumulator allows, not 100 per second exactly.
TEST_F(BallGameTest, SpeedFactorAboveThousandAddsSecondsPerFrame)
{
    m_Settings.m_iSpeedFactor = 1001;
    float accumulator = 1001.0f;
    int expected = 0;
    while (accumulator >= 0.01f)
    {
        accumulator -= 0.01f;
        ++expected;
    }
    m_pGame->Advance(0.5f);
    EXPECT_EQ(m_pGame->m_iRuleSteps, expected);
    EXPECT_NEAR(expected, 100033, 50);

    m_Settings.m_iSpeedFactor = 3;
    m_pGame = std::make_unique<CountingGame>(&m_World);
    m_pGame->Start();
    m_pGame->Advance(0.01f);
    EXPECT_EQ(m_pGame->m_iRuleSteps, 3);
}

TEST_F(BallGameTest, StepThatEndsTheMatchStopsClockAndAgents)
{
    m_pGame->m_iEndAtRuleStep = 3;
    m_pGame->Advance(0.055f);  // five steps
    EXPECT_EQ(m_pGame->m_iRuleSteps, 5);
    EXPECT_EQ(m_pGame->m_iAgentSteps, 3);  // the ending step still had its agents
    EXPECT_EQ(m_pGame->m_llStep, 2);       // ... but not its clock tick
    EXPECT_EQ(m_pGame->m_bOver, 1);
}

TEST_F(BallGameTest, PointsCountOnlyWhileTheMatchRuns)
{
    m_pGame->AddPoints(0, 1);
    m_pGame->AddPoints(1, -1);
    EXPECT_EQ(Sphere(0).m_iScore, 1);
    EXPECT_EQ(Sphere(1).m_iScore, -1);
    Sphere(2).m_iScore = 7;  // a sphere in a slot of a side that does not play
    m_pGame->EndMatch();
    m_pGame->AddPoints(0, 1);
    EXPECT_EQ(Sphere(0).m_iScore, 1);
    EXPECT_EQ(Sphere(1).m_iScore, -1);
    EXPECT_EQ(Sphere(2).m_iScore, 0);
}

TEST_F(BallGameTest, BodyTimersCountDownPerStep)
{
    SphereBody& s = Sphere(0);
    s.m_fTouchTime = 0.495f;
    s.m_iTouchOwner = -1;
    s.m_fKickAge = 0.0f;
    s.m_fBumpTime = 0.333333f;
    s.m_fTimers[2] = -1.0f;
    m_pGame->BallGame::StepRules();
    EXPECT_EQ(s.m_iTouchOwner, 0);
    EXPECT_NEAR(s.m_fKickAge, -0.01f, 1e-7f);
    EXPECT_NEAR(s.m_fBumpTime, 0.323333f, 1e-6f);
    EXPECT_EQ(s.m_fTimers[2], -1.0f);
}

TEST_F(BallGameTest, SpotFreeKeepsHalfAGapFromEverySphere)
{
    struct Case
    {
        float gap;
        bool frozen;
        bool removed;
        bool free;
    };
    const Case cases[] = {{0.5f, false, false, true},  {0.49f, false, false, false}, {0.49f, true, false, false},
                          {0.49f, false, true, false}, {0.6f, true, true, true}};
    for (const Case& c : cases)
    {
        Sphere(1).m_vPos = {40.0f, 3.0f, 40.0f};
        Sphere(2).m_vPos = {40.0f + 3.0f + 2.0f + c.gap, 3.0f, 40.0f};  // ball radius 2
        Sphere(2).m_bFrozen = c.frozen;
        Sphere(2).m_bRemoved = c.removed;
        EXPECT_EQ(m_pGame->IsSpotFree(1), c.free) << c.gap;
    }
}

TEST_F(BallGameTest, SpawnAfterTheEndWaitsOutOfPlay)
{
    m_pGame->EndMatch();
    m_pGame->SpawnPlayer(0, 40.0f, 20.0f, 0.0f);
    EXPECT_EQ(Sphere(0).m_vPos.y, -1000.0f);
    for (const Vec3& point : m_World.m_vTrails[0])
        EXPECT_EQ(point.y, -1000.0f);
}

TEST_F(BallGameTest, SpawnResetsThePlayer)
{
    SphereBody& s = Sphere(0);
    s.m_vVel = {5.0f, 5.0f, 5.0f};
    s.m_bFrozen = 1;
    s.m_bKicked = 1;
    s.m_fKickAge = 0.0f;
    m_World.m_vInputForce[0] = {1.0f, 0.0f, 0.0f};
    m_pGame->SpawnPlayer(0, 40.0f, 20.0f, 0.0f);
    EXPECT_EQ(s.m_vPos.y, 40.0f);
    EXPECT_LE(std::fabs(s.m_vPos.x), 20.0f);
    EXPECT_LE(std::fabs(s.m_vPos.z), 20.0f);
    EXPECT_EQ(s.m_vVel.x, 0.0f);
    EXPECT_EQ(s.m_bFrozen, 0);
    EXPECT_EQ(s.m_bKicked, 0);
    EXPECT_EQ(s.m_fKickAge, -10.0f);
    EXPECT_EQ(s.m_iLastToucher, 0);
    EXPECT_EQ(s.m_iTouchOwner, 0);
    EXPECT_EQ(m_World.m_vInputForce[0].x, 0.0f);
    EXPECT_EQ(m_pGame->m_iLiftLevel[0], 10);
    EXPECT_TRUE(m_pGame->m_bDashLatch[0]);
}

// With z passed (below -0.1) a clash redraws x only.
TEST_F(BallGameTest, SpawnWithPassedZRedrawsOnlyX)
{
    // First x draw 16384 gives x = 0.0003; the blocker stands there.
    CrtSetRandState(StateBeforeDraw(16384));
    float x0 = -20.0f + 16384.0f * (2.0f * 20.0f) * 3.0518509e-05f;
    Sphere(1).m_vPos = {x0, 40.0f, -5.0f};
    Sphere(2).m_vPos = {60.0f, 2.0f, 40.0f};
    m_pGame->SpawnPlayer(0, 40.0f, 20.0f, -5.0f);
    EXPECT_EQ(Sphere(0).m_vPos.z, -5.0f);
    EXPECT_NE(Sphere(0).m_vPos.x, x0);
    EXPECT_TRUE(m_pGame->IsSpotFree(0));
}

// With z drawn, a clash pushes the spot outwards by 1.1 per retry.
TEST_F(BallGameTest, SpawnWithDrawnZPushesOutwards)
{
    unsigned int state = 12345;
    CrtSetRandState(state);
    float z0 = -20.0f + static_cast<float>(CrtRand()) * 40.0f * 3.0518509e-05f;
    float x0 = -20.0f + static_cast<float>(CrtRand()) * 40.0f * 3.0518509e-05f;
    Sphere(1).m_vPos = {x0, 40.0f, z0};
    Sphere(2).m_vPos = {60.0f, 2.0f, 40.0f};
    CrtSetRandState(state);
    m_pGame->SpawnPlayer(0, 40.0f, 20.0f, 0.0f);
    const Vec3& p = Sphere(0).m_vPos;
    EXPECT_TRUE(m_pGame->IsSpotFree(0));
    EXPECT_GT(std::fabs(p.x), std::fabs(x0));
    EXPECT_NEAR(p.x / x0, p.z / z0, 1e-4f);
    float factor = p.x / x0;
    EXPECT_NEAR(std::log(factor) / std::log(1.1f), std::round(std::log(factor) / std::log(1.1f)), 1e-3f);
    EXPECT_EQ(CrtGetRandState(), StateAfterDraws(state, 2));  // no fresh draw was needed
}

// No free spot anywhere: the search ends, and the spot it leaves is on the pitch.
TEST_F(BallGameTest, SpawnInAFullWorldEndsOnThePitch)
{
    Sphere(1).m_vPos = {0.0f, 40.0f, 0.0f};
    Sphere(1).m_fRadius = 500.0f;
    m_pGame->SpawnPlayer(0, 40.0f, 20.0f, 0.0f);
    const Vec3& p = Sphere(0).m_vPos;
    EXPECT_LE(std::fabs(p.x), 67.5f - 3.0f);
    EXPECT_LE(std::fabs(p.z), 45.0f - 3.0f);

    m_pGame->SpawnPlayer(0, 40.0f, 20.0f, -5.0f);
    EXPECT_EQ(Sphere(0).m_vPos.z, -5.0f);

    m_pGame->SpawnAtRandom(2, 30.0f);
    EXPECT_EQ(Sphere(2).m_vPos.y, 30.0f);
    EXPECT_LE(std::fabs(Sphere(2).m_vPos.x), 42.5f);
    EXPECT_EQ(Sphere(2).m_iLinked, 50);
}

TEST(RandomTest, RandomIntCoversItsRangeAndNeverOverflows)
{
    struct Case
    {
        int lo, hi, r, expected;
    };
    const Case cases[] = {
        {-1, 1, 0, -1},      {-1, 1, 16383, 0},  {-1, 1, 32767, 1},  // 32767 would give 2: capped
        {0, 9, 16384, 5},    {3, 3, 32767, 3},
        {INT_MIN / 2, INT_MAX / 2, 32767, INT_MAX / 2},  // wide: r (hi - lo + 1) needs 64 bits
        {0, INT_MAX - 1, 16384, 1073774592},
    };
    for (const Case& c : cases)
    {
        CrtSetRandState(StateBeforeDraw(c.r));
        EXPECT_EQ(RandomInt(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi << " r " << c.r;
    }
}

TEST(RandomTest, RandomFloatStaysWithinItsEnds)
{
    const float ranges[][2] = {{0.0f, 1.0f}, {-20.0f, 20.0f}, {-0.1f, 0.7f}, {5.0f, 135.0f}};
    for (const auto& range : ranges)
    {
        CrtSetRandState(StateBeforeDraw(0));
        EXPECT_EQ(RandomFloat(range[0], range[1]), range[0]);
        CrtSetRandState(StateBeforeDraw(32767));
        float top = RandomFloat(range[0], range[1]);
        EXPECT_LE(top, range[1]);
        EXPECT_NEAR(top, range[1], 1e-5f);
    }
}
