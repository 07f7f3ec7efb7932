/*
 * Derives world matrices and world-space planes from the poses of platforms and cylinders, and
 * plain translations for arc walls and boxes. Caches kept per array index hold the inputs of the
 * last computation, so a body that has not moved skips the matrix inversion. The two refreshes
 * also advance the platform flashes and the cylinder fades, so how often they are called sets how
 * fast those effects run.
 */
#include "physics/WorldRefresh.h"

#include <cstring>

namespace
{
// The cylinders' meshes stand along a different axis: a quarter turn about y first.
constexpr float CYLINDER_MESH_TURN = -1.5707964f;
}  // namespace

void WorldRefresh::RefreshPlatforms(PhysicsManager& world)
{
    const float dt = world.m_fDt;
    for (int i = 0; i < world.m_iPlatformCount; ++i)
    {
        Platform& p = world.m_Platforms[i];
        PoseCache& pose = m_PlatformPoses[i];
        const PlatformPose now = {p.m_qOrient, p.m_vPos, p.m_vSize};
        // Same bits in, same bits out; the world matrix then also matches the planes'.
        const bool bSamePose = pose.m_bValid && std::memcmp(&pose.m_Pose, &now, sizeof now) == 0;
        if (bSamePose)
        {
            p.m_mScale = pose.m_mScale;
            p.m_mWorld = pose.m_mWorld;
        }
        else
        {
            // The size stays out of the world matrix, so the planes derived from it are only
            // rotated and moved, and their distances keep world units.
            p.m_mScale = MatrixScaling(p.m_vSize.x, p.m_vSize.y, p.m_vSize.z);
            p.m_mWorld = MatrixRotationQuaternion(p.m_qOrient);
            p.m_mWorld.m[3][0] = p.m_vPos.x;
            p.m_mWorld.m[3][1] = p.m_vPos.y;
            p.m_mWorld.m[3][2] = p.m_vPos.z;
            pose = {true, now, p.m_mScale, p.m_mWorld};
        }
        // Clamped because the count bounds the loops and the byte lengths of the compare and copy
        // below.
        int faces = p.m_iFaceCount < 0 ? 0 : (p.m_iFaceCount < PLATFORM_FACES ? p.m_iFaceCount : PLATFORM_FACES);
        PlaneCache& cache = m_PlatformPlanes[i];
        // Local planes are compared too, since they can change while the pose stays the same.
        if (!cache.m_bValid || !(bSamePose || std::memcmp(&cache.m_mWorld, &p.m_mWorld, sizeof(Matrix4)) == 0) ||
            std::memcmp(cache.m_Local, p.m_LocalPlanes, sizeof(Plane) * faces) != 0)
        {
            Matrix4 inverse;
            cache.m_bInvertible = MatrixInverse(&inverse, nullptr, p.m_mWorld);
            if (cache.m_bInvertible)
            {
                // Planes transform by the inverse transpose of the point matrix: with the platform
                // raised to y = 5, a floor plane (0, 1, 0, 0) becomes (0, 1, 0, -5).
                Matrix4 planeTransform = MatrixTranspose(inverse);
                for (int k = 0; k < faces; ++k)
                    cache.m_World[k] = PlaneTransform(p.m_LocalPlanes[k], planeTransform);
            }
            cache.m_mWorld = p.m_mWorld;
            std::memcpy(cache.m_Local, p.m_LocalPlanes, sizeof(Plane) * faces);
            cache.m_bValid = true;
        }
        for (int k = 0; k < faces; ++k)
        {
            // With a singular matrix the world planes keep their previous values, while the
            // flashes still run down.
            if (cache.m_bInvertible)
                p.m_WorldPlanes[k] = cache.m_World[k];
            p.m_fWallFlash[k] -= dt;  // no lower bound: only positive values are drawn
            p.m_fMouthFlash[k] -= dt;
        }
        const Plane& floor = p.m_WorldPlanes[FACE_FLOOR];
        p.m_vFloorNormal = {floor.a, floor.b, floor.c};
    }
}

void WorldRefresh::RefreshStaticBodies(PhysicsManager& world)
{
    // The base plane passes through the cylinder's own origin, facing up its axis; the mesh turn
    // about y leaves it unchanged.
    const Plane baseLocal = {0.0f, 1.0f, 0.0f, 0.0f};
    static const Matrix4 s_MeshTurn = MatrixRotationY(CYLINDER_MESH_TURN);
    for (int i = 0; i < world.m_iCylinderCount; ++i)
    {
        Cylinder& c = world.m_Cylinders[i];
        // The fades step once per refresh (per frame in a match), not per step.
        c.m_Fades[0].Step();
        c.m_Fades[1].Step();
        c.m_mWorld = s_MeshTurn * MatrixRotationQuaternion(c.m_qOrient);
        c.m_mWorld.m[3][0] = c.m_vPos.x;
        c.m_mWorld.m[3][1] = c.m_vPos.y;
        c.m_mWorld.m[3][2] = c.m_vPos.z;
        PlaneCache& cache = m_CylinderPlanes[i];
        // The local plane is constant, so the world matrix alone decides whether the cached plane
        // still holds.
        if (!cache.m_bValid || std::memcmp(&cache.m_mWorld, &c.m_mWorld, sizeof(Matrix4)) != 0)
        {
            Matrix4 inverse;
            cache.m_bInvertible = MatrixInverse(&inverse, nullptr, c.m_mWorld);
            if (cache.m_bInvertible)
                cache.m_World[0] = PlaneTransform(baseLocal, MatrixTranspose(inverse));
            cache.m_mWorld = c.m_mWorld;
            cache.m_bValid = true;
        }
        if (cache.m_bInvertible)
        {
            c.m_BasePlane = cache.m_World[0];
            // The plane's normal doubles as the axis: (0, 1, 0) for an upright post.
            c.m_vAxis = {c.m_BasePlane.a, c.m_BasePlane.b, c.m_BasePlane.c};
        }
    }
    for (int i = 0; i < world.m_iArcWallCount; ++i)
    {
        ArcWall& w = world.m_ArcWalls[i];
        // Only the position enters here and for the boxes below; their orientation and size have
        // no effect on the matrix.
        w.m_mWorld = MatrixTranslation(w.m_vPos.x, w.m_vPos.y, w.m_vPos.z);
    }
    for (int i = 0; i < world.m_iBoxCount; ++i)
    {
        Box& b = world.m_Boxes[i];
        b.m_mWorld = MatrixTranslation(b.m_vPos.x, b.m_vPos.y, b.m_vPos.z);
    }
}
