// The non-inline matrix operations: inverse, look-at and perspective.
#include "platform/math/Math3D.h"

// Computes the three matrices too long to sit inline: a general inverse by cofactors, a
// left-handed view matrix and a perspective projection. Each works on its arguments alone and
// shares no state. The inverse builds its result in a local before copying it out, so out may
// point at the input matrix. The view matrix leans on Vec3Normalize for its degenerate cases.
bool MatrixInverse(Matrix4* out, float* det, const Matrix4& a)
{
    const float(*m)[4] = a.m;
    // Cofactors of the first column block, by 2x2 sub-determinants of the lower rows.
    float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];

    float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];

    // Laplace expansion over row pairs: s0 to s5 are the 2x2 minors of rows 0 and 1, c0 to c5
    // those of rows 2 and 3. For a scaling by 2, 3, 4, s0 is 6 and c5 is 4, so d is 24 and
    // r.m[0][0] becomes 3 * 4 / 24 = 0.5.
    float d = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det)
        *det = d;
    // Only an exact zero, an infinity or a NaN is refused; a tiny determinant still goes on to the
    // division.
    if (d == 0.0f || !std::isfinite(d))
        return false;
    float inv = 1.0f / d;

    Matrix4 r;
    r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * inv;
    r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * inv;
    r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * inv;
    r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * inv;

    r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * inv;
    r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * inv;
    r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * inv;
    r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * inv;

    r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * inv;
    r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * inv;
    r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * inv;
    r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * inv;

    r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * inv;
    r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * inv;
    r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * inv;
    r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * inv;
    *out = r;
    return true;
}

Matrix4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    Vec3 zaxis = Vec3Normalize(at - eye);
    // With up parallel to the view direction the cross product is zero and Vec3Normalize keeps it
    // zero, so xaxis and yaxis vanish and the matrix is singular, but free of NaN.
    Vec3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
    Vec3 yaxis = Vec3Cross(zaxis, xaxis);
    // The last row moves the eye to the origin: from (0, 0, -5) looking at (0, 0, 0), it is (0, 0,
    // 5, 1), so the target lands at z = 5.
    return {{{xaxis.x, yaxis.x, zaxis.x, 0.0f},
             {xaxis.y, yaxis.y, zaxis.y, 0.0f},
             {xaxis.z, yaxis.z, zaxis.z, 0.0f},
             {-Vec3Dot(xaxis, eye), -Vec3Dot(yaxis, eye), -Vec3Dot(zaxis, eye), 1.0f}}};
}

Matrix4 MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf)
{
    float yscale = 1.0f / std::tan(fovy * 0.5f);
    float xscale = yscale / aspect;
    // w receives view z, so depth is q * (z - zn) / z. With zn 1 and zf 101, q is 1.01: z = 1
    // gives 0 and z = 101 gives 1. zn and zf must differ.
    float q = zf / (zf - zn);
    return {{{xscale, 0.0f, 0.0f, 0.0f},
             {0.0f, yscale, 0.0f, 0.0f},
             {0.0f, 0.0f, q, 1.0f},
             {0.0f, 0.0f, -zn * q, 0.0f}}};
}
