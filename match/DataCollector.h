// Copies what an agent may know of the play out of the physics world into an
// Observation, and counts the outcomes of the training drills on a debug line.
#pragma once

#include "match/Observation.h"

class PhysicsManager;

class DataCollector
{
public:
    // Outcome codes counted, in the order of their slots.
    static constexpr int OUTCOME_SLOTS = 5;

    // out from spheres self, opponent and ball. The goal x is +L/2 when the opponent is
    // sphere 0's opponent (index not 0), -L/2 when the opponent is sphere 0.
    void BuildObservation(Observation* out, int self, int opponent, int ball) const;
    // Counts code 0, 1, 2, 5 or 6 (a negative code counts the current possession) and
    // rewrites the counts' debug line; clears player 0's kicked flag.
    void RecordOutcome(int ball, int code);

    // The slot of an outcome code, or -1 for a code that is not counted.
    static int OutcomeSlot(int code);

    // Codes 0, 1, 2, 5, 6; set to 0 by the match that owns the collector.
    int m_iOutcomeCount[OUTCOME_SLOTS] = {};
    PhysicsManager* m_pPhysics = nullptr;  // borrowed
};
