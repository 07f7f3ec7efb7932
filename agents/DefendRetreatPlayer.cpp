// The defending training partner.
#include "agents/DefendRetreatPlayer.h"

DefendRetreatPlayer::DefendRetreatPlayer(int playerIndex, int useNets) : Player(playerIndex, useNets) {}

void DefendRetreatPlayer::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    // Zone 0 whichever side it plays: the drills that use it put it at the -x goal.
    int action = GetFieldZone(&obs->m_vSelfPos) == 0 ? Defend : Retreat;
    PerformAction(action, obs, outX, outZ, outKick);
}
