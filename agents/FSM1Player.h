// A state machine that reads the pitch as a coarse grid of cells: shoots when lined up
// with the goal within two x cells of it, defends only from one cell in front of goal.
#pragma once

#include "agents/Player.h"

class FSM1Player : public Player
{
public:
    FSM1Player(int playerIndex, int useNets);

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;
};
