// The memoryless state machine.
#include "agents/FSM2Player.h"

#include "physics/DebugLines.h"

namespace
{
constexpr int DEBUG_LINE = 6;
}

FSM2Player::FSM2Player(int playerIndex, int useNets) : Player(playerIndex, useNets) {}

void FSM2Player::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    int action = Intercept;
    switch (obs->m_cPossession)
    {
    case 1:
        // The tests run in order of priority: a close opponent means keeping the ball even when
        // the shot is open, and Advance is reached only with the networks on.
        if (OpponentIsClose())
            action = KeepBallSafe;
        else if (m_eSituation == SIT_SHOT_OPEN)
            action = Kick;
        else if (m_iUseNets == 1)
            action = Advance;
        else
            action = AimByOpponentZ(obs->m_vOppPos.z, Intercept);
        break;
    case 2:
        // The zone is looked up per observation, not fixed at 0 as in DefendRetreatPlayer.
        action = GetFieldZone(&obs->m_vSelfPos) == OwnGoalZone(obs) ? Defend : Retreat;
        break;
    default:
        action = Intercept;
        break;
    }
    // Written on every call, to the same line number FSM3Player uses.
    if (m_iUseNets == 0)
        g_DebugLines.WriteLine(DEBUG_LINE, "FSM2 Action %s", ActionName(action));
    PerformAction(action, obs, outX, outZ, outKick);
}
