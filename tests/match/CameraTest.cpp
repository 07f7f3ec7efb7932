// The match camera: its defaults, the football placement, the spherical form of the
// offset and a degenerate look-at.
#include <gtest/gtest.h>

#include <cmath>

#include "match/Camera.h"

namespace
{
constexpr float PI = 3.14159265f;

void ExpectIdentity(const Matrix4& m, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, tolerance) << i << "," << j;
}
} // namespace

TEST(CameraTest, DefaultViewPutsTheEyeAtTheOriginAndTheTargetAhead)
{
    Camera camera;
    Vec3 eye = Vec3TransformCoord({0.0f, 83.43f, -120.5f}, camera.m_matView);
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-4f);
    Vec3 target = Vec3TransformCoord({0.0f, 0.0f, -10.0f}, camera.m_matView);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 0.0f, 1e-4f);
    EXPECT_NEAR(target.z, 138.4587f, 1e-3f);
    ExpectIdentity(camera.m_matInverseView * camera.m_matView, 1e-5f);
}

TEST(CameraTest, DefaultAnglesAndTheirRoundTrip)
{
    Camera camera;
    EXPECT_NEAR(camera.m_fAzimuth, -PI / 2.0f, 1e-6f);
    EXPECT_NEAR(camera.m_fElevation, 0.92409f, 1e-5f);
    EXPECT_NEAR(camera.m_fDistance, 138.4587f, 1e-3f);
    EXPECT_FALSE(camera.m_bLockA);
    EXPECT_FALSE(camera.m_bLockB);

    camera.UpdateOffsetFromSpherical();
    EXPECT_NEAR(camera.m_vOffset.x, 0.0f, 1e-4f);
    EXPECT_NEAR(camera.m_vOffset.y, 83.43f, 1e-3f);
    EXPECT_NEAR(camera.m_vOffset.z, -110.5f, 1e-3f);
}

// The plain arctangent of z/x lost the sign of x (and divided by zero for x = 0);
// the angles now rebuild the offset they came from in every quadrant.
TEST(CameraTest, AnglesKeepTheQuadrantOfTheOffset)
{
    const Vec3 offsets[] = {{-50.0f, 30.0f, 20.0f}, {-50.0f, 30.0f, -20.0f}, {40.0f, 60.0f, 10.0f},
                            {0.0f, 80.0f, 100.0f}, {0.0f, 80.0f, -100.0f}};
    for (const Vec3& offset : offsets)
    {
        Camera camera;
        camera.m_vOffset = offset;
        camera.UpdateSphericalFromOffset();
        EXPECT_TRUE(std::isfinite(camera.m_fAzimuth));
        camera.UpdateOffsetFromSpherical();
        EXPECT_NEAR(camera.m_vOffset.x, offset.x, 1e-3f);
        EXPECT_NEAR(camera.m_vOffset.y, offset.y, 1e-3f);
        EXPECT_NEAR(camera.m_vOffset.z, offset.z, 1e-3f);
    }
}

TEST(CameraTest, LockedCameraKeepsItsOffset)
{
    Camera camera;
    camera.m_bLockB = true;
    camera.m_fDistance = 10.0f;
    camera.UpdateOffsetFromSpherical();
    EXPECT_EQ(camera.m_vOffset.z, -110.5f);
}

TEST(CameraTest, FootballPlacementLooksAlongPlusZ)
{
    Camera camera;
    camera.m_vOffset = {0.0f, 96.8f, -128.678009f};
    camera.m_vTarget = {0.0f, 0.0f, 5.0f};
    camera.UpdateViewMatrix();
    ExpectIdentity(camera.m_matInverseView * camera.m_matView, 1e-4f);
    // The camera's own x axis is world +x: the stick's sideways axis.
    Vec3 right = Vec3TransformNormal({1.0f, 0.0f, 0.0f}, camera.m_matInverseView);
    EXPECT_NEAR(right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(right.y, 0.0f, 1e-6f);
    EXPECT_NEAR(right.z, 0.0f, 1e-6f);
    Vec3 eye = {camera.m_matInverseView.m[3][0], camera.m_matInverseView.m[3][1], camera.m_matInverseView.m[3][2]};
    EXPECT_NEAR(eye.y, 96.8f, 1e-3f);
    EXPECT_NEAR(eye.z, -123.678009f, 1e-3f);
}

// Eye on the target: no view can be built, and the camera keeps its last one.
TEST(CameraTest, DegenerateLookAtKeepsThePreviousView)
{
    Camera camera;
    Matrix4 before = camera.m_matView;
    Matrix4 inverseBefore = camera.m_matInverseView;
    camera.m_vOffset = {0.0f, 0.0f, 0.0f};
    camera.UpdateViewMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ(camera.m_matView.m[i][j], before.m[i][j]);
            EXPECT_EQ(camera.m_matInverseView.m[i][j], inverseBefore.m[i][j]);
        }
    camera.UpdateSphericalFromOffset();
    EXPECT_FALSE(std::isnan(camera.m_fAzimuth));
    EXPECT_FALSE(std::isnan(camera.m_fElevation));
}
