// The study's hand-written opponent: decides on every 16th call from the possession,
// the situation and a per-possession tactic, and repeats its action in between.
#pragma once

#include "agents/Player.h"

class FSM3Player : public Player
{
public:
    // Calls per decision: 0.16 s of match time.
    static constexpr int DECISION_INTERVAL = 16;

    FSM3Player(int playerIndex, int useNets);

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;

    int m_iLastAction;     // chosen at the previous decision
    int m_iAction;         // carried out on every call
    int m_iTactic;         // 0 unset; 1 go for the ball or the goal, 2 hold position or build up
    int m_iLastPossession; // 0, 1, 2, or 4 = own ball with the opponent close
    int m_iStepCounter;    // calls since the last decision

private:
    void Decide(const Observation* obs);
    int DecideFreeBall(const Observation* obs, bool changed);
    int DecideOwnBall(const Observation* obs, bool changed);
    int DecideOpponentBall(const Observation* obs, bool changed);
    // Defend at the own goal, else run back to it.
    int HoldPosition(const Observation* obs) const;
};
