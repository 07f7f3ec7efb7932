// The simplest state machine: intercept a free ball, retreat from the opponent's,
// advance with the own ball and shoot when near the goal with a clear line.
#pragma once

#include "agents/Player.h"

class FSM0Player : public Player
{
public:
    FSM0Player(int playerIndex, int useNets);

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;

    float m_fAdvanceDist; // 0.8 |goal x|, recomputed on every call
};
