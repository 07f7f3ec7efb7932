// Single-precision vector, matrix, quaternion and plane arithmetic for the whole game.
//
// Conventions: matrices are row-major and multiply row vectors on the left, so the
// translation sits in row 3 and A * B applies A first; the frame is left-handed with
// y up. Every operation is plain float arithmetic in a fixed order, so a seeded match
// replays bit for bit on any build compiled with -ffp-contract=off.
#pragma once

#include <cfloat>
#include <cmath>

struct Vec3
{
    float x, y, z;
};

struct Vec4
{
    float x, y, z, w;
};

struct Quat
{
    float x, y, z, w;
};

struct Plane
{
    float a, b, c, d;
};

struct Matrix4
{
    float m[4][4];
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, const Vec3& a) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator/(const Vec3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vec3& operator+=(Vec3& a, const Vec3& b) { a.x += b.x; a.y += b.y; a.z += b.z; return a; }
inline Vec3& operator-=(Vec3& a, const Vec3& b) { a.x -= b.x; a.y -= b.y; a.z -= b.z; return a; }
inline Vec3& operator*=(Vec3& a, float s) { a.x *= s; a.y *= s; a.z *= s; return a; }

inline float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 Vec3Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Vec3LengthSq(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Vec3Length(const Vec3& v) { return std::sqrt(Vec3LengthSq(v)); }

// A vector too short to have a direction normalises to zero instead of NaN, which is
// what lets the physics normalise contact normals without guarding every call.
inline Vec3 Vec3Normalize(const Vec3& v)
{
    float lenSq = Vec3LengthSq(v);
    if (!(lenSq > FLT_MIN))
        return {0.0f, 0.0f, 0.0f};
    float inv = 1.0f / std::sqrt(lenSq);
    return {v.x * inv, v.y * inv, v.z * inv};
}

// (v, 1) * M.
inline Vec4 Vec3Transform(const Vec3& v, const Matrix4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}

// (v, 1) * M, divided by the resulting w.
inline Vec3 Vec3TransformCoord(const Vec3& v, const Matrix4& m)
{
    Vec4 r = Vec3Transform(v, m);
    float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

// (v, 0) * M: directions ignore the translation.
inline Vec3 Vec3TransformNormal(const Vec3& v, const Matrix4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

inline Vec4 Vec4Transform(const Vec4& v, const Matrix4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

inline Matrix4 MatrixIdentity()
{
    return {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// A * B: a row vector times the result is transformed by A, then by B.
// Row i of the product is a[i][0] * row 0 of b + ... + a[i][3] * row 3, summed left to
// right. Four lanes at a time it is the same products and sums in the same order as
// the element formula, so the result is bit for bit the scalar one, at a quarter of
// the instructions.
inline Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b)
{
    typedef float Row __attribute__((vector_size(16)));
    Row b0, b1, b2, b3;
    __builtin_memcpy(&b0, b.m[0], sizeof b0);
    __builtin_memcpy(&b1, b.m[1], sizeof b1);
    __builtin_memcpy(&b2, b.m[2], sizeof b2);
    __builtin_memcpy(&b3, b.m[3], sizeof b3);
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
    {
        Row row = a.m[i][0] * b0 + a.m[i][1] * b1 + a.m[i][2] * b2 + a.m[i][3] * b3;
        __builtin_memcpy(r.m[i], &row, sizeof row);
    }
    return r;
}

inline Matrix4 operator*(const Matrix4& a, const Matrix4& b) { return MatrixMultiply(a, b); }

inline Matrix4 MatrixTranspose(const Matrix4& a)
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

// Writes the inverse and returns true; a singular matrix returns false and leaves *out
// alone, so a caller can keep its previous matrix. det, when given, receives the
// determinant either way.
bool MatrixInverse(Matrix4* out, float* det, const Matrix4& m);

inline Matrix4 MatrixScaling(float sx, float sy, float sz)
{
    return {{{sx, 0.0f, 0.0f, 0.0f}, {0.0f, sy, 0.0f, 0.0f}, {0.0f, 0.0f, sz, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

inline Matrix4 MatrixTranslation(float x, float y, float z)
{
    return {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {x, y, z, 1.0f}}};
}

// Left-handed rotation about +y: looking down from +y, positive angles turn x towards -z.
inline Matrix4 MatrixRotationY(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    return {{{c, 0.0f, -s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// The rotation of a unit quaternion, in the same row-vector convention; for a rotation
// about y it equals MatrixRotationY of the same angle.
inline Matrix4 MatrixRotationQuaternion(const Quat& q)
{
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {{{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f},
             {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f},
             {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f},
             {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// View matrix of an eye looking at a target: the target lands on the view's +z axis.
Matrix4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);

// Left-handed projection: view-space z in [zn, zf] maps to depth [0, 1].
Matrix4 MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);

inline Plane PlaneFromPointNormal(const Vec3& p, const Vec3& n)
{
    return {n.x, n.y, n.z, -Vec3Dot(p, n)};
}

inline float PlaneDotCoord(const Plane& pl, const Vec3& v) { return pl.a * v.x + pl.b * v.y + pl.c * v.z + pl.d; }
inline float PlaneDotNormal(const Plane& pl, const Vec3& v) { return pl.a * v.x + pl.b * v.y + pl.c * v.z; }

// The plane as a row four-vector times M. To carry a plane by a transform T, pass the
// transpose of T's inverse.
inline Plane PlaneTransform(const Plane& pl, const Matrix4& m)
{
    Vec4 r = Vec4Transform({pl.a, pl.b, pl.c, pl.d}, m);
    return {r.x, r.y, r.z, r.w};
}

inline Quat QuatIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

// Hamilton product a (x) b.
inline Quat QuatMultiply(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// A quaternion too short to have a direction normalises to zero, as vectors do.
inline Quat QuatNormalize(const Quat& q)
{
    float lenSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(lenSq > FLT_MIN))
        return {0.0f, 0.0f, 0.0f, 0.0f};
    float inv = 1.0f / std::sqrt(lenSq);
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}
