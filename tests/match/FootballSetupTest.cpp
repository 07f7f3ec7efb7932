// The scene a football match starts with, its colours, agents and field constants.
#include "MatchTestSupport.h"

#include <cstdio>
#include <fstream>

#include "agents/FSM3Player.h"
#include "agents/QPlayer.h"
#include "physics/DebugLines.h"

using namespace matchtest;

namespace
{
// Checks the state a football match has right after it starts, before any step is run. A test sets
// the globals, settings or files it cares about, calls StartFootball, then reads the match, the
// shared world and the globals; that order matters because the start reads those inputs.
// StartFootball destroys the previous match before building the next on the same world, so a
// reference from an earlier call is dead after a later one.
class FootballSetupTest : public MatchFixture
{
};

// Opening for reading is the whole test, so an empty file counts as present and a missing one is
// not created.
bool FileExists(const char* name)
{
    std::ifstream f(name);
    return f.good();
}
} // namespace

TEST_F(FootballSetupTest, SceneFitsTheWorld)
{
    FootballMatch& match = StartFootball();
    // Seven spheres are two players at 0 and 1 and five balls at 2 to 6. Fourteen boxes are two
    // goal frames of three plus two sets of four zone markings.
    EXPECT_EQ(m_World.m_iSphereCount, 7);
    EXPECT_EQ(m_World.m_iBoxCount, 14);
    EXPECT_EQ(m_World.m_iCylinderCount, 4);
    EXPECT_EQ(m_World.m_iPlatformCount, 1);
    EXPECT_EQ(m_World.m_iArcWallCount, 0);
    EXPECT_EQ(m_World.m_iMovingCount, 8);
    EXPECT_EQ(match.m_iFirstBall, 2);
    EXPECT_EQ(match.m_iLastBall, 6);
    EXPECT_EQ(match.m_iActiveBall, 2);
    EXPECT_EQ(g_iActiveBall, 2);
    EXPECT_EQ(match.m_llStepLimit, 30000);
    EXPECT_EQ(match.m_llStep, 0);
    EXPECT_EQ(match.m_bOver, 0);
    EXPECT_EQ(match.m_vLightPos.y, 75.0f);
    EXPECT_EQ(match.m_Camera.m_vOffset.z, -128.678009f);
    EXPECT_EQ(match.m_Camera.m_vTarget.z, 5.0f);
}

TEST_F(FootballSetupTest, PlayersAtKickOffAndOnlyTheFirstBallFree)
{
    StartFootball();
    // The height is the radius 3 plus a gap of 0.001, so the players start just clear of the
    // floor.
    const Vec3 players[2] = {{-50.0f, 3.001f, 1.0f}, {50.0f, 3.001f, -1.0f}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Sphere(i).m_vPos.x, players[i].x);
        EXPECT_EQ(Sphere(i).m_vPos.y, players[i].y);
        EXPECT_EQ(Sphere(i).m_vPos.z, players[i].z);
        EXPECT_EQ(Sphere(i).m_iKind, BODY_PLAYER);
        EXPECT_EQ(Sphere(i).m_fRadius, 3.0f);
        EXPECT_EQ(Sphere(i).m_fInvMass, 0.2f);
        EXPECT_TRUE(m_Controllers[i].m_bDeadZone);
    }
    for (int b = 2; b <= 6; ++b)
    {
        EXPECT_EQ(Sphere(b).m_vPos.y, 40.0f);
        EXPECT_EQ(Sphere(b).m_vPos.x, 0.0f);
        EXPECT_EQ(Sphere(b).m_iKind, BODY_BALL);
        EXPECT_EQ(Sphere(b).m_fRadius, 2.0f);
        EXPECT_EQ(Sphere(b).m_fInvMass, 2.0f);
        // All five balls share one spot, so the four spares are held frozen and ball 2 alone can
        // move.
        EXPECT_EQ(Sphere(b).m_bFrozen, b == 2 ? 0 : 1) << b;
    }
    for (const Vec3& point : m_World.m_vTrails[TRAIL_BALL_SLOT])
        EXPECT_EQ(point.y, 40.0f);
}

