// The simpler state machines and the defending training partner: which action each
// picks, observed through the stick values it answers with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "agents/DefendRetreatPlayer.h"
#include "agents/FSM0Player.h"
#include "agents/FSM1Player.h"
#include "agents/FSM2Player.h"
#include "physics/DebugLines.h"
#include "tests/agents/AgentTestSupport.h"

using agenttest::MakeObservation;

namespace
{
// Supplies the expected answers: a fresh ProbePlayer carries out a named action through
// PerformAction, and the resulting stick values and kick are compared with those of the agent
// under test. The agent itself goes through ClassifySituation and then Act on its own copy of the
// same observation. Comparing answers this way keeps the tables in terms of actions, so they need
// no stick numbers. FSM2 also writes its choice to the shared debug lines, which gives a second
// check.
class ProbePlayer : public Player
{
public:
    using Player::Player;
    void Act(Observation*, int, float*, float*, unsigned char*) override {}
};

// The start values stand for outputs that were not written. Equality is exact, which works because
// both sides get their floats from the same action code.
struct Answer
{
    float x = 99.0f;
    float z = 99.0f;
    unsigned char kick = 7;
    bool operator==(const Answer& o) const { return x == o.x && z == o.z && kick == o.kick; }
};

std::ostream& operator<<(std::ostream& os, const Answer& a)
{
    // The cast prints the kick as a number; an unsigned char would be streamed as a character.
    return os << "(" << a.x << ", " << a.z << ", kick " << int(a.kick) << ")";
}

struct Case
{
    const char* name;
    Observation obs;
    int action;
};

class StateMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFieldConstants(3.0f, 135.0f, 90.0f);
        g_DebugLines.Clear();
    }

    // Takes the observation by value, since the agent gets a pointer and may write into it, while
    // the caller still needs the original for Expected. Classification comes first so that Act
    // finds the situation of this observation.
    static Answer Step(Player& player, Observation obs)
    {
        Answer a;
        player.ClassifySituation(&obs, 0);
        player.Act(&obs, 0, &a.x, &a.z, &a.kick);
        return a;
    }

    // What a fresh agent answers when it carries out the action.
    static Answer Expected(int action, Observation obs)
    {
        // A new probe has no back-off under way, so the answer depends on the action and the
        // observation alone.
        ProbePlayer probe(0, 0);
        Answer a;
        probe.PerformAction(action, &obs, &a.x, &a.z, &a.kick);
        return a;
    }

    // N is deduced from the array, so a table can grow without a separate count.
    template <typename Agent, size_t N>
    static void CheckAll(const Case (&cases)[N])
    {
        for (const Case& c : cases)
        {
            // A new agent for each case keeps history out of the result. A negative goal x selects
            // side index 1.
            Agent agent(c.obs.m_fGoalX < 0.0f ? 1 : 0, 0);
            EXPECT_EQ(Step(agent, c.obs), Expected(c.action, c.obs)) << c.name;
        }
    }
};

