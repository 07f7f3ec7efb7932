// Training partner that guards the -x goal: defends inside zone 0, else runs back to it.
#pragma once

#include "agents/Player.h"

class DefendRetreatPlayer : public Player
{
public:
    DefendRetreatPlayer(int playerIndex, int useNets);

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;
};
