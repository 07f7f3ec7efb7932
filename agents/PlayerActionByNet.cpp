// Stand-in for the network controllers until they are built: refuses with a clear
// assertion and answers "stand still" if the assertion is ignored.
#include "agents/Player.h"

#include "platform/crt/Assert.h"

void Player::PerformActionByNet(int /*action*/, int /*playerIndex*/, Observation* /*obs*/, float* outX, float* outZ,
                                unsigned char* outKick)
{
    *outX = 0.0f;
    *outZ = 0.0f;
    *outKick = 0;
    DRAVIK_ASSERT_MSG(false, "network actions are not built yet");
}
