// A curved wall between two end points (a goal net); football builds none.
#pragma once

#include "physics/RigidBody.h"

struct ArcWall : RigidBody
{
    Vec3 m_vEndA = {};
    Vec3 m_vEndB = {};
    float m_fArcRadius = 0.0f;
    float m_fCentreDist = 0.0f;  // sqrt(radius^2 - half chord^2)
    float m_fHalfChord = 0.0f;
    float m_fArcValue = 0.0f;
    int m_iOwner = -1;
};
