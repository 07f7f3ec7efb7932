// Carrying out an action through the network controllers: pick the controller, let it
// see the play (mirrored for side index 1 so every network plays towards +x) and turn
// its two outputs into the side's stick values.
#include "agents/DravikNeuralNet.h"
#include "agents/Player.h"

void Player::PerformActionByNet(int action, int playerIndex, Observation* obs, float* outX, float* outZ,
                                unsigned char* outKick)
{
    if (action == Kick)
    {
        *outX = 0.0f;
        *outZ = 0.0f;
        *outKick = 1;
        return;
    }

    DravikNeuralNet* net = &g_InterceptNet;  // also Steal, DoNothing and anything unknown
    switch (action)
    {
    case Retreat:
        net = &g_RetreatNet;
        break;
    case Defend:
        net = &g_DefendNet;
        break;
    case AimCenter:
        obs->m_vOppPos.z = 0.0f;
        net = &g_AimNet;
        break;
    case AimZPos:
        obs->m_vOppPos.z = 6.0f;
        net = &g_AimNet;
        break;
    case AimZNeg:
        obs->m_vOppPos.z = -6.0f;
        net = &g_AimNet;
        break;
    case Advance:
        net = &g_AdvanceNet;
        break;
    case KeepBallSafe:
        net = &g_KeepBallSafeNet;
        break;
    default:
        break;
    }

    const bool mirrored = playerIndex == 1;
    net->Evaluate(obs, mirrored);
    *outX = (float)net->GetOutput(0, mirrored);
    *outZ = (float)net->GetOutput(1, false);
    *outKick = 0;
}
