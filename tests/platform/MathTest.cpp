// Pins the arithmetic conventions with numbers a wrong convention would fail.
#include "platform/math/Math3D.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
constexpr float PI = std::numbers::pi_v<float>;

void ExpectVec(const Vec3& v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void ExpectIdentity(const Matrix4& m, float tol)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, tol) << "element " << i << "," << j;
}

// Stored as x, y, z, w with the half angle: a quarter turn gives y = w = 0.7071.
Quat RotationAboutY(float angle) { return {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)}; }
}  // namespace

TEST(Math3D, RotationAboutYIsLeftHanded)
{
    // Looking down from +y, +x turns towards -z.
    ExpectVec(Vec3TransformNormal({1, 0, 0}, MatrixRotationY(PI / 2)), 0, 0, -1);
    // A transposed matrix would turn the other way and give -x here.
    ExpectVec(Vec3TransformNormal({0, 0, 1}, MatrixRotationY(PI / 2)), 1, 0, 0);
}

TEST(Math3D, QuaternionMatrixEqualsRotationAboutY)
{
    // The angles include a negative one and one close to a half turn, so a wrong sign in a sine
    // term shows up.
    for (float angle : {0.3f, PI / 2, -2.0f, 3.0f})
    {
        Matrix4 q = MatrixRotationQuaternion(RotationAboutY(angle));
        Matrix4 r = MatrixRotationY(angle);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(q.m[i][j], r.m[i][j], 1e-6f) << "angle " << angle;
    }
    // Checks the direction against fixed numbers too, since the loop only shows that the two
    // builders agree with each other.
    ExpectVec(Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(RotationAboutY(PI / 2))), 0, 0, -1);
}

TEST(Math3D, QuaternionProductComposesRotations)
{
    // Two quarter turns about y make a half turn; the Hamilton product of rotations about
    // one axis adds their angles.
    Quat half = QuatMultiply(RotationAboutY(PI / 2), RotationAboutY(PI / 2));
    // With y = w = 0.7071 in both factors, the product has y = 2 * 0.5 = 1 and w = 0.5 - 0.5 = 0,
    // which is a half turn.
    ExpectVec(Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(half)), -1, 0, 0);
    // i * j = k.
    Quat k = QuatMultiply({1, 0, 0, 0}, {0, 1, 0, 0});
    EXPECT_FLOAT_EQ(k.z, 1.0f);
    EXPECT_FLOAT_EQ(k.w, 0.0f);
    // The length is 5, so the parts become 3/5 and 4/5.
    Quat n = QuatNormalize({0, 3, 0, 4});
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
}

TEST(Math3D, MultiplyAppliesLeftOperandFirst)
{
    // Scale then translate: (1,0,0) -> (2,0,0) -> (2,5,0). The other order gives (2,10,0).
    Matrix4 m = MatrixScaling(2, 2, 2) * MatrixTranslation(0, 5, 0);
    Vec3 p = Vec3TransformCoord({1, 0, 0}, m);
    ExpectVec(p, 2, 5, 0);
    // The translation sits in the last row, which fits row vectors multiplied from the left.
    EXPECT_FLOAT_EQ(MatrixTranslation(1, 2, 3).m[3][1], 2.0f);
}

TEST(Math3D, LookAtPutsTargetOnPositiveZ)
{
    Vec3 eye{0, 20, -50};
    Vec3 at{10, 0, 0};
    Matrix4 view = MatrixLookAtLH(eye, at, {0, 1, 0});
    Vec3 t = Vec3TransformCoord(at, view);
    float dist = Vec3Length(at - eye);
    // The offset from eye to target is (10, -20, 50), so the target must lie sqrt(3000), about
    // 54.77, straight ahead. The wider tolerance allows for float rounding at this size.
    ExpectVec(t, 0, 0, dist, 1e-4f);
    ExpectVec(Vec3TransformCoord(eye, view), 0, 0, 0, 1e-4f);
    // A point to the right of the viewer (+x of the world here) has positive view x.
    EXPECT_GT(Vec3TransformCoord({20, 0, 0}, view).x, 0.0f);
}

