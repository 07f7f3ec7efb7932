// The lining-up training partner.
#include "agents/LineUpPlayer.h"

#include "agents/DravikNeuralNet.h"

namespace
{
// The opponent counts as leaning to one side beyond this |z|.
constexpr float LEAN_Z = 1.0f;
constexpr float AIM_Z_OFFSET = 6.0f;
}  // namespace

LineUpPlayer::LineUpPlayer(int playerIndex, int useNets) : Player(playerIndex, useNets) {}

void LineUpPlayer::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    const float oz = obs->m_vOppPos.z;
    int action = AimCenter;
    float aimZ = 0.0f;
    if (oz > LEAN_Z)
    {
        action = AimZPos;
        aimZ = AIM_Z_OFFSET;
    }
    else if (oz < -LEAN_Z)
    {
        action = AimZNeg;
        aimZ = -AIM_Z_OFFSET;
    }

    if (GuardAim(action, obs, outX, outZ, outKick))
        return;

    // The aim network reads the aim point's z in place of the opponent's.
    obs->m_vOppPos.z = aimZ;
    const bool mirrored = m_iPlayerIndex == 1;
    g_AimNet.Evaluate(obs, mirrored);
    *outX = static_cast<float>(g_AimNet.GetOutput(0, mirrored));
    *outZ = static_cast<float>(g_AimNet.GetOutput(1, mirrored));
    *outKick = 0;
    ClearNonFinite(outX, outZ);
}
