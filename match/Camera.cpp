// The match camera: defaults, the look-at view and the spherical form of the offset.
#include "match/Camera.h"

#include <cmath>

namespace
{
// High above and behind the middle of the long side at minimum z.
constexpr Vec3 DEFAULT_OFFSET = {0.0f, 83.43f, -110.5f};
constexpr Vec3 DEFAULT_TARGET = {0.0f, 0.0f, -10.0f};
constexpr Vec3 DEFAULT_UP = {0.0f, 1.0f, 0.0f};
} // namespace

Camera::Camera()
    : m_matView(MatrixIdentity()), m_matInverseView(MatrixIdentity()), m_vOffset{}, m_vTarget{}, m_vUp{},
      m_fAzimuth(0.0f), m_fElevation(0.0f), m_fDistance(0.0f), m_bLockA(false), m_bLockB(false)
{
    Reset();
}

void Camera::Reset()
{
    m_vOffset = DEFAULT_OFFSET;
    m_vTarget = DEFAULT_TARGET;
    m_vUp = DEFAULT_UP;
    UpdateViewMatrix();
    UpdateSphericalFromOffset();
    m_bLockA = false;
    m_bLockB = false;
}

void Camera::UpdateViewMatrix()
{
    Vec3 eye = m_vTarget + m_vOffset;
    Matrix4 view = MatrixLookAtLH(eye, m_vTarget, m_vUp);
    Matrix4 inverse;
    if (!MatrixInverse(&inverse, nullptr, view))
        return;  // keep the last usable view rather than a matrix of zeros or NaN
    m_matView = view;
    m_matInverseView = inverse;
}

void Camera::UpdateSphericalFromOffset()
{
    float x = m_vOffset.x;
    float y = m_vOffset.y;
    float z = m_vOffset.z;
    float horizontal = std::sqrt(x * x + z * z);
    // atan2 keeps the quadrant and needs no division, so an offset straight along z
    // (the default) or straight up gives a finite angle; for the offsets used, x = 0
    // and y > 0, it gives the same values as the plain arctangent of the quotients.
    m_fAzimuth = std::atan2(z, x);
    m_fElevation = std::atan2(horizontal, y);
    m_fDistance = std::sqrt(x * x + y * y + z * z);
}

void Camera::UpdateOffsetFromSpherical()
{
    if (m_bLockA || m_bLockB)
        return;
    float sinE = std::sin(m_fElevation);
    m_vOffset = {m_fDistance * (sinE * std::cos(m_fAzimuth)), m_fDistance * std::cos(m_fElevation),
                 m_fDistance * (sinE * std::sin(m_fAzimuth))};
    UpdateViewMatrix();
}
