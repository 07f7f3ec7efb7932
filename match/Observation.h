// One step's view of the play for one agent: the only thing an agent sees of the match.
#pragma once

#include "platform/math/Math3D.h"

struct Observation
{
    char m_cPossession;  // 0 nobody, 1 self, 2 the opponent
    Vec3 m_vSelfPos;
    Vec3 m_vSelfVel;
    Vec3 m_vSelfSpin;
    Vec3 m_vBallPos;
    Vec3 m_vBallVel;
    Vec3 m_vBallSpin;
    Vec3 m_vOppPos;
    Vec3 m_vOppVel;
    Vec3 m_vOppSpin;
    float m_fGoalX;  // x of the goal line self attacks
};
