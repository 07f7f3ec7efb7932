// Whole headless matches between state machines: every kind the match creates plays
// to the end of the clock, scores, and never puts a non-finite value into a body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "match/Dravik.h"
#include "match/MatchGlobals.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Random.h"

namespace
{
// Plays complete matches between pairs of state machines without a display and checks the bodies
// and sticks after every step. The fixture supplies what the match reads through globals:
// settings, controllers, agent kinds and a private directory. For each pairing the kinds and the
// seed are set first, then the match is built on the shared PhysicsManager, started and advanced
// until it reports that it is over.
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class AgentMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The match removes its log file by prefix: keep that inside a directory of our own.
        std::string pattern = (std::filesystem::temp_directory_path() / "dravik-agents-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // buffer, and the path is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
        for (int i = 0; i < MAX_SIDES; ++i)
        {
            m_Settings.m_pControllers[i] = &m_Controllers[i];
            g_AgentKind[i] = NO_AI;
            g_PlayerCategory[i] = CATEGORY_GREEN;
        }
        g_pMatchSettings = &m_Settings;
    }

    void TearDown() override
    {
        // The match goes first, while the settings and its directory still exist. The global must
        // then be cleared because it points into this fixture.
        m_pMatch.reset();
        for (int i = 0; i < MAX_SIDES; ++i)
            g_AgentKind[i] = NO_AI;
        g_pMatchSettings = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(m_Dir, ignored);
    }

    PhysicsManager m_World;
    ControllerState m_Controllers[MAX_SIDES];
    MatchSettings m_Settings;
    std::unique_ptr<FootballMatch> m_pMatch;
    std::filesystem::path m_Dir;
};

TEST_F(AgentMatchTest, StateMachinesPlayWholeMatchesWithGoalsAndFiniteBodies)
{
    const struct
    {
        int side1;
        int side2;
        unsigned int seed;
    } pairings[] = {
        {FSM3, FSM3, 1},
        {FSM3n, FSM2n, 20261218},
        {FSM0, FSM2, 7},
        {FSM1, FSM3, 11},
    };
    for (const auto& p : pairings)
    {
        SCOPED_TRACE(testing::Message() << "kinds " << p.side1 << " v " << p.side2 << ", seed " << p.seed);
        g_AgentKind[0] = p.side1;
        g_AgentKind[1] = p.side2;
        CrtSrand(p.seed);
        // Without this the new match would be built on m_World while the old one was still alive,
        // as the assignment destroys the old one only after construction.
        m_pMatch.reset();
        m_pMatch = std::make_unique<FootballMatch>(&m_World, nullptr, (m_Dir / "GUI").string().c_str());
        m_pMatch->Start();
        ASSERT_NE(m_pMatch->m_pAgents[0], nullptr);
        ASSERT_NE(m_pMatch->m_pAgents[1], nullptr);

        int goals = 0;
        int lastScores[2] = {0, 0};
        int frames = 0;
        // The cap of 40000 steps, 400 seconds of play, keeps a match that never ends from hanging
        // the test.
        while (!m_pMatch->m_bOver && frames < 40000)
        {
            m_pMatch->Advance(0.01f);
            ++frames;
            for (int i = 0; i < m_World.m_iSphereCount; ++i)
            {
                const SphereBody& s = m_World.m_pSpheres[i];
                ASSERT_TRUE(IsFinite(s.m_vPos) && IsFinite(s.m_vVel) && IsFinite(s.m_vSpin))
                    << "sphere " << i << " at step " << m_pMatch->m_llStep;
            }
            for (int side = 0; side < 2; ++side)
            {
                // The first two spheres are the players and carry the scores. Any change counts as
                // one goal.
                const int score = m_World.m_pSpheres[side].m_iScore;
                if (score != lastScores[side])
                    ++goals;
                lastScores[side] = score;
                ASSERT_TRUE(std::isfinite(m_Controllers[side].m_fStickX));
                ASSERT_TRUE(std::isfinite(m_Controllers[side].m_fStickZ));
            }
        }
        EXPECT_TRUE(m_pMatch->m_bOver);
        // Five minutes in steps of 0.01 s are 30000 steps, and the clock runs out on the one
        // after.
        EXPECT_EQ(m_pMatch->m_llStep, 30001);
        if (p.side1 == FSM3 && p.side2 == FSM3)
        {
            EXPECT_GT(goals, 0) << "two study opponents score in five minutes";
        }
    }
}
}  // namespace
