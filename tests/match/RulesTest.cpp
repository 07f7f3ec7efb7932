// The rules step: goals and own goals, new balls, the bounce event, respawns, player
// contacts, the end of the match and what no longer happens after it.
#include "MatchTestSupport.h"

#include <cmath>

#include "physics/DebugLines.h"

using namespace matchtest;

namespace
{
class RulesTest : public MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        StartFootball();
    }
    SphereBody& Ball() { return Sphere(m_pMatch->m_iActiveBall); }
    // A ball dropping below the pitch after passing a goal mouth.
    void BallInGoal(int lastToucher, int goalOwner, float y = -1.0f)
    {
        Ball().m_vPos = {70.0f, y, 0.0f};
        Ball().m_iLastToucher = lastToucher;
        Ball().m_iGoalOwner = goalOwner;
    }
};
} // namespace

TEST_F(RulesTest, GoalsAndOwnGoals)
{
    struct Case
    {
        const char* what;
        int toucher, owner;
        int score[2], ownGoals[2];
    };
    const Case cases[] = {
        {"side 1 scores in side 2's goal", 0, 1, {1, 0}, {0, 0}},
        {"side 2 puts it in its own goal", 1, 1, {0, -1}, {0, 1}},
        {"side 2 scores in side 1's goal", 1, 0, {0, 1}, {0, 0}},
        {"side 1 puts it in its own goal", 0, 0, {-1, 0}, {1, 0}},
    };
    for (const Case& c : cases)
    {
        StartFootball();
        BallInGoal(c.toucher, c.owner);
        for (int i = 0; i < 10; ++i)  // still falling: counted once
            m_pMatch->StepRules();
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(Sphere(i).m_iScore, c.score[i]) << c.what;
            EXPECT_EQ(Sphere(i).m_iOwnGoals, c.ownGoals[i]) << c.what;
        }
        EXPECT_EQ(Ball().m_bScored, 1) << c.what;
    }
}

TEST_F(RulesTest, NewBallHasNoToucherAndScoresNothing)
{
    BallInGoal(-1, 1);
    m_pMatch->StepRules();
    EXPECT_EQ(Sphere(0).m_iScore, 0);
    EXPECT_EQ(Sphere(1).m_iScore, 0);
}

// Below the pitch without a goal mouth cannot happen; if it does, nobody scores.
TEST_F(RulesTest, BallBelowThePitchWithoutGoalOwnerIsRefused)
{
    BallInGoal(0, -1);
    EXPECT_THROW(m_pMatch->StepRules(), AssertionError);

    StartFootball();
    BallInGoal(0, -1);
    IgnoringAsserts ignore;
    m_pMatch->StepRules();
    m_pMatch->StepRules();
    EXPECT_EQ(IgnoringAsserts::Count(), 1);
    EXPECT_EQ(Sphere(0).m_iScore, 0);
    EXPECT_EQ(Ball().m_bScored, 1);
}

TEST_F(RulesTest, NewBallDropsBelowMinusFiveAndBallsCycle)
{
    const int expected[] = {3, 4, 5, 6, 2, 3};
    for (int next : expected)
    {
        int old = m_pMatch->m_iActiveBall;
        Sphere(old).m_vPos = {70.0f, -5.5f, 0.0f};
        m_pMatch->StepRules();
        EXPECT_EQ(m_pMatch->m_iActiveBall, next);
        EXPECT_EQ(g_iActiveBall, next);
        EXPECT_TRUE(m_pMatch->m_bBallResetEvent);
        const SphereBody& b = Ball();
        EXPECT_EQ(b.m_vPos.y, 40.0f);
        EXPECT_LE(std::fabs(b.m_vPos.x), 40.0f);
        EXPECT_LE(std::fabs(b.m_vPos.z), 40.0f);
        EXPECT_EQ(b.m_bFrozen, 0);
        EXPECT_EQ(b.m_iLastToucher, -1);
        EXPECT_EQ(b.m_iGoalOwner, -1);
        EXPECT_EQ(b.m_pHolder, nullptr);
        EXPECT_EQ(b.m_fKickAge, -10.0f);
        for (const Vec3& point : m_World.m_vTrails[TRAIL_BALL_SLOT])
            EXPECT_EQ(point.x, b.m_vPos.x);
        EXPECT_TRUE(m_pMatch->IsSpotFree(m_pMatch->m_iActiveBall));
        m_pMatch->StepRules();
        EXPECT_FALSE(m_pMatch->m_bBallResetEvent);  // the event lives for one step
    }
    // Between -5 and 0 the old ball only scores; no new one yet.
    Ball().m_vPos.y = -4.0f;
    int active = m_pMatch->m_iActiveBall;
    m_pMatch->StepRules();
    EXPECT_EQ(m_pMatch->m_iActiveBall, active);
}

