// The collision pass run once after every integration step: sphere-sphere contacts,
// then each sphere against boxes, cylinders, arc walls and platforms. Overlaps are
// pushed to just beyond touching; contacts that still approach get impulse responses.
// The pass is also where a player takes the ball and where a ball passes a goal mouth.
#pragma once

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
    void SortOrder(int n);
    void PushAndRespond(int s, RigidBody* pBody, const Plane& plane, bool bCountBounce);
};
