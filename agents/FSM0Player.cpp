// Intercept, retreat, advance and shoot, decided afresh on every call.
#include "agents/FSM0Player.h"

#include <cmath>

namespace
{
// Shoots only within this fraction of the goal x from the attacked goal line.
constexpr float ADVANCE_FRACTION = 0.8f;
// A little wider than the classification's shot window.
constexpr float SHOT_HALF_WIDTH = 10.0f;
}  // namespace

FSM0Player::FSM0Player(int playerIndex, int useNets) : Player(playerIndex, useNets), m_fAdvanceDist(0.0f) {}

void FSM0Player::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    const float g = obs->m_fGoalX;
    m_fAdvanceDist = std::fabs(ADVANCE_FRACTION * g);

    switch (obs->m_cPossession)
    {
    case 2:
        PerformAction(Retreat, obs, outX, outZ, outKick);
        break;
    case 1:
        if (std::fabs(g - obs->m_vSelfPos.x) > m_fAdvanceDist)
            PerformAction(Advance, obs, outX, outZ, outKick);
        else if (ShotIsClear() && m_bShotLineValid && std::fabs(m_fShotLineZ) < SHOT_HALF_WIDTH)
            PerformAction(Kick, obs, outX, outZ, outKick);
        else
            PerformAction(AimCenter, obs, outX, outZ, outKick);
        break;
    default:
        // Straight to the steering, past the aim guard (which would not apply anyway).
        if (m_iUseNets == 1)
            PerformActionByNet(Intercept, m_iPlayerIndex, obs, outX, outZ, outKick);
        else
            PerformActionByHand(Intercept, obs, outX, outZ, outKick);
        ClearNonFinite(outX, outZ);
        break;
    }
}
