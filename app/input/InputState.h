// The per-device record of pressed keys and axis values, and all devices merged for a
// frame. Each entry is a pair: element 0 for player 1, element 1 for player 2.
#pragma once

struct DeviceActionState
{
    float m_fLateral[2];    // minus the axis value / 100: +1 fully left
    int m_iLeftKey[2];
    int m_iRightKey[2];
    float m_fInOut[2];      // minus the axis value / 100: +1 fully in (away from the camera)
    int m_iInKey[2];
    int m_iOutKey[2];
    int m_iKickButton[2];
    int m_iChipButton[2];
    int m_iLobButton[2];
    int m_iJumpButton[2];
};

struct MergedInput
{
    float m_fLateral[2];  // +1 left, -1 right
    float m_fInOut[2];    // +1 in, -1 out
    int m_iKick[2];
    int m_iChip[2];
    int m_iLob[2];
    int m_iJump[2];
};
