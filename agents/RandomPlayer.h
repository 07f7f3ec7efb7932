// Training partner that plays a randomly drawn action from a list with given
// probabilities and holds it for a fixed number of calls.
#pragma once

#include <vector>

#include "agents/Player.h"

class RandomPlayer : public Player
{
public:
    // Tolerance on the sum of the probabilities.
    static constexpr float THRESHOLD_MAX = 0.1f;

    // Lists of different lengths fail an assertion and are cut to the shorter one; an
    // empty list or an action outside 0..10 fails an assertion and the agent does nothing.
    RandomPlayer(int playerIndex, const std::vector<int>& actions, const std::vector<double>& probabilities,
                 int holdSteps, int useNets);
    ~RandomPlayer() override;

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;

    // Roulette over vec with one draw; the first entry takes the remainder.
    int PickAction();

    int m_iAction;             // the action being held
    std::vector<int> vec;      // candidate actions
    std::vector<double> prob;  // their probabilities
    int m_iStepCounter;        // calls since the last draw
    int m_iHoldSteps;
};
