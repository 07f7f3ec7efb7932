// The common head of every body of the physics world: mass, motion state, the copies
// the integrator keeps of the step's start, and the matrices the renderer draws with.
#pragma once

#include <cstdint>

#include "platform/math/Math3D.h"

struct RigidBody
{
    float m_fInvMass = 1.0f;     // weighs impulses and friction torques only
    float m_fInvInertia = 0.0f;  // spheres: 2.5 * inverse mass / radius^2
    float m_fRadius = 0.0f;      // spheres only
    Vec3 m_vPos = {};            // sphere centre; box base centre; platform origin
    Quat m_qOrient = {};
    Vec3 m_vVel = {};
    Vec3 m_vSpin = {};           // angular velocity, world frame
    Vec3 m_vForce = {};          // linear acceleration of the current force evaluation
    Vec3 m_vAngAccel = {};       // angular acceleration of the current force evaluation
    Vec3 m_vTorque = {};         // friction torque times the mass, turned into m_vAngAccel
    Matrix4 m_mWorld = {};
    Matrix4 m_mScale = {};
    Matrix4 m_mShadow = {};      // the renderer's shadow pass writes these two
    float m_fShadowScale = 0.0f;
    Vec3 m_vScale = {};          // the body's size as a scale vector
    int m_iIndex = 0;            // index in its own array (goal frames: the owning side)
    Vec3 m_vStartVel = {};       // after a step: the blended velocity of the final stage
    Vec3 m_vStartPos = {};       // position at the start of the latest step
    Vec3 m_vStartSpin = {};
    Vec3 m_vPrevStartPos = {};   // m_vStartPos of the step before
    uint8_t m_bFrozen = 0;       // out of play: no forces, no collisions, not drawn
    uint8_t m_bRemoved = 0;      // out of the collision pass
    float m_fAlpha = 0.0f;
    uint8_t m_bResting = 0;      // resting on its platform's floor in the latest evaluation

    // A body at rest at the origin with the given index; radius, resting and the
    // shadow fields are left alone.
    void Init(int index);
    void UpdateSphereInertia();
    // Rotation of the orientation, scaled by the radius, translated to the position.
    void UpdateWorldMatrix();
    // Velocity of the material point at offset r from the reference point.
    Vec3* GetPointVelocity(Vec3* out, const Vec3& r) const
    {
        *out = m_vVel + Vec3Cross(m_vSpin, r);
        return out;
    }
};
