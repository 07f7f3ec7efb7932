// The input record of one side: people (the input read) and agents (their answer)
// steer a player through the same fields, so both go through one movement and kick code.
#pragma once

#include <cstdint>

struct ControllerState
{
    int16_t m_sStick2X = 0;      // second stick, -32768..32767; nothing reads it here
    int16_t m_sStick2Y = 0;
    float m_fStickX = 0.0f;      // sideways, right positive; -1..1 after the match's clamp
    float m_fStickZ = 0.0f;      // forward (away from the camera) positive
    uint16_t m_wDirections = 0;  // digital direction bits; nothing sets them
    int m_iDashButton = 0;       // pressed when above 1
    int m_iKickButton = 0;       // 0 or 255
    int m_iChipButton = 0;
    int m_iLobButton = 0;
    int m_iLeftTrigger = 0;
    int m_iRightTrigger = 0;
    int m_iJumpButton = 0;
    int m_iJump2Button = 0;
    bool m_bDeadZone = false;    // stick values below 0.3 in magnitude count as 0
};
