// Training partner that lines up a shot: aims at the side of the goal the opponent
// leans to, through the aim network whatever its own switch says.
#pragma once

#include "agents/Player.h"

class LineUpPlayer : public Player
{
public:
    LineUpPlayer(int playerIndex, int useNets);

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;
};