TEST_F(FootballSetupTest, PitchPostsAndGoalFrames)
{
    FootballMatch& match = StartFootball();
    const Platform& pitch = m_World.m_Platforms[0];
    EXPECT_EQ(pitch.m_vSize.x, 135.0f);
    EXPECT_EQ(pitch.m_vSize.z, 90.0f);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(pitch.m_bFaceEnabled[k], k == FACE_CEILING ? 0 : 1) << k;
    // Each x end belongs to the side that concedes there; -1 marks the z faces as nobody's goal.
    EXPECT_EQ(pitch.m_iFaceOwner[FACE_X_MIN], 0);
    EXPECT_EQ(pitch.m_iFaceOwner[FACE_X_MAX], 1);
    EXPECT_EQ(pitch.m_iFaceOwner[FACE_Z_MIN], -1);
    EXPECT_EQ(pitch.m_iFaceOwner[FACE_Z_MAX], -1);
    EXPECT_EQ(match.m_iGoalSide[0], 0);
    EXPECT_EQ(match.m_iGoalSide[1], 1);

    // Each post touches both pitch edges from inside: 135 / 2 - 2 = 65.5 and 90 / 2 - 2 = 43,
    // where 2 is the outer radius.
    const float postX[4] = {65.5f, -65.5f, -65.5f, 65.5f};
    const float postZ[4] = {43.0f, 43.0f, -43.0f, -43.0f};
    for (int c = 0; c < 4; ++c)
    {
        const Cylinder& post = m_World.m_Cylinders[c];
        EXPECT_EQ(post.m_vPos.x, postX[c]);
        EXPECT_EQ(post.m_vPos.z, postZ[c]);
        EXPECT_EQ(post.m_fOuterRadius, 2.0f);
        EXPECT_EQ(post.m_fHeight, 70.0f);
        EXPECT_EQ(post.m_fInnerRadius, 0.0f);
        EXPECT_EQ(post.m_fInnerRadiusSq, 0.0f);
    }

    for (int end = 0; end < 2; ++end)
    {
        float x = end == 0 ? -66.25f : 66.25f;
        for (int k = 0; k < 3; ++k)
        {
            const Box& box = m_World.m_Boxes[end * 3 + k];
            EXPECT_EQ(box.m_vPos.x, x);
            EXPECT_EQ(box.m_iIndex, end);
            bool bar = k == 2;
            EXPECT_EQ(box.m_vPos.y, bar ? 11.0f : 0.0f);
            // An upright 2.5 wide at 13.75 reaches out to 15, half the bar's length of 30, so the
            // outer edges line up.
            EXPECT_EQ(box.m_vPos.z, bar ? 0.0f : (k == 0 ? -13.75f : 13.75f));
            EXPECT_EQ(box.m_vSize.y, bar ? 2.5f : 11.0f);
            EXPECT_EQ(box.m_vSize.z, bar ? 30.0f : 2.5f);
            EXPECT_EQ(box.m_bSolidTop, bar ? 1 : 0);
            EXPECT_EQ(box.m_bSolidBottom, bar ? 1 : 0);
        }
    }
}

