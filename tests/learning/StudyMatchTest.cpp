// Whole headless matches of the network-driven learning agent against the hand-written
// state machine, the study's pairing, on either side.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "agents/QPlayer.h"
#include "learning/LearningTestSupport.h"
#include "match/Dravik.h"
#include "match/MatchGlobals.h"
#include "physics/MatchSettings.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Random.h"

using learningtest::ReadWholeFile;

namespace
{
// Plays one whole match per pairing in steps of 0.01 s and checks after each step that seven
// spheres still have finite positions and velocities. The fixture fills the global settings and
// agent kinds before the match is built; the test then chooses the two kinds, seeds the generator
// and runs to the end. After the match is destroyed, its table file is read back and must differ
// from the initial table and survive a read and write unchanged.
bool Finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

struct Pairing
{
    const char* name;
    int kind[2];
    int learner;  // side index of the Qn agent
};

class StudyMatch : public learningtest::TempDirTest, public testing::WithParamInterface<Pairing>
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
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
        // The global points at a member of this fixture, so it is cleared before that member dies.
        g_pMatchSettings = nullptr;
        for (int i = 0; i < MAX_SIDES; ++i)
            g_AgentKind[i] = NO_AI;
        TempDirTest::TearDown();
    }

    PhysicsManager m_World;
    ControllerState m_Controllers[MAX_SIDES] = {};
    MatchSettings m_Settings{};
};

TEST_P(StudyMatch, QnAgainstFsm3PlaysToTheEndWithoutNaNAndLeavesALearntTable)
{
    const Pairing& pairing = GetParam();
    g_AgentKind[0] = pairing.kind[0];
    g_AgentKind[1] = pairing.kind[1];
    CrtSrand(2718);
    const std::string prefix = (m_Dir / "GUI").string();
    {
        // The match lives only in this block, so the table file is read after its destructor has
        // run.
        FootballMatch match(&m_World, nullptr, prefix.c_str());
        match.Start();
        auto* learner = dynamic_cast<QPlayer*>(match.m_pAgents[pairing.learner]);
        ASSERT_NE(learner, nullptr);
        ASSERT_EQ(learner->m_iUseNets, 1);
        int frames = 0;
        // The cap leaves about 10000 frames beyond the expected 30001 steps, so a match that never
        // ends fails the check on m_bOver instead of hanging.
        while (!match.m_bOver && frames < 40000)
        {
            match.Advance(0.01f);
            ++frames;
            for (int i = 0; i < 7; ++i)
            {
                ASSERT_TRUE(Finite(m_World.m_pSpheres[i].m_vPos)) << "sphere " << i << ", frame " << frames;
                ASSERT_TRUE(Finite(m_World.m_pSpheres[i].m_vVel)) << "sphere " << i << ", frame " << frames;
            }
        }
        EXPECT_TRUE(match.m_bOver);
        EXPECT_EQ(match.m_llStep, 30001);
        EXPECT_GT(learner->m_llUpdates, 0);
        for (int j = 0; j < QPlayer::ACTIONS; ++j)
            EXPECT_TRUE(std::isfinite(learner->m_Table.GetValue(learner->m_PrevState, j)));
    }
    const std::string written = ReadWholeFile(m_Dir / "GUIQTable.txt");
    EXPECT_NE(written, g_strInitialQTable);
    QLambdaTable reread(0.05, 0.95, 0.7, 10);
    reread.ReadFromString(written);
    EXPECT_GE(reread.m_iEncountered, 79);
    // Writing the reread table again must give the same text, so nothing is lost in parsing.
    EXPECT_EQ(reread.ToString(), written);
}

INSTANTIATE_TEST_SUITE_P(Sides, StudyMatch,
                         testing::Values(Pairing{"QnAsSide2", {FSM3, Qn}, 1}, Pairing{"QnAsSide1", {Qn, FSM3}, 0}),
                         [](const testing::TestParamInfo<Pairing>& info) { return std::string(info.param.name); });
