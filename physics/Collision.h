// The collision pass run once after every integration step: sphere-sphere contacts,
// then each sphere against boxes, cylinders, arc walls and platforms. Overlaps are
// pushed to just beyond touching; contacts that still approach get impulse responses.
// The pass is also where a player takes the ball and where a ball passes a goal mouth.
#pragma once

#include <cstdint>

#include "physics/PhysicsConstants.h"
#include "physics/PhysicsManager.h"

// Camera shake that a slam starts; the renderer reads and counts them down.
inline float g_fShakeTime = 0.0f;
inline float g_fShakeAmplitude = 0.0f;

class Collision
{
public:
    explicit Collision(PhysicsManager* pPhysics);

    // Restitutions, counters and the pass order back to their match-start values.
    void Reset();
    // One pass over every sphere of the world.
    void Update();

    // Impulse responses. i is the sphere earlier in the pass's order (the player when a
    // player meets a ball). The plane's normal points from the surface to the sphere.
    void RespondToSphere(int i, int j);
    void RespondToSurface(int i, RigidBody* pBody, const Plane& plane, bool bSoft, bool bBump);

    // The tests of one sphere against one static body, in the pass's order.
    void TestSpherePair(int s, int t);
    void TestBox(int s, Box* pBox);
    void TestCylinder(int s, int c);
    void TestArcWall(int s, ArcWall* pWall);
    void TestPlatform(int s, int j);

    float m_fSphereRestitution = SPHERE_RESTITUTION;
    float m_fWallRestitution = WALL_RESTITUTION;
    float m_fFloorRestitution = FLOOR_RESTITUTION;
    int m_iOrder[MAX_SPHERES] = {};  // sphere indices in the order the pass takes them
    int m_iSphereContacts = 0;       // diagnostics since the last reset
    int m_iSurfaceContacts = 0;
    int m_iRestingContacts = 0;
    bool m_bSphereTests = true;
    bool m_bCeiling = false;         // platform ceilings take part (never in football)
    PhysicsManager* m_pPhysics = nullptr;  // borrowed

private:
    // What one pass reads of a platform before its sphere tests; nothing in the pass
    // changes it.
    struct PlatformView
    {
        bool m_bUnturned = false;  // world planes are the unturned box's: each distance is +-coordinate + d
        uint8_t m_uActiveFaces = 0;  // faces the walk may act on, one bit each
    };

    static PlatformView ViewOf(const Platform& pl, bool bCeiling);
    void TestPlatform(int s, int j, const PlatformView& view);
    // The contacts of TestPlatform, from the distances it stored and the sides the
    // step began on.
    void WalkPlatformFaces(int s, int j, const PlatformView& view, const float* dist, const bool* o, bool bOver,
                           bool bEdgeBand);
    void SortOrder(int n);
    // Live boxes in world order, in runs of one x and width.
    void CollectBoxes();
    // Per post: upright, and of the previous post's radii.
    void CollectPosts();
    void PushAndRespond(int s, RigidBody* pBody, const Plane& plane, bool bCountBounce);

    PlatformView m_Views[4];
    Box* m_pLiveBoxes[MAX_BOXES] = {};
    int m_iRunFirst[MAX_BOXES + 1] = {};  // run r is m_pLiveBoxes[m_iRunFirst[r]] up to the next run's first
    int m_iRunCount = 0;
    uint8_t m_bUprightPost[MAX_CYLINDERS] = {};
    uint8_t m_bRadiiOfPrevious[MAX_CYLINDERS] = {};
};
