// Observation records and the training outcome counts.
#include "match/DataCollector.h"

#include "physics/DebugLines.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Assert.h"

void DataCollector::BuildObservation(Observation* out, int self, int opponent, int ball) const
{
    DRAVIK_ASSERT(m_pPhysics != nullptr);
    DRAVIK_ASSERT(self >= 0 && self < m_pPhysics->m_iSphereCount);
    DRAVIK_ASSERT(opponent >= 0 && opponent < m_pPhysics->m_iSphereCount);
    DRAVIK_ASSERT(ball >= 0 && ball < m_pPhysics->m_iSphereCount);
    // Without a world or with an index outside the sphere array, the caller gets a
    // value-initialised observation instead of whatever the record held before.
    if (m_pPhysics == nullptr || self < 0 || self >= MAX_SPHERES || opponent < 0 || opponent >= MAX_SPHERES ||
        ball < 0 || ball >= MAX_SPHERES)
    {
        *out = Observation{};
        return;
    }

    const SphereBody* spheres = m_pPhysics->m_pSpheres;
    const SphereBody& s = spheres[self];
    const SphereBody& o = spheres[opponent];
    const SphereBody& b = spheres[ball];

    // The sign follows the opponent's index: with two players, +L/2 for player 0.
    out->m_fGoalX = m_pPhysics->m_Platforms[0].m_vSize.x / 2.0f;
    // On the match's pitch, 135 long, opponent 1 gives +67.5 and opponent 0 gives -67.5.
    if (opponent == 0)
        out->m_fGoalX = -out->m_fGoalX;

    out->m_vSelfPos = s.m_vPos;
    out->m_vSelfVel = s.m_vVel;
    out->m_vSelfSpin = s.m_vSpin;
    out->m_vBallPos = b.m_vPos;
    out->m_vBallVel = b.m_vVel;
    out->m_vBallSpin = b.m_vSpin;
    out->m_vOppPos = o.m_vPos;
    out->m_vOppVel = o.m_vVel;
    out->m_vOppSpin = o.m_vSpin;

    // Possession is relative to self: 1 for self, 2 for the opponent, 0 for a loose ball or any
    // other holder. Comparing addresses works because holders point into this same sphere array.
    if (b.m_pHolder == &s)
        out->m_cPossession = 1;
    else if (b.m_pHolder == &o)
        out->m_cPossession = 2;
    else
        out->m_cPossession = 0;
}

// Codes 3 and 4 give -1 although slots 3 and 4 exist; those slots belong to codes 5 and 6.
int DataCollector::OutcomeSlot(int code)
{
    switch (code)
    {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return -1;
    }
}

// Possession is seen from player 0, with player 1 as the opponent, whichever side the drill
// concerns.
void DataCollector::RecordOutcome(int ball, int code)
{
    Observation obs;
    BuildObservation(&obs, 0, 1, ball);
    if (m_pPhysics != nullptr && m_pPhysics->m_iSphereCount > 0)
        m_pPhysics->m_pSpheres[0].m_bKicked = 0;

    // This must come before the slot lookup, which rejects negatives: code -1 while player 1 holds
    // the ball becomes 2.
    if (code < 0)
        code = obs.m_cPossession;
    // Codes 5 and 6 live in slots 3 and 4: the code itself is never an index.
    int slot = OutcomeSlot(code);
    // An uncounted code must not reach the array, where -1 would write before its start.
    if (slot >= 0)
        m_iOutcomeCount[slot] += 1;

    g_DebugLines.Write("DataCollector", 96, "%d %d %d %d %d", m_iOutcomeCount[0], m_iOutcomeCount[1],
                       m_iOutcomeCount[2], m_iOutcomeCount[3], m_iOutcomeCount[4]);
}