TEST_F(FootballSetupTest, ZoneBoundsAndMarkings)
{
    StartFootball();
    const float bounds[4][2] = {{11.25f, 19.148937f}, {16.875f, 30.0f}, {30.9375f, 60.0f}, {45.0f, 72.0f}};
    // Each marking runs inwards from the goal line, so its centre is 67.5 less half its length:
    // for the first, 67.5 - 11.25 / 2 = 61.875.
    const float centres[4] = {61.875f, 59.0625f, 52.03125f, 45.0f};
    EXPECT_EQ(g_fPlayerRadius, 3.0f);
    EXPECT_EQ(g_fPitchLength, 135.0f);
    EXPECT_EQ(g_fPitchWidth, 90.0f);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(g_ZoneBounds[k][0], bounds[k][0]) << k;
        EXPECT_EQ(g_ZoneBounds[k][1], bounds[k][1]) << k;
        for (int end = 0; end < 2; ++end)
        {
            // Markings follow the six frame boxes, at 6 to 13. End 0 is at positive x here, the
            // reverse of the order used for the frames.
            const Box& marking = m_World.m_Boxes[6 + end * 4 + k];
            EXPECT_EQ(marking.m_vPos.x, end == 0 ? centres[k] : -centres[k]) << k;
            EXPECT_EQ(marking.m_vPos.y, 0.0f);
            EXPECT_EQ(marking.m_vSize.x, bounds[k][0]);
            EXPECT_EQ(marking.m_vSize.y, 1.0f);
            EXPECT_EQ(marking.m_vSize.z, bounds[k][1]);
            EXPECT_EQ(marking.m_bRemoved, 1);
            EXPECT_EQ(marking.m_bDrawTop, 0);
            EXPECT_EQ(marking.m_iIndex, 2);
        }
    }
}

TEST_F(FootballSetupTest, ColoursByCategory)
{
    struct Case
    {
        int category2;
        float side1[4];
        float side2[4];
    };
    const Case cases[] = {
        {CATEGORY_GREEN, {0.3f, 1.0f, 0.3f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},  // practice: white
        {CATEGORY_YELLOW, {0.3f, 1.0f, 0.3f, 1.0f}, {1.0f, 1.0f, 0.3f, 1.0f}},
        {CATEGORY_LIGHT_BLUE, {0.3f, 1.0f, 0.3f, 1.0f}, {0.15f, 0.8f, 1.0f, 1.0f}},
        {CATEGORY_ORANGE, {0.3f, 1.0f, 0.3f, 1.0f}, {1.0f, 0.5f, 0.3f, 1.0f}},
        {CATEGORY_BLUE, {0.3f, 1.0f, 0.3f, 1.0f}, {0.3f, 0.3f, 1.0f, 1.0f}},
        {17, {0.3f, 1.0f, 0.3f, 1.0f}, {0.3f, 1.0f, 0.3f, 1.0f}},  // unknown: green
    };
    for (const Case& c : cases)
    {
        // Set before the start, which picks the colours. Side 0 keeps the fixture's green, so a
        // green opponent turns white to be told apart.
        g_PlayerCategory[1] = c.category2;
        StartFootball();
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(Sphere(0).m_Colour.m_fColour[k], c.side1[k]) << c.category2;
            EXPECT_FLOAT_EQ(Sphere(1).m_Colour.m_fColour[k], c.side2[k]) << c.category2;
        }
    }
}

// The set-up's random draws are the seven sphere creations and nothing else.
TEST_F(FootballSetupTest, SetUpDrawsSevenNumbersWithoutAgents)
{
    const unsigned int state = 777;
    CrtSetRandState(state);
    StartFootball();
    // Comparing states counts the draws: the generator does not return to a state within 2^32
    // steps, so one draw more or fewer would show.
    EXPECT_EQ(CrtGetRandState(), StateAfterDraws(state, 7));
}

