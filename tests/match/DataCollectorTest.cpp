// Observations seen from each side, and the training outcome counts.
#include "MatchTestSupport.h"

#include "match/DataCollector.h"
#include "physics/DebugLines.h"

using namespace matchtest;

namespace
{
// Checks how a collector turns the spheres of a small world into an observation for one side, and
// how it counts outcome codes. The fixture builds a pitch with four spheres: two players, the ball
// at index 2 and a third body that belongs to neither side. Each test plants a holder on the ball
// and then calls the collector, which reads the world through its m_pPhysics pointer.
class DataCollectorTest : public MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        m_World.Reset(50.0f, 50.0f);
        m_World.AddPlatform(135.0f, 90.0f, 75.0f);
        for (int i = 0; i < 4; ++i)
        {
            SphereBody* s = m_World.AddSphere();
            // Values grow with the index, so data copied from the wrong sphere shows up: sphere 1
            // is at x 10, the ball at x 20.
            s->m_vPos = {10.0f * i, 3.0f, -2.0f * i};
            s->m_vVel = {1.0f + i, 0.0f, 0.0f};
            s->m_vSpin = {0.0f, 0.5f * i, 0.0f};
        }
        m_Collector.m_pPhysics = &m_World;
        g_DebugLines.Clear();
    }
    DataCollector m_Collector;
    static constexpr int BALL = 2;
    static constexpr int THIRD = 3;
};
} // namespace

TEST_F(DataCollectorTest, PossessionAndGoalSeenFromEachSide)
{
    struct Case
    {
        int holder;  // sphere index, -1 nobody
        int self;
        char expected;
    };
    // A holder that is neither self nor opponent reads as 0, just like a free ball.
    const Case cases[] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 2}, {THIRD, 0, 0},
                          {-1, 1, 0}, {1, 1, 1}, {0, 1, 2}, {THIRD, 1, 0}};
    for (const Case& c : cases)
    {
        Sphere(BALL).m_pHolder = c.holder >= 0 ? &Sphere(c.holder) : nullptr;
        Observation obs;
        m_Collector.BuildObservation(&obs, c.self, 1 - c.self, BALL);
        EXPECT_EQ(obs.m_cPossession, c.expected) << "holder " << c.holder << " self " << c.self;
        // The goal lies half the pitch length of 135 from the centre, with its sign set by the
        // side.
        EXPECT_EQ(obs.m_fGoalX, c.self == 0 ? 67.5f : -67.5f);
        EXPECT_EQ(obs.m_vSelfPos.x, Sphere(c.self).m_vPos.x);
        EXPECT_EQ(obs.m_vOppVel.x, Sphere(1 - c.self).m_vVel.x);
        EXPECT_EQ(obs.m_vBallSpin.y, Sphere(BALL).m_vSpin.y);
        EXPECT_EQ(obs.m_vBallPos.z, Sphere(BALL).m_vPos.z);
    }
}

TEST_F(DataCollectorTest, OutcomesCountIntoTheirSlots)
{
    struct Case
    {
        int code;
        int holder;  // for code -1
        int counts[5];
        const char* line;
    };
    // Run in order: the counts grow.
    const Case cases[] = {
        {-1, 1, {0, 0, 1, 0, 0}, "0 0 1 0 0"},   // player 1 holds: code 2
        {-1, -1, {1, 0, 1, 0, 0}, "1 0 1 0 0"},  // nobody: code 0
        {5, -1, {1, 0, 1, 1, 0}, "1 0 1 1 0"},
        {6, -1, {1, 0, 1, 1, 1}, "1 0 1 1 1"},
        {3, -1, {1, 0, 1, 1, 1}, "1 0 1 1 1"},   // not counted, line still rewritten
        {7, -1, {1, 0, 1, 1, 1}, "1 0 1 1 1"},   // a code past the slots counts nothing
        {1, -1, {1, 1, 1, 1, 1}, "1 1 1 1 1"},
    };
    for (const Case& c : cases)
    {
        Sphere(BALL).m_pHolder = c.holder >= 0 ? &Sphere(c.holder) : nullptr;
        Sphere(0).m_bKicked = 1;
        // Emptied first, because codes 3 and 7 leave the counts unchanged and the old text would
        // pass even if nothing had been written.
        g_DebugLines.GetLine("DataCollector", 96)[0] = '\0';
        m_Collector.RecordOutcome(BALL, c.code);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(m_Collector.m_iOutcomeCount[k], c.counts[k]) << "code " << c.code << " slot " << k;
        EXPECT_STREQ(g_DebugLines.GetLine("DataCollector", 96), c.line);
        EXPECT_EQ(Sphere(0).m_bKicked, 0);
    }
}