TEST_F(StateMachineTest, FSM0InterceptsRetreatsAdvancesAndShootsWithinTen)
{
    // From x = 20 the goal line is 47.5 away, inside 54, so these cases get past Advance. A ball
    // at (2, 0.4) from the player gives 0.4 / 2 * 47.5 = 9.5 and a kick, while 0.45 gives about
    // 10.7 and an aim.
    const Case cases[] = {
        {"FreeBallIntercepts", MakeObservation(0, {0, 3, 0}, {5, 3, 3}, {-20, 3, 0}), Intercept},
        {"OpponentBallRetreats", MakeObservation(2, {0, 3, 5}, {5, 3, 3}, {6, 3, 3}), Retreat},
        // 67.5 from the attacked line is beyond 0.8 * 67.5 = 54.
        {"FarFromGoalAdvances", MakeObservation(1, {0, 3, 5}, {2, 3, 5}, {-20, 3, 0}), Advance},
        // Shot line at z = 9.5: no shot for the classification, but inside FSM0's 10.
        {"ShotLineInsideTenKicks", MakeObservation(1, {20, 3, 0}, {22, 3, 0.4f}, {-20, 3, 0}), Kick},
        {"ShotLineBeyondTenAims", MakeObservation(1, {20, 3, 0}, {22, 3, 0.45f}, {-20, 3, 0}), AimCenter},
        {"BlockedShotAims", MakeObservation(1, {20, 3, 0}, {22, 3, 0}, {30, 3, 1}), AimCenter},
        {"SideTwoAdvancesTowardsMinusX", MakeObservation(1, {0, 3, 5}, {-2, 3, 5}, {20, 3, 0}, -67.5f), Advance},
    };
    CheckAll<FSM0Player>(cases);

    // The aim goes through the back-off of the aim actions.
    FSM0Player agent(0, 0);
    // The shot line meets the goal line at z = 3 / 2 * 7.5 = 11.25, beyond 10, so the agent aims.
    // At 7.5 from the goal line that turns into a step straight back.
    Answer a = Step(agent, MakeObservation(1, {60, 3, 0}, {62, 3, 3}, {64, 3, 3}));
    EXPECT_EQ(a, (Answer{-1.0f, 0.0f, 0}));
    EXPECT_TRUE(agent.m_bBackingOff);
    EXPECT_FLOAT_EQ(agent.m_fAdvanceDist, 54.0f);
}

TEST_F(StateMachineTest, FSM1DecidesByGridCells)
{
    // Cells count from the corner at (-67.5, -45). x = 30 is 97.5 along and falls in cell 5, and z
    // = 10 is 55 along and falls in cell 3. The close-opponent case has the same player and ball
    // as the aligned kick after it, so possession under pressure is decided before the kick.
    const Case cases[] = {
        {"FreeBallIntercepts", MakeObservation(0, {0, 3, 0}, {5, 3, 3}, {-20, 3, 0}), Intercept},
        // x cell 6 (127.5 f truncated) and z cell 2 (45 h truncated).
        {"CellSixTwoDefends", MakeObservation(2, {60, 3, 0}, {50, 3, 5}, {40, 3, 0}), Defend},
        {"CellSixThreeRetreats", MakeObservation(2, {60, 3, 10}, {50, 3, 5}, {40, 3, 0}), Retreat},
        {"CellFiveTwoRetreats", MakeObservation(2, {30, 3, 0}, {50, 3, 5}, {40, 3, 0}), Retreat},
        {"CloseOpponentKeepsBallSafe", MakeObservation(1, {20, 3, 0}, {22, 3, 0}, {25, 3, 5}), KeepBallSafe},
        // Lined up with the goal two cells from it (x cell 4, goal cell 6).
        {"AlignedTwoCellsOutKicks", MakeObservation(1, {20, 3, 0}, {22, 3, 0}, {-30, 3, 0}), Kick},
        {"AlignedThreeCellsOutAdvances", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-30, 3, 0}), Advance},
        {"NotAlignedAdvances", MakeObservation(1, {20, 3, 0}, {20.5f, 3, 2}, {-30, 3, 0}), Advance},
        // Side 2's goal cell is 0; x cells still count from -x.
        {"SideTwoAlignedNearItsGoalKicks", MakeObservation(1, {-60, 3, 0}, {-62, 3, 0}, {30, 3, 0}, -67.5f), Kick},
        {"SideTwoFarAdvances", MakeObservation(1, {0, 3, 0}, {-2, 3, 0}, {30, 3, 0}, -67.5f), Advance},
    };
    CheckAll<FSM1Player>(cases);
}