TEST_F(FootballSetupTest, AgentsByKind)
{
    struct Case
    {
        int kind;
        bool agent;
        int useNets;
    };
    const Case cases[] = {{NO_AI, false, 0}, {FSM0, true, 0}, {FSM1, true, 0}, {FSM2, true, 0},
                          {FSM2n, true, 1},  {FSM3, true, 0}, {FSM3n, true, 1}, {Q, true, 0},
                          {Qn, true, 1},     {42, false, 0}};
    for (const Case& c : cases)
    {
        g_AgentKind[1] = c.kind;
        FootballMatch& match = StartFootball();
        EXPECT_EQ(match.m_pAgents[0], nullptr);
        // ASSERT stops the test here because the checks below dereference the pointer. The unknown
        // kind 42 must give no agent, as NO_AI does.
        ASSERT_EQ(match.m_pAgents[1] != nullptr, c.agent) << c.kind;
        if (c.agent)
        {
            EXPECT_EQ(match.m_pAgents[1]->m_iPlayerIndex, 1);
            EXPECT_EQ(match.m_pAgents[1]->m_iUseNets, c.useNets);
            EXPECT_EQ(match.m_pAgents[1]->m_iReward, 0);
        }
    }
    g_AgentKind[1] = FSM3;
    FootballMatch& match = StartFootball();
    EXPECT_NE(dynamic_cast<FSM3Player*>(match.m_pAgents[1]), nullptr);
    g_AgentKind[1] = Qn;
    FootballMatch& learning = StartFootball();
    EXPECT_NE(dynamic_cast<QPlayer*>(learning.m_pAgents[1]), nullptr);
}

// The learning agent leaves its table under the match's prefix when the match goes.
TEST_F(FootballSetupTest, LearningAgentWritesItsTableWhenTheMatchIsDestroyed)
{
    // AgentsByKind also runs a Qn agent under this prefix and can leave the same file, which would
    // let this test pass without a write.
    std::remove("GUIQTable.txt");
    g_AgentKind[1] = Qn;
    StartFootball();
    // Destroying the match also ends its agent, which is when the table is written.
    m_pMatch.reset();
    EXPECT_TRUE(FileExists("GUIQTable.txt"));
}

TEST_F(FootballSetupTest, MatchStartRemovesTheLearningLog)
{
    {
        // The inner scope closes the stream, so the text is written out and the file is not held
        // open when the match removes it.
        std::ofstream old("GUIQLearningLog.txt");
        old << "old\n";
    }
    // Without this check, a file that was never created would look like a successful removal.
    ASSERT_TRUE(FileExists("GUIQLearningLog.txt"));
    FootballMatch& match = StartFootball();
    EXPECT_FALSE(FileExists("GUIQLearningLog.txt"));
    EXPECT_EQ(match.m_Log.m_szFileName, "GUIQLearningLog.txt");
    EXPECT_EQ(match.m_szFilePrefix, "GUI");

    // A prefix of any length is kept whole.
    std::string longPrefix(150, 'p');
    FootballMatch& other = StartFootball(longPrefix.c_str());
    EXPECT_EQ(other.m_Log.m_szFileName, longPrefix + "QLearningLog.txt");
}

TEST_F(FootballSetupTest, StartClearsTheDebugBoardAndRewardBookkeeping)
{
    g_DebugLines.Write("Somewhere", 1, "old text");
    FootballMatch& match = StartFootball();
    EXPECT_STREQ(g_DebugLines.Text(0), "");
    EXPECT_EQ(match.m_iPrevScore[0], 0);
    EXPECT_EQ(match.m_llBounceLosses[1], 0);
    EXPECT_FALSE(match.m_bBallResetEvent);
    EXPECT_EQ(match.m_llNextPredictStep, 500);
    EXPECT_EQ(match.m_StatWindows[4].m_iPeriod, 60000);
    EXPECT_EQ(match.m_RetreatTimer.m_llDuration, 100);
    EXPECT_EQ(match.m_LineUpTimer.m_llDuration, 20);
}

// The sphere array holds ten: more players than five would not fit beside five balls,
// and the per-side arrays hold four.
TEST_F(FootballSetupTest, PlayerCountIsBoundedByTheSides)
{
    // Five players and five balls would just fill the ten spheres, so it is the four-entry side
    // arrays that rule this count out.
    m_Settings.m_iPlayerCount = 5;
    EXPECT_THROW(StartFootball(), AssertionError);
}
