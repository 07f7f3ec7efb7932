// The agent step: reset flags, shaped rewards and their events, the sticks' clamp,
// the airborne reduction and the held kick.
#include "MatchTestSupport.h"

#include <cmath>

using namespace matchtest;

namespace
{
// Drives a football match one step at a time with two scripted agents, whose answers the tests set
// and whose rewards, flags and observations they read back. Step runs a whole 0.01 s step, whereas
// most tests call StepAgents directly, so that the state they plant reaches the agents before
// anything else changes it. Most tests plant a holder, score or answer, step once and then check
// the result; several step again to see that an event is not counted twice.
class AgentStepTest : public MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        StartFootball();
        // Both sides played by scripted agents; the match owns and deletes them.
        for (int i = 0; i < 2; ++i)
        {
            m_pAgent[i] = new ScriptedAgent(i);
            m_pMatch->m_pAgents[i] = m_pAgent[i];
        }
    }
    // Looks up the active index at each call, because the rules can make another sphere the active
    // ball; a reference kept across a step may then name the old one.
    SphereBody& Ball() { return Sphere(m_pMatch->m_iActiveBall); }
    void Step() { m_pMatch->Advance(0.01f); }

    ScriptedAgent* m_pAgent[2] = {};
};
} // namespace

// The flag of a step reports the previous step's rules: 1 a new ball, 2 a bounce.
TEST_F(AgentStepTest, ResetFlagReportsThePreviousRulesStep)
{
    Step();
    EXPECT_EQ(m_pAgent[0]->m_iLastResetFlag, 0);

    Ball().m_vPos = {0.0f, -6.0f, 0.0f};  // below -5: the rules drop the next ball
    Step();
    // Agents run before the rules within a step, so they still get 0 here; the event raised by
    // this step's rules reaches them in the next one.
    EXPECT_EQ(m_pAgent[0]->m_iLastResetFlag, 0);
    EXPECT_TRUE(m_pMatch->m_bBallResetEvent);
    Step();
    EXPECT_EQ(m_pAgent[0]->m_iLastResetFlag, 1);
    EXPECT_EQ(m_pAgent[1]->m_iLastResetFlag, 1);
    Step();
    EXPECT_EQ(m_pAgent[0]->m_iLastResetFlag, 0);

    Ball().m_iBounces = 1;
    Step();
    // The first step lets the rules notice the planted bounce, and this second one hands flag 2 to
    // the agents.
    Step();
    EXPECT_EQ(m_pAgent[1]->m_iLastResetFlag, 2);
    Step();
    EXPECT_EQ(m_pAgent[1]->m_iLastResetFlag, 0);
}

TEST_F(AgentStepTest, GoalsAndOwnGoalsAreRewardedOnce)
{
    struct Case
    {
        int scorer;
        int points;
        int reward[2];
    };
    // A goal pays the scorer 10 and costs the other side 10. An own goal, points -1, costs its
    // scorer 50 and leaves the other side at 0.
    const Case cases[] = {{0, 1, {10, -10}}, {1, 1, {-10, 10}}, {0, -1, {-50, 0}}, {1, -1, {0, -50}}};
    for (const Case& c : cases)
    {
        m_pMatch->StepAgents();  // settle the previous scores
        for (ScriptedAgent* a : m_pAgent)
            a->m_iReward = 0;
        m_pMatch->AddPoints(c.scorer, c.points);
        m_pMatch->StepAgents();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(m_pAgent[i]->m_iReward, c.reward[i]) << c.scorer << " " << c.points << " side " << i;
        m_pMatch->StepAgents();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(m_pAgent[i]->m_iReward, c.reward[i]) << "counted again";
    }
    // m_iReward is zeroed between cases but the total is not, so side 0 ends at 10 - 10 - 50 + 0 =
    // -60.
    EXPECT_EQ(m_pAgent[0]->m_llTotalReward, 10 - 10 - 50);
}

TEST_F(AgentStepTest, GainingTheBallPaysOnce)
{
    Ball().m_pHolder = &Sphere(1);
    m_pMatch->StepAgents();
    EXPECT_EQ(m_pAgent[1]->m_iReward, 1);
    EXPECT_EQ(m_pAgent[0]->m_iReward, 0);
    // The holder is the same as in the step before, so the reward stays at 1: taking the ball
    // pays, keeping it does not.
    m_pMatch->StepAgents();
    EXPECT_EQ(m_pAgent[1]->m_iReward, 1);
    EXPECT_EQ(m_pAgent[1]->m_llTotalReward, 1);
}

