// The line-up drill's partner with hand-coded steering: the game's line-up partner always
// aims through the aim network, so the trainer needs this one to sample the drill by hand
// and to measure the hand-coded rate the networks are compared with.
#pragma once

#include "agents/Player.h"

namespace training
{
class HandLineUpPlayer : public Player
{
public:
    explicit HandLineUpPlayer(int playerIndex) : Player(playerIndex, 0) {}

    // The same choice as the game's partner: aim at the side the target leans to.
    void Act(Observation* obs, int, float* outX, float* outZ, unsigned char* outKick) override
    {
        const float oz = obs->m_vOppPos.z;
        const int action = oz > 1.0f ? AimZPos : (oz < -1.0f ? AimZNeg : AimCenter);
        PerformAction(action, obs, outX, outZ, outKick);
    }
};
} // namespace training
