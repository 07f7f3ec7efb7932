// A sampling partner for the network trainer: every 16th call it draws one of the
// actions the learning agent may choose in the current situation and carries it out by
// hand-coded steering, so the samples cover the play the networks will meet.
#pragma once

#include "agents/Player.h"

namespace training
{
class ExplorerPlayer : public Player
{
public:
    explicit ExplorerPlayer(int playerIndex) : Player(playerIndex, 0) {}

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;

    // The actions allowed in a situation: intercept, retreat, defend at a free ball;
    // retreat, defend, steal at the opponent's; keep safe, advance, kick and aim at one's own.
    static int AllowedActions(int situation, int actions[6]);

    int m_iAction = 0;
    int m_iStepCounter = 0;
};
} // namespace training
