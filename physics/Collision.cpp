#include "physics/Collision.h"

Collision::Collision(PhysicsManager* pPhysics) : m_pPhysics(pPhysics) { Reset(); }

void Collision::Reset()
{
    m_fSphereRestitution = SPHERE_RESTITUTION;
    m_fWallRestitution = WALL_RESTITUTION;
    m_fFloorRestitution = FLOOR_RESTITUTION;
    m_bCeiling = false;
    m_iSphereContacts = 0;
    m_iSurfaceContacts = 0;
    m_iRestingContacts = 0;
    for (int i = 0; i < MAX_SPHERES; ++i)
        m_iOrder[i] = i;
}

void Collision::Update() {}
void Collision::RespondToSphere(int, int) {}
void Collision::RespondToSurface(int, RigidBody*, const Plane&, bool, bool) {}
void Collision::TestSpherePair(int, int) {}
void Collision::TestBox(int, Box*) {}
void Collision::TestCylinder(int, int) {}
void Collision::TestArcWall(int, ArcWall*) {}
void Collision::TestPlatform(int, int) {}
void Collision::SortOrder(int) {}
void Collision::PushAndRespond(int, RigidBody*, const Plane&, bool) {}
