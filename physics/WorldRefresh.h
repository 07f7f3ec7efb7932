// Rebuilds what the static and platform bodies derive from their pose: world matrices,
// the platforms' world planes and floor normals, the cylinders' base planes, and the
// once-per-refresh fades and flashes. Shared by the match and the headless pitch scene.
#pragma once

#include "physics/PhysicsManager.h"

class WorldRefresh
{
public:
    // Platforms: scale and world matrix, world planes, floor normal; both flash values
    // of every face fall by the step time.
    void RefreshPlatforms(PhysicsManager& world);
    // Cylinders (fades stepped, world matrix with the mesh's quarter turn, base plane and
    // axis), arc walls and boxes (translation only).
    void RefreshStaticBodies(PhysicsManager& world);

private:
    // The planes follow from the world matrix (and local planes) alone; a body that has
    // not moved since the last refresh keeps them without another matrix inverse (the
    // pitch never moves). A singular matrix keeps the planes of the last refresh.
    struct PlaneCache
    {
        bool m_bValid = false;
        bool m_bInvertible = false;
        Matrix4 m_mWorld = {};
        Plane m_Local[PLATFORM_FACES] = {};
        Plane m_World[PLATFORM_FACES] = {};
    };
    PlaneCache m_PlatformPlanes[MAX_PLATFORMS];

    // The platform's scale and world matrices follow from its size, orientation and
    // position alone: a pose with the bits of the last refresh takes the matrices built
    // then.
    struct PlatformPose
    {
        Quat m_qOrient;
        Vec3 m_vPos;
        Vec3 m_vSize;
    };
    struct PoseCache
    {
        bool m_bValid = false;
        PlatformPose m_Pose = {};
        Matrix4 m_mScale = {};
        Matrix4 m_mWorld = {};
    };
    PoseCache m_PlatformPoses[MAX_PLATFORMS];
    PlaneCache m_CylinderPlanes[MAX_CYLINDERS];
};