// The spare balls wait at (0, 40, 0): a new ball keeps 4.5 from them horizontally.
TEST_F(RulesTest, FirstNewBallAvoidsTheWaitingSpares)
{
    for (unsigned int seed = 1; seed <= 300; ++seed)
    {
        StartFootball();
        CrtSrand(seed);
        m_pMatch->DropNewBall();
        const Vec3& p = Ball().m_vPos;
        EXPECT_GE(std::sqrt(p.x * p.x + p.z * p.z), 4.5f) << seed;
    }
}

// The redraw is bounded: with no free spot anywhere the drop still ends.
TEST_F(RulesTest, NewBallInAFullWorldStillDrops)
{
    Sphere(0).m_vPos = {0.0f, 40.0f, 0.0f};
    Sphere(0).m_fRadius = 500.0f;
    m_pMatch->DropNewBall();
    EXPECT_EQ(Ball().m_vPos.y, 40.0f);
    EXPECT_EQ(m_pMatch->m_iActiveBall, 3);
}

TEST_F(RulesTest, BounceEventOncePerNewContact)
{
    const int bounces[] = {1, 1, 2, 0, 1};
    const bool events[] = {true, false, true, false, true};
    for (int k = 0; k < 5; ++k)
    {
        Ball().m_iBounces = bounces[k];
        m_pMatch->StepRules();
        EXPECT_EQ(m_pMatch->m_bBounceEvent, events[k]) << k;
    }
}

TEST_F(RulesTest, FallenPlayerRespawnsAboveThePitch)
{
    Sphere(1).m_vPos = {80.0f, -151.0f, 0.0f};
    m_pMatch->StepRules();
    EXPECT_EQ(Sphere(1).m_vPos.y, 40.0f);
    EXPECT_LE(std::fabs(Sphere(1).m_vPos.x), 20.0f * 1.1f * 1.1f * 1.1f);
    Sphere(0).m_vPos = {80.0f, -149.0f, 0.0f};
    m_pMatch->StepRules();
    EXPECT_EQ(Sphere(0).m_vPos.y, -149.0f);
}

TEST_F(RulesTest, PlayerContactsCountOncePerTouch)
{
    struct Case
    {
        const char* what;
        std::vector<int> contactSteps;
        int expected;
    };
    const Case cases[] = {
        {"pressed together", {10, 11, 12, 13, 14, 15, 16, 17}, 1},
        {"apart for five steps", {10, 16}, 2},
        {"apart for four steps", {10, 15}, 1},
        {"three separate touches", {10, 20, 30}, 3},
    };
    for (const Case& c : cases)
    {
        StartFootball();
        for (int64_t step = 10; step <= 30; ++step)
        {
            bool touch = false;
            for (int s : c.contactSteps)
                touch = touch || s == step;
            m_pMatch->m_llStep = step;
            Sphere(0).m_iLastCollided = touch ? 1 : -1;
            m_pMatch->StepRules();
        }
        EXPECT_EQ(m_pMatch->m_iCollisionCount, c.expected) << c.what;
    }
    char expected[32];
    std::snprintf(expected, sizeof expected, "Collisions %d", m_pMatch->m_iCollisionCount);
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 787), expected);
}

TEST_F(RulesTest, DebugLinesOfTheRulesStep)
{
    m_pMatch->StepRules();
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 588), "P1 Zone 2");
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 787), "Collisions 0");
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 878), "P1 0 0 0 0");
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 880), "P2 0 0 0 0");
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 877), "");
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 882), "");

    // A line that someone else wrote over is written again, though its value is the same.
    g_DebugLines.Write("Dravik", 787, "something else");
    g_DebugLines.Write("Dravik", 877, "not empty");
    m_pMatch->StepRules();
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 787), "Collisions 0");
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 877), "");
    // The zone follows the player.
    Sphere(0).m_vPos = {60.0f, 3.0f, 0.0f};
    m_pMatch->StepRules();
    EXPECT_STREQ(g_DebugLines.GetLine("Dravik", 588), "P1 Zone 9");
}

