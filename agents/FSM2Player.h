// A state machine without memory: intercept a free ball, keep the own ball from a close
// opponent, shoot when open, otherwise aim away from the opponent; defend or retreat.
#pragma once

#include "agents/Player.h"

class FSM2Player : public Player
{
public:
    FSM2Player(int playerIndex, int useNets);

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;
};
