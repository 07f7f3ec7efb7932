// The grid-cell state machine.
#include "agents/FSM1Player.h"

#include <cmath>

namespace
{
// Cell factors along x (7 cells over the 135 length) and z (18 wide over the 90 width).
// As floats, 7/135 lies slightly below the true value, so 135 f truncates to 6.
constexpr float CELL_X = 7.0f / 135.0f;
constexpr float CELL_Z = 1.0f / 18.0f;
constexpr float HALF_WIDTH = 45.0f;
constexpr float ALIGNED = 0.99f;
}  // namespace

FSM1Player::FSM1Player(int playerIndex, int useNets) : Player(playerIndex, useNets) {}

void FSM1Player::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    UpdateFeatures(obs);

    const float g = obs->m_fGoalX;
    const Vec3& s = obs->m_vSelfPos;
    int xc = static_cast<int>((std::fabs(g) + s.x) * CELL_X);
    int zc = static_cast<int>((s.z + HALF_WIDTH) * CELL_Z);
    int gc = static_cast<int>((std::fabs(g) + g) * CELL_X);
    if (gc == 7)
        gc = 6;

    int action = Intercept;
    switch (obs->m_cPossession)
    {
    case 1:
        if (OpponentIsClose())
            action = KeepBallSafe;
        else if (m_fGoalAlignment > ALIGNED && std::abs(xc - gc) <= 2)
            action = Kick;
        else
            action = Advance;
        break;
    case 2:
        action = (xc == 6 && zc == 2) ? Defend : Retreat;
        break;
    default:
        action = Intercept;
        break;
    }
    PerformAction(action, obs, outX, outZ, outKick);
}