TEST_F(StateMachineTest, FSM2AimsAwayFromTheOpponentAndWritesItsChoice)
{
    // An opponent at z = -7 still blocks, being within 7.5 of the line, but is far enough out for
    // the centre aim. Those at 3 and -3 send the aim to the other side.
    const struct
    {
        const char* name;
        Observation obs;
        int action;
        const char* line;
    } cases[] = {
        {"FreeBallIntercepts", MakeObservation(0, {0, 3, 0}, {5, 3, 3}, {-20, 3, 0}), Intercept,
         "FSM2 Action 0 - Intercept"},
        {"CloseOpponentKeepsBallSafe", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {10, 3, 5}), KeepBallSafe,
         "FSM2 Action 4 - KeepBallSafe"},
        {"OpenShotKicks", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {-30, 3, 0}), Kick, "FSM2 Action 6 - Kick"},
        {"OpponentAtPlusThreeAimsMinus", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {30, 3, 3}), AimZNeg,
         "FSM2 Action 9 - AimZNeg"},
        {"OpponentAtMinusThreeAimsPlus", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {30, 3, -3}), AimZPos,
         "FSM2 Action 8 - AimZPos"},
        {"OpponentWideAimsCentre", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {30, 3, -7}), AimCenter,
         "FSM2 Action 7 - AimCenter"},
        {"OpponentOnTheCentreLineIntercepts", MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {30, 3, 0}), Intercept,
         "FSM2 Action 0 - Intercept"},
        {"OpponentBallInOwnZoneDefends", MakeObservation(2, {-60, 3, 2}, {-40, 3, 5}, {-38, 3, 0}), Defend,
         "FSM2 Action 2 - Defend"},
        {"OpponentBallElsewhereRetreats", MakeObservation(2, {-40, 3, 2}, {-30, 3, 5}, {-28, 3, 0}), Retreat,
         "FSM2 Action 1 - Retreat"},
        {"SideTwoDefendsInZoneNine", MakeObservation(2, {60, 3, 2}, {40, 3, 5}, {38, 3, 0}, -67.5f), Defend,
         "FSM2 Action 2 - Defend"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FSM2Player agent(c.obs.m_fGoalX < 0.0f ? 1 : 0, 0);
        EXPECT_EQ(Step(agent, c.obs), Expected(c.action, c.obs));
        // The lines are cleared once per test, not per case. No two neighbouring cases expect the
        // same text, so a line left over from the case before would fail here.
        EXPECT_EQ(std::string(g_DebugLines.Text(6)), c.line);
    }
}

TEST_F(StateMachineTest, FSM2WithNetworksAdvancesInsteadOfAimingAndWritesNothing)
{
    // Checks that fail along the network path are recorded and not thrown while this lives, so the
    // two answers can be compared.
    agenttest::IgnoringAsserts ignore;
    FSM2Player agent(0, 1);
    const Observation obs = MakeObservation(1, {0, 3, 0}, {2, 3, 0}, {30, 3, 3});
    Answer a = Step(agent, obs);
    Observation copy = obs;
    Answer expected;
    Player::PerformActionByNet(Advance, 0, &copy, &expected.x, &expected.z, &expected.kick);
    EXPECT_EQ(a, expected);
    EXPECT_EQ(std::string(g_DebugLines.Text(6)), "");
}

TEST_F(StateMachineTest, DefendRetreatDefendsOnlyInZoneZero)
{
    // The free-ball case still defends, where the state machines above intercept. Side two at x =
    // 60 retreats, although FSM2 defends there, because the zone is not mirrored.
    const Case cases[] = {
        {"ZoneZeroDefends", MakeObservation(2, {-60, 3, 2}, {-40, 3, 5}, {-38, 3, 0}), Defend},
        {"ElsewhereRetreats", MakeObservation(2, {-40, 3, 2}, {-30, 3, 5}, {-28, 3, 0}), Retreat},
        // Zone 0 whichever side it plays.
        {"SideTwoInZoneNineRetreats", MakeObservation(2, {60, 3, 2}, {40, 3, 5}, {38, 3, 0}, -67.5f), Retreat},
        {"SideTwoInZoneZeroDefends", MakeObservation(0, {-60, 3, 2}, {40, 3, 5}, {38, 3, 0}, -67.5f), Defend},
    };
    CheckAll<DefendRetreatPlayer>(cases);
}
}  // namespace
