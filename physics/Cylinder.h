// A static upright tube: the corner posts (solid, inner radius 0).
#pragma once

#include "physics/ColorFade.h"
#include "physics/RigidBody.h"

struct Cylinder : RigidBody
{
    float m_fOuterRadius = 0.0f;
    float m_fInnerRadius = 0.0f;
    float m_fHeight = 0.0f;
    // Always the squares of the radii: whatever changes a radius sets its square.
    float m_fOuterRadiusSq = 0.0f;
    float m_fInnerRadiusSq = 0.0f;
    // Plane through the base with the axis as normal: its value is the height above
    // the base. Rebuilt from the world matrix after each frame's steps.
    Plane m_BasePlane = {};
    Vec3 m_vAxis = {};
    int m_iOwner = -1;
    ColorFade m_Fades[2];  // grey and white
};
