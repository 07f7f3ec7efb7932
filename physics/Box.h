// A static axis-aligned box: goal posts, crossbars and the zone markings.
#pragma once

#include <cstdint>

#include "physics/RigidBody.h"

struct Box : RigidBody
{
    // Extent along x, y, z: x +- size.x / 2, y from m_vPos.y up, z +- size.z / 2.
    Vec3 m_vSize = {};
    uint8_t m_bDrawTop = 0;
    int m_iOwner = -1;  // a sphere with this index, and any ball while >= 0, passes through
    // Which part collides, chosen by where the sphere's step-start centre lies.
    uint8_t m_bSolidTop = 0;
    uint8_t m_bSolidSides = 0;
    uint8_t m_bSolidBottom = 0;
};
