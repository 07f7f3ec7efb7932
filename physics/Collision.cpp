#include "physics/Collision.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "physics/MatchSettings.h"
#include "physics/DebugLines.h"
#include "platform/crt/Assert.h"

namespace
{
const MatchSettings& Settings()
{
    // Without published settings the pass behaves as the football match it serves.
    static const MatchSettings s_Default;
    return g_pMatchSettings ? *g_pMatchSettings : s_Default;
}

bool IsFootball() { return Settings().m_iMode == MODE_FOOTBALL; }

Vec3 PlaneNormal(const Plane& p) { return {p.a, p.b, p.c}; }

Plane Reversed(const Plane& p) { return {-p.a, -p.b, -p.c, -p.d}; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool IsZero(float v) { return std::bit_cast<uint32_t>(v) << 1 == 0; }  // either sign

// TestBox's reject along x. It reads only the sphere's x, start x and radius and the
// box's centre x and width, so boxes sharing those two share its answer.
bool FarFromBoxAlongX(const SphereBody& sp, const Box& b)
{
    const float r = sp.m_fRadius;
    const Vec3& p = sp.m_vPos;
    const float bx = b.m_vPos.x;
    const float hx = b.m_vSize.x / 2.0f;
    const float minX = bx - hx, maxX = bx + hx;
    const float dx = p.x - bx;
    return (dx > hx + r || dx < -hx - r) && (sp.m_vStartPos.x < bx ? !(p.x + r > minX) : !(p.x - r < maxX));
}

bool IsUpright(const Cylinder& c)
{
    // As == 0 and == 1 on floats, on the bits.
    return IsZero(c.m_vAxis.x) && IsZero(c.m_vAxis.z) && std::bit_cast<uint32_t>(c.m_vAxis.y) == 0x3f800000u;
}

// FarFromUprightPost for a post known to be upright.
bool FarFromPostAxis(const SphereBody& sp, const Cylinder& c, int ci, float reach)
{
    if (sp.m_bInsideCylinder[ci] != 0)
        return false;
    const float dx = sp.m_vPos.x - c.m_vPos.x, dz = sp.m_vPos.z - c.m_vPos.z;
    return dx * dx >= reach || dz * dz >= reach;
}

// TestCylinder's reject of a sphere far from an upright post, outside its hole: exact,
// as about a vertical axis the squared distance q there is at least either horizontal
// offset's square, so every "q <" test fails, and the hole flag it would write is 0.
bool FarFromUprightPost(const SphereBody& sp, const Cylinder& c, int ci, float reach)
{
    return IsUpright(c) && FarFromPostAxis(sp, c, ci, reach);
}

// The largest squared distance from the axis at which a post test can still act.
float PostReach(const Cylinder& c, float r)
{
    const float R = c.m_fOuterRadius;
    const float outerRim = R + RIM_REACH * r;
    return std::max({c.m_fOuterRadiusSq + CYLINDER_RING_SLACK, outerRim * outerRim, (R + r) * (R + r),
                     c.m_fInnerRadiusSq});
}

bool SameRadii(const Cylinder& a, const Cylinder& b)
{
    return SameBits(a.m_fOuterRadius, b.m_fOuterRadius) && SameBits(a.m_fOuterRadiusSq, b.m_fOuterRadiusSq) &&
           SameBits(a.m_fInnerRadiusSq, b.m_fInnerRadiusSq);
}

// The unturned box's face normals, in face order.
constexpr float UNTURNED_NORMALS[PLATFORM_FACES][3] = {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                                                       {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};

// With zero coefficients (of either sign) at finite coordinates, a*x + b*y + c*z + d
// adds only zeros to +-coordinate before d; zeros are absorbed by any other value, and
// into +0 by d = +0, so only d = -0 could keep a zero's sign.
bool IsUnturnedPlane(const Plane& q, int k)
{
    const float* n = UNTURNED_NORMALS[k];
    return q.a == n[0] && q.b == n[1] && q.c == n[2] && std::bit_cast<uint32_t>(q.d) != 0x80000000u;
}

// Every coordinate finite, or a false no: any inf or NaN makes the sum inf or NaN, and a
// sum of finite values that overflows only sends the caller the long way.
bool IsFinite(const Vec3& v) { return std::isfinite(v.x + v.y + v.z); }

// Passes through bodies of its own side; a ball passes every owned body.
bool PassesThrough(const SphereBody& s, int owner)
{
    return owner == s.m_iIndex || (s.m_iKind == BODY_BALL && owner >= 0);
}
}  // namespace

Collision::Collision(PhysicsManager* pPhysics) : m_bSphereTests(true), m_pPhysics(pPhysics)
{
    // Usable before the match's first Reset: restitutions, order and ceiling as Reset
    // gives them, counters zero.
    Reset();
}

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

void Collision::SortOrder(int n)
{
    // Insertion sort by z from the previous pass's order, which one step leaves
    // nearly sorted. Entries before SORTED_FROM never move; equal z keep their order.
    SphereBody* spheres = m_pPhysics->m_pSpheres;
    for (int k = SORTED_FROM + 1; k < n; ++k)
    {
        for (int j = k; j > SORTED_FROM && spheres[m_iOrder[j]].m_vPos.z < spheres[m_iOrder[j - 1]].m_vPos.z; --j)
        {
            int t = m_iOrder[j];
            m_iOrder[j] = m_iOrder[j - 1];
            m_iOrder[j - 1] = t;
        }
    }
}

void Collision::Update()
{
    PhysicsManager& w = *m_pPhysics;
    DRAVIK_ASSERT_MSG(w.m_iSphereCount >= 0 && w.m_iSphereCount <= MAX_SPHERES, "sphere count exceeds the pass order");
    int n = w.m_iSphereCount;
    if (n > MAX_SPHERES)
        n = MAX_SPHERES;
    if (n < 0)
        n = 0;
    SphereBody* spheres = w.m_pSpheres;

    for (int i = 0; i < n; ++i)
        spheres[i].m_iLastCollided = -1;

    SortOrder(n);

    // Which side of each floor a sphere came from decides pairs and floor faces.
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < w.m_iPlatformCount; ++p)
            spheres[i].m_iFloorSide[p] =
                PlaneDotCoord(w.m_Platforms[p].m_WorldPlanes[FACE_FLOOR], spheres[i].m_vStartPos) > 0.0f ? 1 : 0;

    // Entries of spheres neither frozen nor removed: the pass freezes none, thaws none
    // and restores none.
    int live[MAX_SPHERES];  // sphere indices, in the pass's order
    int liveCount = 0;
    for (int i = 0; i < n; ++i)
        if (!(spheres[m_iOrder[i]].m_bFrozen | spheres[m_iOrder[i]].m_bRemoved))
            live[liveCount++] = m_iOrder[i];

    CollectBoxes();
    CollectPosts();
    for (int p = 0; p < w.m_iPlatformCount && p < 4; ++p)
        m_Views[p] = ViewOf(w.m_Platforms[p], m_bCeiling);

    int next = 0;  // live[next] is the first live entry after this one
    for (int i = 0; i < n; ++i)
    {
        int s = m_iOrder[i];
        if (next < liveCount && live[next] == s)
            ++next;
        SphereBody& sp = spheres[s];
        sp.m_bTouchedSurface = 0;
        if (sp.m_vPos.y < REMOVE_HEIGHT)
            sp.m_bRemoved = 1;
        if (sp.m_bFrozen || sp.m_bRemoved)
            continue;

        if (m_bSphereTests)
        {
            // Exact: the entries left out were skipped here, before the cut-off.
            for (int k = next; k < liveCount; ++k)
            {
                int t = live[k];
                const SphereBody& tp = spheres[t];
                if (tp.m_bRemoved)
                    continue;
                // From SORTED_FROM on the entries are in z order: every later one is farther.
                if (i >= SORTED_FROM && tp.m_vPos.z - sp.m_vPos.z > Z_CUTOFF)
                    break;
                TestSpherePair(s, t);
            }
        }

        if (sp.m_iKind == BODY_TARGET)
            continue;

        // A goal's posts and bar stand at one x with one width: while the sphere is far
        // from one of them along x, and so untouched, it is as far from the rest of the run.
        for (int run = 0; run < m_iRunCount; ++run)
        {
            for (int k = m_iRunFirst[run]; k < m_iRunFirst[run + 1]; ++k)
            {
                Box* pBox = m_pLiveBoxes[k];
                if (FarFromBoxAlongX(sp, *pBox))  // exact: TestBox returns, changing nothing
                    break;
                TestBox(s, pBox);
            }
        }
        // The corner posts share their radii: one reach, the same operations on the
        // same values, serves them all.
        float reach = 0.0f;
        for (int c = 0; c < w.m_iCylinderCount; ++c)
        {
            const Cylinder& post = w.m_Cylinders[c];
            if (!m_bRadiiOfPrevious[c])
                reach = PostReach(post, sp.m_fRadius);
            // Exact: TestCylinder returns, changing nothing.
            if (!(m_bUprightPost[c] && FarFromPostAxis(sp, post, c, reach)))
                TestCylinder(s, c);
        }
        for (int a = 0; a < w.m_iArcWallCount; ++a)
            TestArcWall(s, &w.m_ArcWalls[a]);
        // Platforms beyond the fourth take part in no contact.
        for (int p = 0; p < w.m_iPlatformCount && p < 4; ++p)
            TestPlatform(s, p, m_Views[p]);
    }
}

void Collision::CollectBoxes()
{
    // Exact: TestBox returns at once for a frozen or removed box, and nothing in the
    // pass changes a box.
    PhysicsManager& w = *m_pPhysics;
    int live = 0;
    m_iRunCount = 0;
    uint32_t prevX = 0, prevWidth = 0;
    for (int b = 0; b < w.m_iBoxCount; ++b)
    {
        Box& box = w.m_Boxes[b];
        if (box.m_bFrozen | box.m_bRemoved)
            continue;
        const uint32_t x = std::bit_cast<uint32_t>(box.m_vPos.x), width = std::bit_cast<uint32_t>(box.m_vSize.x);
        if (live == 0 || x != prevX || width != prevWidth)
            m_iRunFirst[m_iRunCount++] = live;
        m_pLiveBoxes[live++] = &box;
        prevX = x;
        prevWidth = width;
    }
    m_iRunFirst[m_iRunCount] = live;
}

void Collision::CollectPosts()
{
    const PhysicsManager& w = *m_pPhysics;
    for (int c = 0; c < w.m_iCylinderCount; ++c)
    {
        const Cylinder& post = w.m_Cylinders[c];
        m_bUprightPost[c] = IsUpright(post) ? 1 : 0;
        m_bRadiiOfPrevious[c] = c > 0 && SameRadii(w.m_Cylinders[c - 1], post) ? 1 : 0;
    }
}

Collision::PlatformView Collision::ViewOf(const Platform& pl, bool bCeiling)
{
    PlatformView view;
    view.m_bUnturned = true;
    for (int k = 0; k < PLATFORM_FACES; ++k)
        view.m_bUnturned = view.m_bUnturned && IsUnturnedPlane(pl.m_WorldPlanes[k], k);
    int faceCount = pl.m_iFaceCount > PLATFORM_FACES ? PLATFORM_FACES : pl.m_iFaceCount;
    for (int f = 0; f < faceCount; ++f)
        if (pl.m_bFaceEnabled[f] && (f != FACE_CEILING || bCeiling))
            view.m_uActiveFaces |= static_cast<uint8_t>(1u << f);
    return view;
}

void Collision::TestSpherePair(int s, int t)
{
    PhysicsManager& w = *m_pPhysics;
    SphereBody& a = w.m_pSpheres[s];
    SphereBody& b = w.m_pSpheres[t];

    float R = a.m_fRadius + b.m_fRadius;
    Vec3 d = a.m_vPos - b.m_vPos;
    float distSq = Vec3Dot(d, d);
    if (distSq > R * R)
        return;
    // Spheres that started on different sides of a floor never meet.
    for (int p = 0; p < w.m_iPlatformCount; ++p)
        if (a.m_iFloorSide[p] != b.m_iFloorSide[p])
            return;

    Vec3 n = Vec3Normalize(d);
    float overlap = R - std::sqrt(distSq) + CONTACT_SEPARATION;
    Vec3 sep = n * overlap;

    bool bPinnedS = a.m_iModifier == MODIFIER_PINNED;
    bool bPinnedT = b.m_iModifier == MODIFIER_PINNED || b.m_iKind == BODY_TARGET;
    if (bPinnedS == bPinnedT)
    {
        a.m_vPos += sep * 0.5f;
        b.m_vPos -= sep * 0.5f;
    }
    else if (bPinnedS)
        b.m_vPos -= sep;
    else
        a.m_vPos += sep;

    float dy = a.m_vPos.y - b.m_vPos.y;
    if (dy > R)
        a.m_iRestingOn = t;
    else if (dy < -R)
        b.m_iRestingOn = s;

    if (Vec3Dot(a.m_vVel - b.m_vVel, d) < APPROACH_LIMIT)
        RespondToSphere(s, t);
}

void Collision::RespondToSphere(int i, int j)
{
    PhysicsManager& w = *m_pPhysics;
    SphereBody& a = w.m_pSpheres[i];
    SphereBody& b = w.m_pSpheres[j];

    ++m_iSphereContacts;
    a.m_iLastCollided = j;
    b.m_iLastCollided = i;

    Vec3 vrel = a.m_vVel - b.m_vVel;
    Vec3 n = Vec3Normalize(a.m_vPos - b.m_vPos);
    float vn = Vec3Dot(n, vrel);

    if (a.m_iKind == BODY_PLAYER && b.m_iKind == BODY_PLAYER && a.m_fBumpTime < 0.0f && b.m_fBumpTime < 0.0f)
    {
        float x = std::fabs(BUMP_SCALE * vn);
        if (x > 1.0f)
            x = 1.0f;
        if (x > BUMP_THRESHOLD)
        {
            a.m_fBumpTime = BUMP_TIME;
            b.m_fBumpTime = BUMP_TIME;
        }
    }

    bool bTarget = b.m_iKind == BODY_TARGET;
    float e = w.m_bRestitution ? m_fSphereRestitution : 1.0f;
    if (bTarget)
        e = TARGET_RESTITUTION;

    // Two spheres without mass would divide by zero; they exchange no impulse.
    float invMassSum = a.m_fInvMass + b.m_fInvMass;
    float J = invMassSum > 0.0f ? -(1.0f + e) * vn / invMassSum : 0.0f;
    a.m_vVel += n * (J * a.m_fInvMass);
    b.m_vVel -= n * (J * b.m_fInvMass);

    float ai = Vec3Dot(n, a.m_vSpin);
    float aj = Vec3Dot(n, b.m_vSpin);
    a.m_vSpin += n * (SPIN_EXCHANGE * (aj - ai));
    b.m_vSpin += n * (SPIN_EXCHANGE * (ai - aj));

    if (w.m_bFriction)
    {
        Vec3 m = Vec3Normalize(b.m_vPos - a.m_vPos);
        Vec3 ri = m * a.m_fRadius;
        Vec3 rj = m * -b.m_fRadius;
        Vec3 ui = (a.m_vVel - m * Vec3Dot(m, a.m_vVel)) + Vec3Cross(a.m_vSpin, ri);
        Vec3 uj = (b.m_vVel - m * Vec3Dot(m, b.m_vVel)) + Vec3Cross(b.m_vSpin, rj);
        Vec3 g = uj - ui;
        if (Vec3Dot(g, g) >= SPHERE_FRICTION_SPEED_SQ)
        {
            Vec3 F = Vec3Normalize(g) * (SPHERE_FRICTION * J);
            a.m_vVel += F * a.m_fInvMass;
            b.m_vVel -= F * b.m_fInvMass;
            a.m_vSpin += Vec3Cross(ri, F) * a.m_fInvInertia;
            b.m_vSpin += Vec3Cross(rj, -F) * b.m_fInvInertia;
        }
    }

    if (bTarget)
    {
        a.m_iScore += b.m_iLinked == i ? 2 * TARGET_POINTS : TARGET_POINTS;
        b.m_bRemoved = 1;
    }

    // Possession: a player who touches a ball over the pitch takes it, also from the
    // other player; a ball in a goal mouth or beyond a wall cannot be taken.
    if (IsFootball() && a.m_iKind == BODY_PLAYER && b.m_iKind == BODY_BALL && b.m_bOverPlatform[0] == 1 &&
        b.m_pHolder != &a)
    {
        b.m_pHolder = &a;
        b.m_iLastToucher = i;
        b.m_iBounces = 0;
        b.m_vSpin = {};
    }
}

void Collision::RespondToSurface(int i, RigidBody* pBody, const Plane& plane, bool bSoft, bool bBump)
{
    PhysicsManager& w = *m_pPhysics;
    SphereBody& s = w.m_pSpheres[i];

    if (s.m_bSlamPending)
    {
        s.m_bSlamPending = 0;
        s.m_vVel.y = SLAM_RISE_SPEED;
        g_fShakeTime = SLAM_SHAKE_TIME;
    }

    ++m_iSurfaceContacts;

    // The dribble places a held ball; it keeps no motion of its own.
    if (s.m_iKind == BODY_BALL && s.m_pHolder)
    {
        s.m_vVel = {};
        s.m_vSpin = {};
        return;
    }

    Vec3 n = PlaneNormal(plane);
    Vec3 rc = n * -s.m_fRadius;
    Vec3 P = s.m_vPos - n * PlaneDotCoord(plane, s.m_vPos);
    Vec3 u;
    pBody->GetPointVelocity(&u, P);

    if (bBump && s.m_fBumpTime < 0.0f)
        s.m_fBumpTime = BUMP_TIME;

    float e = 1.0f;
    if (w.m_bRestitution)
    {
        if (bSoft)
            e = SOFT_RESTITUTION;
        else if (n.y > FLOOR_NORMAL_Y)
            e = m_fFloorRestitution;
        else
            e = m_fWallRestitution;
    }

    // A sphere without mass cannot take an impulse; it keeps its motion.
    if (!(s.m_fInvMass > 0.0f))
        return;
    float j = -(1.0f + e) * (Vec3Dot(n, s.m_vVel) - Vec3Dot(n, u)) / s.m_fInvMass;
    s.m_vVel += n * (j * s.m_fInvMass);

    if (w.m_bFriction)
    {
        Vec3 us;
        s.GetPointVelocity(&us, rc);
        Vec3 g = (us - n * Vec3Dot(n, us)) - (u - n * Vec3Dot(n, u));
        if (Vec3Dot(g, g) >= SURFACE_FRICTION_SPEED_SQ)
        {
            Vec3 F = Vec3Normalize(g) * (-SURFACE_FRICTION * j);
            s.m_vVel += F * s.m_fInvMass;
            s.m_vSpin += Vec3Cross(rc, F) * s.m_fInvInertia;
        }
    }
}

void Collision::PushAndRespond(int s, RigidBody* pBody, const Plane& plane, bool bCountBounce)
{
    SphereBody& sp = m_pPhysics->m_pSpheres[s];
    Vec3 n = PlaneNormal(plane);
    float dist = PlaneDotCoord(plane, sp.m_vPos);
    sp.m_vPos += n * (sp.m_fRadius - dist + CONTACT_SEPARATION);
    if (Vec3Dot(n, sp.m_vVel) < LEAVING_SPEED)
    {
        if (bCountBounce && sp.m_iKind == BODY_BALL && !sp.m_pHolder)
            ++sp.m_iBounces;
        sp.m_bTouchedSurface = 1;
        RespondToSurface(s, pBody, plane, false, false);
    }
}

void Collision::TestBox(int s, Box* pBox)
{
    SphereBody& sp = m_pPhysics->m_pSpheres[s];
    const Box& b = *pBox;
    if (b.m_bFrozen || b.m_bRemoved || PassesThrough(sp, b.m_iOwner))
        return;

    const float r = sp.m_fRadius;
    Vec3& p = sp.m_vPos;
    const Vec3& p0 = sp.m_vStartPos;
    const float bx = b.m_vPos.x, by = b.m_vPos.y, bz = b.m_vPos.z;
    const float hx = b.m_vSize.x / 2.0f, hz = b.m_vSize.z / 2.0f;
    const float minX = bx - hx, maxX = bx + hx;
    const float minZ = bz - hz, maxZ = bz + hz;
    const float maxY = by + b.m_vSize.y;

    if (p.y - by - r > b.m_vSize.y)
        return;

    float dx = p.x - bx, dz = p.z - bz;
    // Far from the box along one axis: exact, as every edge and the top and bottom faces
    // below need the centre near along both axes (the near band holds the box's extent,
    // which the faces across that axis need), and the rest are the very tests of the
    // one face along that axis that the sphere could still meet.
    if (FarFromBoxAlongX(sp, b))
        return;
    if ((dz > hz + r || dz < -hz - r) && (p0.z < bz ? !(p.z + r > minZ) : !(p.z - r < maxZ)))
        return;
    bool inX = -hx <= dx && dx <= hx;
    bool inZ = -hz <= dz && dz <= hz;
    bool nearX = -hx - r <= dx && dx <= hx + r;
    bool nearZ = -hz - r <= dz && dz <= hz + r;
    bool fromMinX = p0.x < bx;
    bool fromMinZ = p0.z < bz;
    float y0 = p0.y;

    Plane plane;
    bool bFace = false;
    bool bEdge = false;
    Vec3 P = {};

    if (by < y0 && y0 < maxY)
    {
        if (!b.m_bSolidSides)
            return;
        if (!inX && !inZ && nearX && nearZ)
        {
            P = {Clamp(p.x, minX, maxX), p.y, Clamp(p.z, minZ, maxZ)};
            bEdge = true;
        }
        else
        {
            if (fromMinX && inZ && p.x + r > minX)
            {
                plane = {-1.0f, 0.0f, 0.0f, minX};
                bFace = true;
            }
            else if (!fromMinX && inZ && p.x - r < maxX)
            {
                plane = {1.0f, 0.0f, 0.0f, -maxX};
                bFace = true;
            }
            if (fromMinZ && inX && p.z + r > minZ)
            {
                plane = {0.0f, 0.0f, -1.0f, minZ};
                bFace = true;
            }
            else if (!fromMinZ && inX && p.z - r < maxZ)
            {
                plane = {0.0f, 0.0f, 1.0f, -maxZ};
                bFace = true;
            }
            if (!bFace)
                return;
        }
    }
    else if (y0 >= maxY)
    {
        if (!b.m_bSolidTop)
            return;
        if (inX && inZ && y0 - r >= maxY)
        {
            plane = {0.0f, 1.0f, 0.0f, -maxY};
            bFace = true;
        }
        else if (nearX && nearZ)
        {
            P = {Clamp(p.x, minX, maxX), maxY, Clamp(p.z, minZ, maxZ)};
            bEdge = true;
        }
        else
            return;
    }
    else
    {
        if (!b.m_bSolidBottom)
            return;
        if (inX && inZ && y0 + r <= by)
        {
            plane = {0.0f, -1.0f, 0.0f, by};
            bFace = true;
        }
        else if (nearX && nearZ)
        {
            // Low-box rule: a sphere that has just slid under a low box from the side is
            // put back beside it. A base below the ground would need the root of a
            // negative number; such a box gets no low-box correction.
            float arg = r * r - (by - r) * (by - r);
            if (2.0f * r > by && arg >= 0.0f)
            {
                float wd = std::sqrt(arg) + LOW_BOX_CLEARANCE;
                float dx0 = p0.x - bx, dz0 = p0.z - bz;
                if (-hx - wd < dx && dx < hx + wd && !(-hx - wd < dx0 && dx0 < hx + wd))
                    p.x = fromMinX ? minX - wd : maxX + wd;
                if (-hz - wd < dz && dz < hz + wd && !(-hz - wd < dz0 && dz0 < hz + wd))
                    p.z = fromMinZ ? minZ - wd : maxZ + wd;
            }
            P = {Clamp(p.x, minX, maxX), by, Clamp(p.z, minZ, maxZ)};
            bEdge = true;
        }
        else
            return;
    }

    if (bEdge)
        plane = PlaneFromPointNormal(P, Vec3Normalize(p - P));

    if (PlaneDotCoord(plane, p) > r)
        return;
    PushAndRespond(s, pBox, plane, false);
}

void Collision::TestCylinder(int s, int ci)
{
    SphereBody& sp = m_pPhysics->m_pSpheres[s];
    Cylinder& c = m_pPhysics->m_Cylinders[ci];
    if (c.m_bFrozen || c.m_bRemoved || PassesThrough(sp, c.m_iOwner))
        return;

    const float r = sp.m_fRadius;
    const Vec3& p = sp.m_vPos;
    const Vec3& axis = c.m_vAxis;
    if (FarFromUprightPost(sp, c, ci, PostReach(c, r)))
        return;

    float hgt = PlaneDotCoord(c.m_BasePlane, p);
    if (hgt < 0.0f)
    {
        sp.m_bInsideCylinder[ci] = 0;
        return;
    }

    const float h = c.m_fHeight;
    Vec3 rel = p - c.m_vPos;
    float along = Vec3Dot(rel, axis);
    Vec3 radial = rel - axis * along;
    float q = Vec3Dot(radial, radial);

    bool bAbove = hgt > h;
    if (bAbove)
    {
        sp.m_bInsideCylinder[ci] = q < c.m_fInnerRadiusSq ? 1 : 0;
        if (hgt > h + r)
            return;
    }

    const float R = c.m_fOuterRadius, Rin = c.m_fInnerRadius;
    const float RSq = c.m_fOuterRadiusSq, RinSq = c.m_fInnerRadiusSq;
    Vec3 n;
    Vec3 P;
    float outerRim = R + RIM_REACH * r;
    float innerRim = Rin - RIM_REACH * r;
    // The start's height is needed only over the ring.
    if (RinSq - CYLINDER_RING_SLACK < q && q < RSq + CYLINDER_RING_SLACK &&
        PlaneDotCoord(c.m_BasePlane, sp.m_vStartPos) > h + r)
    {
        n = axis;
        P = p + axis * (h - along);
    }
    else if (bAbove && ((RSq < q && q < outerRim * outerRim) || (innerRim * innerRim < q && q < RSq)))
    {
        float rho = RSq < q ? R : Rin;
        P = c.m_vPos + axis * h + Vec3Normalize(radial) * rho;
        Vec3 e = p - P;
        if (Vec3Dot(e, e) > r * r)
            return;
        n = Vec3Normalize(e);
    }
    else if (q < (R + r) * (R + r) && hgt < h + CYLINDER_TOP_SLACK && sp.m_bInsideCylinder[ci] == 0)
    {
        n = Vec3Normalize(radial);
        P = c.m_vPos + axis * along + n * R;
    }
    else if (q > (Rin - r) * (Rin - r) && hgt < h + CYLINDER_TOP_SLACK && sp.m_bInsideCylinder[ci] == 1)
    {
        n = -Vec3Normalize(radial);
        P = c.m_vPos + axis * along + Vec3Normalize(radial) * Rin;
    }
    else
        return;

    PushAndRespond(s, &c, PlaneFromPointNormal(P, n), true);
}

void Collision::TestArcWall(int s, ArcWall* pWall)
{
    SphereBody& sp = m_pPhysics->m_pSpheres[s];
    const ArcWall& a = *pWall;
    if (PassesThrough(sp, a.m_iOwner))
        return;

    const float r = sp.m_fRadius;
    const float Ra = a.m_fArcRadius;
    const float cd = a.m_fCentreDist;
    // A wall without radius or centre distance has no ellipse to meet.
    if (!(Ra > 0.0f) || !(cd > 0.0f))
        return;
    const Vec3& p = sp.m_vPos;
    if (Vec3Length(p - a.m_vPos) > r + Ra)
        return;

    Vec3 Q = {};
    bool bHit = false;
    for (int k = 1; k <= ARC_SAMPLES && !bHit; ++k)
    {
        float angle = ARC_ANGLE_BASE / static_cast<float>(k);
        Q = {p.x + r * std::cos(angle), 0.0f, p.z + r * std::sin(angle)};
        bHit = Vec3Length(a.m_vEndA - Q) + Vec3Length(a.m_vEndB - Q) <= 2.0f * Ra;
    }
    if (!bHit)
        return;

    Vec3 u = Q - a.m_vPos;
    // A sample beyond the arc radius along z would need the root of a negative number;
    // it meets the ellipse at its end instead.
    float arg = 1.0f - u.z * u.z / (Ra * Ra);
    float X = cd * std::sqrt(arg > 0.0f ? arg : 0.0f);
    if (u.x < 0.0f)
        X = -X;
    Vec3 P = {a.m_vPos.x + X, 0.0f, Q.z};

    g_DebugLines.Write("Collision", 574, "DAMNIT %f", Vec3Length(Q - P));
    g_DebugLines.Write("Collision", 578, "FLOATBOG %f", Vec3Length(P - a.m_vEndA) + Vec3Length(P - a.m_vEndB));
    g_DebugLines.Write("Collision", 585, "vPoint %f %f %f", P.x, P.y, P.z);

    Vec3 n = Vec3Normalize({(Ra / cd) * X, 0.0f, (cd / Ra) * u.z});
    Plane plane = PlaneFromPointNormal(P, n);
    float dist = PlaneDotCoord(plane, sp.m_vPos);
    sp.m_vPos += n * (r - dist + CONTACT_SEPARATION);
    if (Vec3Dot(n, sp.m_vVel) < LEAVING_SPEED)
        RespondToSurface(s, pWall, plane, false, false);
}

void Collision::TestPlatform(int s, int j)
{
    TestPlatform(s, j, ViewOf(m_pPhysics->m_Platforms[j], m_bCeiling));
}

void Collision::TestPlatform(int s, int j, const PlatformView& view)
{
    PhysicsManager& w = *m_pPhysics;
    SphereBody& sp = w.m_pSpheres[s];
    Platform& pl = w.m_Platforms[j];
    if (pl.m_bFrozen || pl.m_bRemoved)
        return;

    const float r = sp.m_fRadius;
    const Vec3& p = sp.m_vPos;
    const Vec3& p0 = sp.m_vStartPos;
    int faceCount = pl.m_iFaceCount;
    if (faceCount > PLATFORM_FACES)
        faceCount = PLATFORM_FACES;

    const Plane* planes = pl.m_WorldPlanes;
    const bool bShort = view.m_bUnturned && IsFinite(p + p0);  // both finite, or the long way
    float dist[PLATFORM_FACES];
    if (bShort)
    {
        // Exact, as IsUnturnedPlane shows.
        dist[FACE_FLOOR] = p.y + planes[FACE_FLOOR].d;
        dist[FACE_CEILING] = -p.y + planes[FACE_CEILING].d;
        dist[FACE_X_MIN] = p.x + planes[FACE_X_MIN].d;
        dist[FACE_X_MAX] = -p.x + planes[FACE_X_MAX].d;
        dist[FACE_Z_MIN] = p.z + planes[FACE_Z_MIN].d;
        dist[FACE_Z_MAX] = -p.z + planes[FACE_Z_MAX].d;
    }
    else
    {
        for (int k = 0; k < PLATFORM_FACES; ++k)
            dist[k] = PlaneDotCoord(planes[k], p);
    }
    if (faceCount == PLATFORM_FACES)
        std::memcpy(sp.m_fFaceDist[j], dist, sizeof(dist));
    else
        for (int k = 0; k < faceCount; ++k)
            sp.m_fFaceDist[j][k] = dist[k];

    bool o[PLATFORM_FACES] = {};
    if (bShort)
    {
        o[FACE_X_MIN] = p0.x + planes[FACE_X_MIN].d < 0.0f;
        o[FACE_X_MAX] = -p0.x + planes[FACE_X_MAX].d < 0.0f;
        o[FACE_Z_MIN] = p0.z + planes[FACE_Z_MIN].d < 0.0f;
        o[FACE_Z_MAX] = -p0.z + planes[FACE_Z_MAX].d < 0.0f;
    }
    else
    {
        for (int k = FACE_X_MIN; k <= FACE_Z_MAX; ++k)
            o[k] = PlaneDotCoord(planes[k], p0) < 0.0f;
    }

    bool bOver = !(o[2] | o[3] | o[4] | o[5]);
    sp.m_bOverPlatform[j] = bOver ? 1 : 0;
    sp.m_bInsidePlatform[j] =
        ((dist[0] >= 0.0f) & (dist[2] >= -r) & (dist[3] >= -r) & (dist[4] >= -r) & (dist[5] >= -r)) ? 1 : 0;

    // Exact: over the footprint from above, away from the floor's edge band, the walk
    // below meets each face at its stored distance until a first push, and acts only
    // where that is < r.
    float reach = -RIM_REACH * r;
    const bool bEdgeBand =
        -r < dist[0] && dist[0] < r && dist[2] > reach && dist[3] > reach && dist[4] > reach && dist[5] > reach;
    if (bOver && !bEdgeBand && sp.m_iFloorSide[j] == 1)
    {
        unsigned near = 0;
        for (int f = 0; f < PLATFORM_FACES; ++f)
            near |= (dist[f] < r ? 1u : 0u) << f;
        if (!(near & view.m_uActiveFaces))
            return;
    }
    WalkPlatformFaces(s, j, view, dist, o, bOver, bEdgeBand);
}

void Collision::WalkPlatformFaces(int s, int j, const PlatformView& view, const float* dist, const bool* o, bool bOver,
                                  bool bEdgeBand)
{
    PhysicsManager& w = *m_pPhysics;
    SphereBody& sp = w.m_pSpheres[s];
    Platform& pl = w.m_Platforms[j];
    const MatchSettings& settings = Settings();
    const bool bFootball = settings.m_iMode == MODE_FOOTBALL;
    const int players = settings.m_iPlayerCount;
    const float r = sp.m_fRadius;
    Vec3& p = sp.m_vPos;
    int faceCount = pl.m_iFaceCount;
    if (faceCount > PLATFORM_FACES)
        faceCount = PLATFORM_FACES;

    const bool inZ = -GOAL_HALF_WIDTH < p.z && p.z < GOAL_HALF_WIDTH;
    const bool inX = -GOAL_HALF_WIDTH < p.x && p.x < GOAL_HALF_WIDTH;
    // The goal window of each wall: the end walls open in the middle; the side walls
    // only with player counts football does not use.
    auto window = [&](int f) {
        if (f == FACE_X_MIN || f == FACE_X_MAX)
            return inZ;
        if (f == FACE_Z_MIN)
            return inX && players >= 4;
        return inX && players != 2;
    };

    // Floor-edge search: the point of the floor's edge nearest the centre, for a
    // sphere within r of the floor whose centre lies beyond a wall at a goal mouth.
    Vec3 P = p;
    bool bEdge = false;
    if (bEdgeBand)
    {
        for (int k = FACE_X_MIN; k <= FACE_Z_MAX; ++k)
        {
            if (!pl.m_bWallFace[k] || !(dist[k] < 0.0f))
                continue;
            if (bFootball && !window(k))
                break;
            P = P - PlaneNormal(pl.m_WorldPlanes[k]) * dist[k];
            bEdge = true;
        }
        if (bEdge)
            P = P - PlaneNormal(pl.m_WorldPlanes[FACE_FLOOR]) * dist[0];
    }

    bool bPushed = false;  // the centre has moved since dist was computed
    for (int f = 0; f < faceCount; ++f)
    {
        if (!(view.m_uActiveFaces >> f & 1u))  // disabled, or the ceiling without m_bCeiling
            continue;

        Plane plane;
        bool bFacePlane = false;  // plane is this face's world plane as it stands
        bool bWall = f >= FACE_X_MIN;
        if (bEdge)
        {
            Vec3 e = p - P;
            if (Vec3Dot(e, e) > r * r)
                return;
            plane = PlaneFromPointNormal(P, Vec3Normalize(e));
        }
        else if (bWall)
        {
            if (sp.m_iFloorSide[j] != 1)
                continue;
            if (bOver)
            {
                plane = pl.m_WorldPlanes[f];
                bFacePlane = true;
            }
            else
            {
                bool bCrossed = f <= FACE_X_MAX ? (o[4] || o[5]) : (o[2] || o[3]);
                if (!o[f] || bCrossed)
                    continue;
                // Met from outside, after passing the wall (a ball behind a goal mouth).
                plane = Reversed(pl.m_WorldPlanes[f]);
            }
        }
        else if (f == FACE_FLOOR)
        {
            if (!bOver)
                continue;
            bFacePlane = sp.m_iFloorSide[j] == 1;
            plane = bFacePlane ? pl.m_WorldPlanes[f] : Reversed(pl.m_WorldPlanes[f]);
        }
        else
        {
            plane = pl.m_WorldPlanes[f];
            bFacePlane = true;
        }

        // Exact: the same plane at the same centre gives the distance computed above.
        float d = bFacePlane && !bPushed ? dist[f] : PlaneDotCoord(plane, p);
        if (!(d < r))
            continue;

        bool bMouth = false;
        if (bFootball && bWall && !bEdge && 0.0f < p.y && p.y < GOAL_HEIGHT && window(f))
        {
            if (sp.m_iKind != BODY_PLAYER)
            {
                sp.m_iGoalOwner = pl.m_iFaceOwner[f];
                continue;
            }
            bMouth = true;
        }

        Vec3 n = PlaneNormal(plane);
        float ws = 0.0f;
        if (pl.m_vSpin.y > PLATFORM_SPIN_LIMIT)
        {
            Vec3 Q = p - n * d;
            ws = Vec3Dot(n, Vec3Cross(pl.m_vSpin, Q));
        }

        float vn = Vec3Dot(n, sp.m_vVel);
        p += n * (r - d + CONTACT_SEPARATION);
        bPushed = true;
        sp.m_iPlatform = j;

        if (!(vn - ws >= LEAVING_SPEED))
        {
            if (f == FACE_FLOOR || bEdge)
            {
                if (vn - ws < -GENTLE_LANDING)
                    RespondToSurface(s, &pl, plane, false, false);
                else
                {
                    // Gentle landing: no bounce, the normal velocity is simply removed.
                    sp.m_vVel = sp.m_vVel - n * vn;
                    ++m_iRestingContacts;
                }
            }
            else
            {
                if (bMouth)
                    pl.m_fMouthFlash[f] = 1.0f;
                else
                    w.m_Platforms[0].m_fWallFlash[f] = 1.0f;
                if (sp.m_iKind == BODY_BALL && !sp.m_pHolder)
                    ++sp.m_iBounces;
                sp.m_bTouchedSurface = 1;
                RespondToSurface(s, &pl, plane, false, false);
            }
        }

        if (bEdge)
            return;
    }
}
