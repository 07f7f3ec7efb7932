// A box seen from inside: floor, ceiling and four walls with inward normals. Platform 0
// is the pitch.
#pragma once

#include <cstdint>

#include "physics/PhysicsConstants.h"
#include "physics/RigidBody.h"

struct Platform : RigidBody
{
    float m_vTexScale[4] = {};
    float m_vTexOffset[4] = {};
    // Faces: 0 floor (+y), 1 ceiling (-y), 2 x-min (+x), 3 x-max (-x), 4 z-min (+z),
    // 5 z-max (-z). A point is inside when every plane is 0 or more there.
    Plane m_LocalPlanes[PLATFORM_FACES] = {};
    Plane m_WorldPlanes[PLATFORM_FACES] = {};
    Vec3 m_vMin = {};  // corners in the platform's own frame
    Vec3 m_vMax = {};
    Vec3 m_vSize = {};
    Vec3 m_vFloorNormal = {};  // contact normal of the friction terms
    int m_iFaceOwner[PLATFORM_FACES] = {};  // side whose goal the face holds
    uint8_t m_bFaceEnabled[PLATFORM_FACES] = {};
    uint8_t m_bWallFace[PLATFORM_FACES] = {};
    float m_fWallFlash[PLATFORM_FACES] = {};   // glow after a hit; falls by the step time
    float m_fMouthFlash[PLATFORM_FACES] = {};  // glow after a player meets a goal mouth
    int m_iFaceCount = 0;

    // The six planes from the corners, written to both the local and the world planes.
    void UpdateLocalPlanes();
};