TEST_F(AgentStepTest, PossessionEventsCountFirstMatchOnly)
{
    struct Case
    {
        const char* what;
        Situation prev;
        bool bounce;
        int holder;  // -1 nobody
        int64_t bounceLosses, regains, losses;
        int reward;
    };
    // Each row expects at most one counter to move. A regain gives 5 for the event plus 1 for
    // gaining the ball, hence 5 + 1, while a loss costs 5 whether it came from a bounce or from
    // the opponent taking the ball.
    const Case cases[] = {
        {"own ball lost off a bounce", SIT_FREE_AFTER_HAVE_BALL, true, -1, 1, 0, 0, -5},
        {"blocked shot lost off a bounce", SIT_FREE_AFTER_SHOT_BLOCKED, true, -1, 1, 0, 0, -5},
        {"open shot is no loss", SIT_FREE_AFTER_SHOT_OPEN, true, -1, 0, 0, 0, 0},
        {"regained the opponent's loose ball", SIT_FREE_AFTER_OPPONENT_BALL, false, 0, 0, 1, 0, 5 + 1},
        {"opponent took the loose ball", SIT_FREE_AFTER_HAVE_BALL, false, 1, 0, 0, 1, -5},
        {"loose ball without a bounce", SIT_FREE_AFTER_HAVE_BALL, false, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SetUp();  // a fresh match for each case
        ScriptedAgent* a = m_pAgent[0];
        // Stands for the situation left by the previous step; the step below compares it with the
        // planted bounce and holder.
        a->m_eSituation = c.prev;
        m_pMatch->m_bBounceEvent = c.bounce;
        Ball().m_pHolder = c.holder >= 0 ? &Sphere(c.holder) : nullptr;
        m_pMatch->StepAgents();
        EXPECT_EQ(m_pMatch->m_llBounceLosses[0], c.bounceLosses) << c.what;
        EXPECT_EQ(m_pMatch->m_llRegains[0], c.regains) << c.what;
        EXPECT_EQ(m_pMatch->m_llLosses[0], c.losses) << c.what;
        EXPECT_EQ(a->m_iReward, c.reward) << c.what;
        // The counters' snapshots follow, so the next step pays nothing more.
        a->m_iReward = 0;
        m_pMatch->m_bBounceEvent = false;
        m_pMatch->StepAgents();
        EXPECT_EQ(a->m_iReward, 0) << c.what;
        // Destroys the match together with the agents it owns, so the pointers in m_pAgent are
        // stale until the next SetUp replaces them.
        m_pMatch.reset();
    }
}

TEST_F(AgentStepTest, AgentAnswerIsClampedAndHasNoDeadZone)
{
    m_pAgent[0]->m_fAnswerX = 3.2f;
    m_pAgent[0]->m_fAnswerZ = -0.5f;
    m_pAgent[1]->m_fAnswerX = 0.2f;
    // Starts non-zero so that the 0 expected below shows the step cleared it.
    m_Controllers[1].m_wDirections = 0x18;
    m_pMatch->StepAgents();
    EXPECT_EQ(m_Controllers[0].m_fStickX, 1.0f);
    EXPECT_EQ(m_Controllers[0].m_fStickZ, -0.5f);
    EXPECT_FALSE(m_Controllers[1].m_bDeadZone);
    EXPECT_EQ(m_Controllers[1].m_wDirections, 0);
    // 0.2 sideways still moves side 2 (at rest: 250 per unit).
    EXPECT_NEAR(m_World.m_vInputForce[1].x, 50.0f, 1e-3f);
}

// People's sticks are clamped as well, and without agents everything else still runs.
TEST_F(AgentStepTest, PracticeModeClampsAndMovesThePeople)
{
    g_AgentKind[1] = NO_AI;
    // The new match does not get the scripted agents, so the stick values set below are the ones
    // StepAgents clamps: 7 becomes 1 and gives a force of 250, -2 becomes -1 and gives -250.
    StartFootball();
    m_Controllers[0].m_fStickZ = 7.0f;
    m_Controllers[1].m_fStickX = -2.0f;
    m_pMatch->StepAgents();
    EXPECT_EQ(m_Controllers[0].m_fStickZ, 1.0f);
    EXPECT_EQ(m_Controllers[1].m_fStickX, -1.0f);
    EXPECT_NEAR(m_World.m_vInputForce[0].z, 250.0f, 1e-3f);
    EXPECT_NEAR(m_World.m_vInputForce[1].x, -250.0f, 1e-3f);
}

TEST_F(AgentStepTest, AirborneControlIsReduced)
{
    struct Case
    {
        float y;
        float expected;
    };
    // Full control still holds at 3.75, while at 4.0 the force drops to 250 * 0.15 = 37.5.
    const Case cases[] = {{4.0f, 250.0f * 0.15f}, {3.75f, 250.0f}, {3.001f, 250.0f}};
    for (const Case& c : cases)
    {
        m_pAgent[0]->m_fAnswerZ = 1.0f;
        Sphere(0).m_vPos.y = c.y;
        // The 250 per unit holds at rest, so speed left from an earlier case could change the
        // expected force.
        Sphere(0).m_vVel = {0.0f, 0.0f, 0.0f};
        m_pMatch->StepAgents();
        EXPECT_NEAR(m_World.m_vInputForce[0].z, c.expected, 1e-3f) << c.y;
    }
}

// A held kick button kicks in the first step of every possession, at the holder's
// speed plus 100, horizontally away from the holder.
TEST_F(AgentStepTest, HeldKickButtonKicksEachNewPossession)
{
    g_AgentKind[1] = NO_AI;
    StartFootball();
    m_Controllers[0].m_iKickButton = 255;
    SphereBody& h = Sphere(0);
    for (int possession = 0; possession < 2; ++possession)
    {
        SphereBody& b = Ball();
        h.m_vPos = {0.0f, 3.001f, 0.0f};
        h.m_vVel = {30.0f, 0.0f, 0.0f};
        // The ball lies 3 along x and 4 along z from the holder, a horizontal distance of 5, so
        // the direction is (0.6, 0.8). At 30 + 100 = 130 this gives 78 and 104; the height
        // difference must not add any vertical speed.
        b.m_vPos = {3.0f, 2.001f, 4.0f};
        b.m_pHolder = &h;
        b.m_iBounces = 3;
        // The first pass leaves this at 1, so it is cleared for the check below to see the second
        // kick set it again.
        h.m_bKicked = 0;
        m_pMatch->StepAgents();
        EXPECT_EQ(b.m_pHolder, nullptr) << possession;
        EXPECT_NEAR(b.m_vVel.x, 130.0f * 0.6f, 1e-3f);
        EXPECT_NEAR(b.m_vVel.z, 130.0f * 0.8f, 1e-3f);
        EXPECT_EQ(b.m_vVel.y, 0.0f);
        EXPECT_EQ(b.m_iLastToucher, 0);
        EXPECT_EQ(b.m_iBounces, 0);
        EXPECT_EQ(b.m_fKickAge, 0.0f);
        EXPECT_EQ(h.m_bKicked, 1);
    }
}

TEST_F(AgentStepTest, AgentKickBecomesTheButton)
{
    m_pAgent[1]->m_cAnswerKick = 1;
    Ball().m_pHolder = &Sphere(1);
    Ball().m_vPos = {45.0f, 2.001f, -1.0f};
    m_pMatch->StepAgents();
    EXPECT_EQ(m_Controllers[1].m_iKickButton, 255);
    EXPECT_EQ(Ball().m_pHolder, nullptr);
    // The kick goes towards -x, the direction of side 2's goal at -67.5.
    EXPECT_LT(Ball().m_vVel.x, -99.0f);

    // The button follows the answer at every step, so withdrawing the kick must bring 255 back to
    // 0.
    m_pAgent[1]->m_cAnswerKick = 0;
    m_pMatch->StepAgents();
    EXPECT_EQ(m_Controllers[1].m_iKickButton, 0);
}

// The agent sees its own side: possession 1 and the goal at -67.5 for side 2.
TEST_F(AgentStepTest, EachAgentSeesItsOwnSide)
{
    Ball().m_pHolder = &Sphere(1);
    m_pMatch->StepAgents();
    EXPECT_EQ(m_pAgent[1]->m_LastObs.m_cPossession, 1);
    EXPECT_EQ(m_pAgent[1]->m_LastObs.m_fGoalX, -67.5f);
    // One holder is reported as 1 to its own side and as 2 to the other.
    EXPECT_EQ(m_pAgent[0]->m_LastObs.m_cPossession, 2);
    EXPECT_EQ(m_pAgent[0]->m_LastObs.m_fGoalX, 67.5f);
    EXPECT_EQ(m_pAgent[0]->m_eSituation, SIT_OPPONENT_BALL);
}
