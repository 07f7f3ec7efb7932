/*
 * Holds one random choice for 16 calls; the draw uses the situation of that moment, so a later
 * change of situation waits for the next draw.
 */
#include "tools/train_nets/ExplorerPlayer.h"

#include "agents/PlayerAction.h"
#include "platform/crt/Random.h"

namespace training
{
int ExplorerPlayer::AllowedActions(int situation, int actions[6])
{
    switch (situation)
    {
    case 1:
    case 3:
    case 4:
        // Relies on the six actions from KeepBallSafe on having consecutive values.
        for (int a = 0; a < 6; ++a)
            actions[a] = KeepBallSafe + a;
        return 6;
    case 2:
        actions[0] = Retreat;
        actions[1] = Defend;
        actions[2] = Steal;
        return 3;
    default:
        actions[0] = Intercept;
        actions[1] = Retreat;
        actions[2] = Defend;
        return 3;
    }
}

void ExplorerPlayer::Act(Observation* obs, int, float* outX, float* outZ, unsigned char* outKick)
{
    // The counter starts at 0, so the very first call draws.
    if (m_iStepCounter++ % 16 == 0)
    {
        int actions[6];
        const int n = AllowedActions(m_eSituation, actions);
        m_iAction = actions[CrtRand() % n];
    }
    PerformAction(m_iAction, obs, outX, outZ, outKick);
}
} // namespace training
