// The match's look-at camera: a target, an offset from the target to the eye and an up
// vector, with the view matrix and its inverse built from them. The movement code takes
// the players' forward and right directions from the offset, so the football placement
// makes a stick's forward axis world +z and its sideways axis world +x.
#pragma once

#include "platform/math/Math3D.h"

class Camera
{
public:
    Camera();

    // The defaults, their view and their angles; the locks cleared.
    void Reset();
    // View from target + offset towards the target, and its inverse. A degenerate
    // look-at whose matrix cannot be inverted keeps the previous pair.
    void UpdateViewMatrix();
    // Azimuth, elevation (from +y) and distance of the offset.
    void UpdateSphericalFromOffset();
    // The offset from the angles, then the view; nothing while a lock is set.
    void UpdateOffsetFromSpherical();

    // The game object reads these three through a pointer to the camera: keep them first.
    Matrix4 m_matView;
    Matrix4 m_matInverseView;
    Vec3 m_vOffset;   // eye minus target
    Vec3 m_vTarget;
    Vec3 m_vUp;
    float m_fAzimuth;   // radians, in the x-z plane
    float m_fElevation; // radians from the +y axis
    float m_fDistance;
    bool m_bLockA;
    bool m_bLockB;
};