TEST(Math3D, PerspectiveMapsNearAndFarToZeroAndOne)
{
    Matrix4 proj = MatrixPerspectiveFovLH(PI / 4, 16.0f / 9.0f, 1.0f, 1000.0f);
    // Vec3TransformCoord divides by w, so these are depths after the perspective divide: 0 at the
    // near distance 1 and 1 at the far distance 1000.
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 1}, proj).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 1000}, proj).z, 1.0f, 1e-5f);
    // The vertical scale is the cotangent of half the field of view: 1 / tan(pi/8), about 2.414.
    EXPECT_NEAR(proj.m[1][1], 1.0f / std::tan(PI / 8), 1e-5f);
}

TEST(Math3D, InverseTimesMatrixIsIdentity)
{
    Matrix4 m = MatrixRotationQuaternion(QuatNormalize({0.2f, 0.5f, -0.3f, 0.8f})) * MatrixScaling(3, 2, 0.5f) *
                MatrixTranslation(12, -7, 40);
    m.m[0][3] = 0.25f;  // not affine, to exercise every cofactor
    Matrix4 inv;
    float det = 0;
    ASSERT_TRUE(MatrixInverse(&inv, &det, m));
    EXPECT_NE(det, 0.0f);
    // Both orders are checked, with a tolerance for the rounding of the inverse and the product.
    ExpectIdentity(inv * m, 1e-5f);
    ExpectIdentity(m * inv, 1e-5f);
}

TEST(Math3D, SingularInverseFailsAndLeavesOutputAlone)
{
    Matrix4 out = MatrixTranslation(1, 2, 3);
    // A zero scale on y flattens space, so the determinant is 0 and no inverse exists.
    Matrix4 singular = MatrixScaling(1, 0, 1);
    float det = 5;
    EXPECT_FALSE(MatrixInverse(&out, &det, singular));
    // The determinant is written even on failure: it started at 5. The output matrix keeps its old
    // translation, so a caller's previous value survives.
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out.m[3][2], 3.0f);
}

TEST(Math3D, PlaneCarriedThroughTranslation)
{
    // The floor y = 0 moved up by 5 becomes y = 5: plane (0,1,0,-5).
    Plane floor = PlaneFromPointNormal({0, 0, 0}, {0, 1, 0});
    Matrix4 t = MatrixTranslation(0, 5, 0);
    Matrix4 inv;
    // The determinant is optional: null is accepted for it.
    ASSERT_TRUE(MatrixInverse(&inv, nullptr, t));
    // Planes need the transposed inverse, not the matrix itself. The inverse moves by -5 in y;
    // transposed, that -5 lands where b = 1 multiplies it into d, giving d = 0 - 5.
    Plane moved = PlaneTransform(floor, MatrixTranspose(inv));
    EXPECT_FLOAT_EQ(moved.b, 1.0f);
    EXPECT_FLOAT_EQ(moved.d, -5.0f);
    EXPECT_FLOAT_EQ(PlaneDotCoord(moved, {3, 5, -2}), 0.0f);
    // The result is a signed distance: the point at y = 7 is 5 above the plane at y = 2.
    EXPECT_FLOAT_EQ(PlaneDotCoord(PlaneFromPointNormal({0, 2, 0}, {0, 1, 0}), {0, 7, 0}), 5.0f);
}

TEST(Math3D, NormalizeOfTinyVectorIsZero)
{
    struct Case
    {
        Vec3 in;
        Vec3 out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-30f, 0, 0}, {0, 0, 0}},  // its square underflows below FLT_MIN
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        Vec3 n = Vec3Normalize(c.in);
        ExpectVec(n, c.out.x, c.out.y, c.out.z);
        // Dividing a zero vector by its own length would give NaN; the function must return zero
        // instead.
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
    }
}

TEST(Math3D, CrossIsLeftHandedFrameConsistent)
{
    ExpectVec(Vec3Cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1);
    // 1*4 - 2*5 + 3*6 = 12.
    EXPECT_FLOAT_EQ(Vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
}