TEST_F(RulesTest, StatisticsWindowsCompleteOnlyAtTheirPeriod)
{
    StatWindow window;
    window.m_iPeriod = 3;
    const int64_t values[] = {1, 2, 5, 6, 7, 9};
    const bool ready[] = {false, false, true, true, true, true};
    const int deltas[] = {0, 0, 5, 5, 5, 4};
    for (int k = 0; k < 6; ++k)
    {
        window.Feed(values[k]);
        EXPECT_EQ(window.m_bReady, ready[k]) << k;
        EXPECT_EQ(window.m_iDelta, deltas[k]) << k;
    }
}

// The match ends in the step whose rules first see 30001 steps; from then on the
// clock stands, nobody is steered or kicks, nothing scores and no ball drops.
TEST_F(RulesTest, EndOfTheMatchAndAfterwards)
{
    m_pMatch->m_llStep = 29999;
    m_pMatch->Advance(0.01f);
    m_pMatch->Advance(0.01f);
    EXPECT_EQ(m_pMatch->m_llStep, 30001);
    EXPECT_EQ(m_pMatch->m_bOver, 0);
    m_pMatch->Advance(0.01f);
    EXPECT_EQ(m_pMatch->m_bOver, 1);
    EXPECT_EQ(m_pMatch->m_llStep, 30001);

    m_Controllers[0].m_fStickZ = 1.0f;
    m_Controllers[0].m_iKickButton = 255;
    SphereBody& ball = Ball();
    ball.m_vPos = {Sphere(0).m_vPos.x + 5.0f, 2.001f, Sphere(0).m_vPos.z};
    ball.m_pHolder = &Sphere(0);
    float zBefore = Sphere(0).m_vPos.z;
    m_pMatch->Advance(0.05f);
    EXPECT_EQ(m_pMatch->m_llStep, 30001);
    EXPECT_EQ(ball.m_pHolder, &Sphere(0));  // no kick
    EXPECT_NEAR(Sphere(0).m_vPos.z, zBefore, 1e-3f);  // not steered
    EXPECT_EQ(m_World.m_vInputForce[0].z, 0.0f);

    // The bodies still move under physics alone.
    ball.m_pHolder = nullptr;
    ball.m_vPos = {0.0f, 20.0f, 20.0f};
    ball.m_vVel = {0.0f, 0.0f, 0.0f};
    m_pMatch->Advance(0.05f);
    EXPECT_LT(ball.m_vPos.y, 20.0f);
    EXPECT_LT(ball.m_vVel.y, 0.0f);

    int active = m_pMatch->m_iActiveBall;
    BallInGoal(0, 1, -6.0f);
    Sphere(1).m_iOwnGoals = 0;
    m_pMatch->StepRules();
    EXPECT_EQ(Sphere(0).m_iScore, 0);
    EXPECT_EQ(m_pMatch->m_iActiveBall, active);  // no new ball after the end
}

// An own goal after the end counts neither as points nor in the own-goal statistics.
TEST_F(RulesTest, OwnGoalAfterTheEndIsNotCounted)
{
    m_pMatch->EndMatch();
    BallInGoal(1, 1);
    m_pMatch->StepRules();
    EXPECT_EQ(Sphere(1).m_iScore, 0);
    EXPECT_EQ(Sphere(1).m_iOwnGoals, 0);
}

TEST_F(RulesTest, RespawnAfterTheEndIsOutOfPlay)
{
    m_pMatch->EndMatch();
    Sphere(0).m_vPos.y = -200.0f;
    m_pMatch->StepRules();
    EXPECT_EQ(Sphere(0).m_vPos.y, -1000.0f);
}

// Two idle persons: nothing happens, and the match still runs to its end.
TEST_F(RulesTest, TwoIdlePersonsPlayToTheEnd)
{
    int frames = PlayToEnd(*m_pMatch);
    EXPECT_EQ(m_pMatch->m_bOver, 1);
    EXPECT_EQ(m_pMatch->m_llStep, 30001);
    EXPECT_EQ(frames, 30002);
}
