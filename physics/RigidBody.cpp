#include "physics/RigidBody.h"

#include "physics/PhysicsConstants.h"

void RigidBody::Init(int index)
{
    m_iIndex = index;
    m_vPos = {};
    m_vVel = {};
    m_vSpin = {};
    m_vForce = {};
    m_vAngAccel = {};
    m_vTorque = {};
    m_vStartVel = {};
    m_vStartPos = {};
    m_vStartSpin = {};
    m_vPrevStartPos = {};
    m_qOrient = QuatIdentity();
    m_mWorld = MatrixIdentity();
    m_mScale = MatrixIdentity();
    m_vScale = {1.0f, 1.0f, 1.0f};
    m_bFrozen = 0;
    m_bRemoved = 0;
    m_fAlpha = 1.0f;
    m_fInvMass = 0.0f;
    m_fInvInertia = 0.0f;
}

void RigidBody::UpdateSphereInertia()
{
    // A zero radius would divide by zero; such a sphere gets no rotational response.
    float rSq = m_fRadius * m_fRadius;
    m_fInvInertia = rSq > 0.0f ? m_fInvMass * SPHERE_INERTIA_FACTOR / rSq : 0.0f;
}

void RigidBody::UpdateWorldMatrix()
{
    // Built in locals and stored once: reading back a matrix just stored element by
    // element stalls on every row.
    Matrix4 scale = MatrixScaling(m_fRadius, m_fRadius, m_fRadius);
    Matrix4 world = MatrixRotationQuaternion(m_qOrient) * scale;
    world.m[3][0] = m_vPos.x;
    world.m[3][1] = m_vPos.y;
    world.m[3][2] = m_vPos.z;
    m_mScale = scale;
    m_mWorld = world;
}
