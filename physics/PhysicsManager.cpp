#include "physics/PhysicsManager.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>

#include "physics/MatchSettings.h"
#include "physics/DebugLines.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

namespace
{
// Counts attraction evaluations for the whole program's life, as the pull acts on
// every tenth of them.
int g_iAttractionCalls = 0;

// The match's settings; before the game object publishes them the world behaves as
// the football match it serves (the record's own defaults), as the collision pass does.
const MatchSettings& Settings()
{
    static const MatchSettings s_Default;
    return g_pMatchSettings ? *g_pMatchSettings : s_Default;
}

int PlayerCount() { return Settings().m_iPlayerCount; }

int GameMode() { return Settings().m_iMode; }

Vec3 PlaneNormal(const Plane& p) { return {p.a, p.b, p.c}; }

bool IsPlusZero(float v) { return std::bit_cast<uint32_t>(v) == 0u; }

bool IsPlusZero(const Vec3& v) { return IsPlusZero(v.x) && IsPlusZero(v.y) && IsPlusZero(v.z); }

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Adding +0 keeps every value's bits but -0's (and a NaN's payload may quieten).
bool KeepsBitsPlusZero(const Vec3& v)
{
    return SameBits(v.x + 0.0f, v.x) && SameBits(v.y + 0.0f, v.y) && SameBits(v.z + 0.0f, v.z);
}

// The last stage's orientation update from spin w over the step h.
Quat AdvanceOrientation(const Quat& q, const Vec3& w, float h)
{
    Quat dq = {0.5f * (w.x * q.w + w.y * q.z - w.z * q.y),
               0.5f * (w.y * q.w + w.z * q.x - w.x * q.z),
               0.5f * (w.z * q.w + w.x * q.y - w.y * q.x),
               -0.5f * (w.x * q.x + w.y * q.y + w.z * q.z)};
    return QuatNormalize({q.x + h * dq.x, q.y + h * dq.y, q.z + h * dq.z, q.w + h * dq.w});
}

bool SameBits(const Quat& a, const Quat& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// A pitch at rest at the origin with an upright floor (football's): its point velocity
// is +0 at every finite point, and the sliding term's floor-plane offset of a finite
// centre is finite, so taking that velocity away changes no bit.
bool IsStillUpright(const Platform& p)
{
    static_assert(PLATFORM_SPIN_LIMIT >= 0.0f, "a still pitch takes no radial friction");
    return IsPlusZero(p.m_vVel.x) && IsPlusZero(p.m_vVel.y) && IsPlusZero(p.m_vVel.z) &&
           IsPlusZero(p.m_vSpin.x) && IsPlusZero(p.m_vSpin.y) && IsPlusZero(p.m_vSpin.z) &&
           p.m_vPos.x == 0.0f && p.m_vPos.y == 0.0f && p.m_vPos.z == 0.0f && p.m_vFloorNormal.x == 0.0f &&
           p.m_vFloorNormal.y == 1.0f && p.m_vFloorNormal.z == 0.0f;
}
}  // namespace

PhysicsManager::PhysicsManager()
{
    // Every record starts with inverse mass 1, not resting, colour fades idle (the
    // members' initialisers); counts and switches are zero until Reset.
    m_pSpheres = new SphereBody[MAX_SPHERES];
}

PhysicsManager::~PhysicsManager()
{
    delete[] m_pSpheres;
    m_pSpheres = nullptr;
}

void PhysicsManager::Reset(float maxSpeed, float gravity)
{
    m_iSphereCount = 0;
    m_iBoxCount = 0;
    m_iCylinderCount = 0;
    m_iPlatformCount = 0;
    m_iArcWallCount = 0;
    m_iMovingCount = 0;
    m_iSpinMode = 0;

    m_bAttraction = 0;
    m_bSprings = 0;
    m_bGravity = 1;
    m_bFriction = 1;
    m_bRestitution = 1;

    m_fAttraction = ATTRACTION_STRENGTH;
    m_fMaxSpeed = maxSpeed;
    m_fMaxSpeedSq = maxSpeed * maxSpeed;
    m_fDt = STEP_TIME;
    m_fGravity = gravity;

    for (Vec3& f : m_vInputForce)
        f = {};
}

void PhysicsManager::AppendMoving(RigidBody* body, int sphere)
{
    DRAVIK_ASSERT_MSG(m_iMovingCount < MAX_MOVING, "moving-body list is full");
    if (m_iMovingCount >= MAX_MOVING)
        return;
    m_iMovingSphere[m_iMovingCount] = sphere;
    m_pMoving[m_iMovingCount++] = body;
}

SphereBody* PhysicsManager::AddSphere()
{
    DRAVIK_ASSERT_MSG(m_iSphereCount < MAX_SPHERES, "sphere capacity exceeded");
    bool bSpare = m_iSphereCount >= MAX_SPHERES;
    SphereBody* s = bSpare ? &m_SpareSphere : &m_pSpheres[m_iSphereCount];
    int index = bSpare ? MAX_SPHERES : m_iSphereCount;
    if (!bSpare)
    {
        ++m_iSphereCount;
        AppendMoving(s, index);
    }

    s->Init(index);
    s->m_fInvMass = 1.0f;
    s->m_fRadius = 2.0f;
    s->m_iKind = BODY_NEUTRAL;
    s->m_vScale = {1.0f, 1.0f, 1.0f};

    s->m_fBumpTime = -1.0f;
    s->m_fLandingTime = -1.0f;
    for (float& t : s->m_fTimers)
        t = -1.0f;
    s->m_fKickAge = -10.0f;
    s->m_fTouchTime = 1000000.0f;
    s->m_iLinked = SPHERE_UNLINKED;
    s->m_iPlatform = 0;
    s->m_iRestingOn = -1;
    s->m_iLastToucher = -1;
    s->m_iGoalOwner = -1;
    s->m_iTouchOwner = -1;
    s->m_iLastCollided = -1;
    for (uint8_t& b : s->m_bInsideCylinder)
        b = 0;
    for (int p = 0; p < MAX_PLATFORMS; ++p)
    {
        s->m_iFloorSide[p] = 0;
        s->m_bOverPlatform[p] = 0;
        for (float& d : s->m_fFaceDist[p])
            d = 0.0f;
        // m_bInsidePlatform keeps its contents.
    }
    s->m_pHolder = nullptr;
    s->m_bScored = 0;
    s->m_iOwnGoals = 0;
    s->m_iScore = 0;
    s->m_iModifier = 0;
    for (int& m : s->m_iModifiers)
        m = 0;
    s->m_iBounces = 0;
    s->m_iGotBallCount = 0;
    s->m_iKickCount = 0;
    s->m_bTouchedSurface = 0;
    s->m_bNoGravity = 0;
    s->m_bHover = 0;
    s->m_bLift = 0;
    s->m_bSlamPending = 0;
    s->m_bKicked = 0;

    // Exactly one draw per sphere: the set-up's order of creations is part of every
    // match's random sequence.
    s->m_fPhase = static_cast<float>(CrtRand()) * (1.0f / 32767.0f);
    return s;
}

Box* PhysicsManager::AddBox(float sizeX, float sizeY, float sizeZ)
{
    DRAVIK_ASSERT_MSG(m_iBoxCount < MAX_BOXES, "box capacity exceeded");
    bool bSpare = m_iBoxCount >= MAX_BOXES;
    Box* b = bSpare ? &m_SpareBox : &m_Boxes[m_iBoxCount];
    int index = bSpare ? MAX_BOXES : m_iBoxCount++;

    b->Init(index);
    b->m_vSize = {sizeX, sizeY, sizeZ};
    b->m_vScale = b->m_vSize;
    b->m_mScale = MatrixScaling(sizeX, sizeY, sizeZ);
    b->m_bDrawTop = 1;
    b->m_bSolidTop = 1;
    b->m_bSolidSides = 1;
    b->m_bSolidBottom = 0;
    b->m_iOwner = -1;
    return b;
}

Cylinder* PhysicsManager::AddCylinder(float radius, float height, int shape)
{
    DRAVIK_ASSERT_MSG(m_iCylinderCount < MAX_CYLINDERS, "cylinder capacity exceeded");
    DRAVIK_ASSERT_MSG(shape >= 0 && shape < CYLINDER_SHAPES, "cylinder shape must be 0 to 4");
    if (shape < 0 || shape >= CYLINDER_SHAPES)
        shape = 0;
    bool bSpare = m_iCylinderCount >= MAX_CYLINDERS;
    Cylinder* c = bSpare ? &m_SpareCylinder : &m_Cylinders[m_iCylinderCount];
    int index = bSpare ? MAX_CYLINDERS : m_iCylinderCount++;

    c->Init(index);
    c->m_fOuterRadius = radius;
    c->m_fInnerRadius = radius * CYLINDER_INNER_RATIO[shape];
    c->m_fHeight = height;
    c->m_fOuterRadiusSq = c->m_fOuterRadius * c->m_fOuterRadius;
    c->m_fInnerRadiusSq = c->m_fInnerRadius * c->m_fInnerRadius;
    c->m_iOwner = -1;
    c->m_vScale = {radius, height, radius};
    c->m_mScale = MatrixScaling(radius, height, radius);
    c->m_Fades[0].Set(0.5f, 0.5f, 0.5f, 1.0f);
    c->m_Fades[1].Set(1.0f, 1.0f, 1.0f, 1.0f);
    return c;
}

Platform* PhysicsManager::AddPlatform(float sizeX, float sizeZ, float sizeY)
{
    DRAVIK_ASSERT_MSG(m_iPlatformCount < MAX_PLATFORMS, "platform capacity exceeded");
    bool bSpare = m_iPlatformCount >= MAX_PLATFORMS;
    Platform* p = bSpare ? &m_SparePlatform : &m_Platforms[m_iPlatformCount];
    int index = bSpare ? MAX_PLATFORMS : m_iPlatformCount++;
    // Only the first platform after a reset moves with the integrator.
    if (!bSpare && m_iPlatformCount == 1)
        AppendMoving(p, -1);

    p->Init(index);
    p->m_bResting = 0;
    for (int i = 0; i < 4; ++i)
    {
        p->m_vTexScale[i] = 1.0f;
        p->m_vTexOffset[i] = 0.0f;
    }
    p->m_vSize = {sizeX, sizeY, sizeZ};
    p->m_vMin = {-sizeX / 2.0f, 0.0f, -sizeZ / 2.0f};
    p->m_vMax = {sizeX / 2.0f, sizeY, sizeZ / 2.0f};
    p->UpdateLocalPlanes();
    for (int f = 0; f < PLATFORM_FACES; ++f)
    {
        p->m_bFaceEnabled[f] = f == FACE_FLOOR ? 1 : 0;
        p->m_bWallFace[f] = f >= FACE_X_MIN ? 1 : 0;
        p->m_fWallFlash[f] = -1.0f;
        p->m_fMouthFlash[f] = -1.0f;
        p->m_iFaceOwner[f] = 0;
    }
    p->m_vScale = {sizeX, 1.0f, sizeZ};
    p->m_vFloorNormal = {0.0f, 1.0f, 0.0f};
    p->m_iFaceCount = PLATFORM_FACES;
    return p;
}

ArcWall* PhysicsManager::AddArcWall(const Vec3& endA, const Vec3& endB, float radius, float value)
{
    DRAVIK_ASSERT_MSG(m_iArcWallCount < MAX_ARC_WALLS, "arc-wall capacity exceeded");
    bool bSpare = m_iArcWallCount >= MAX_ARC_WALLS;
    ArcWall* w = bSpare ? &m_SpareArcWall : &m_ArcWalls[m_iArcWallCount];
    int index = bSpare ? MAX_ARC_WALLS : m_iArcWallCount++;

    w->Init(index);
    w->m_vEndA = endA;
    w->m_vEndB = endB;
    w->m_fArcRadius = radius;
    w->m_fArcValue = value;
    float h = std::fabs(endA.z - endB.z) * 0.5f;
    float arg = radius * radius - h * h;
    DRAVIK_ASSERT_MSG(arg >= 0.0f, "arc radius must be at least half the distance of the end points");
    // A too-short radius degenerates to a flat wall instead of a NaN centre distance.
    float d = arg > 0.0f ? std::sqrt(arg) : 0.0f;
    w->m_fHalfChord = h;
    w->m_fCentreDist = d;
    w->m_vScale = {d, value, radius};
    w->m_mScale = MatrixScaling(d, value, radius);
    w->m_iOwner = -1;
    g_DebugLines.Write("PhysicsManager", 289, "%f %f %f", radius, d, h);
    return w;
}

void PhysicsManager::StartTrails()
{
    for (int i = 0; i < m_iSphereCount; ++i)
    {
        m_pSpheres[i].UpdateSphereInertia();
        m_pSpheres[i].m_vStartPos = m_pSpheres[i].m_vPos;
    }
    int players = PlayerCount();
    for (int i = 0; i < players && i < TRAIL_BALL_SLOT && i < m_iSphereCount; ++i)
        for (Vec3& point : m_vTrails[i])
            point = m_pSpheres[i].m_vPos;
}

void PhysicsManager::ShiftTrail(int slot, const Vec3& newest)
{
    for (int k = TRAIL_LENGTH - 1; k > 0; --k)
        m_vTrails[slot][k] = m_vTrails[slot][k - 1];
    m_vTrails[slot][0] = newest;
}

bool PhysicsManager::IsStillOrientation(int j, float h)
{
    StillOrientation& c = m_StillOrient[j];
    const Quat& q = m_pMoving[j]->m_qOrient;
    if (c.m_bValid && SameBits(c.m_qOrient, q) && SameBits(c.m_fDt, h))
        return true;
    // The caller has checked the spin is +0: the update it would run is this one.
    if (!SameBits(AdvanceOrientation(q, m_pMoving[j]->m_vSpin, h), q))
        return false;
    c = {true, q, h};
    return true;
}

bool PhysicsManager::StaysStill(int j, float h)
{
    const RigidBody& b = *m_pMoving[j];
    const int sphere = m_iMovingSphere[j];
    // No evaluation gives it a force: a frozen sphere's is cleared after each one, but
    // the stacked-sphere exchange writes the spins of both spheres of a stack; the
    // pitch gets one only from the spin drive, and +0 torque times a finite inverse
    // inertia adds a zero to +0.
    if (sphere >= 0)
    {
        if (!b.m_bFrozen || IsStacked(sphere))
            return false;
    }
    else if (m_iSpinMode != 0 || !std::isfinite(b.m_fInvInertia))
        return false;
    // At rest: every stage increment is then +0 (h > 0), every blended velocity and
    // spin +0, and each position moves by +0.
    return IsPlusZero(b.m_vVel) && IsPlusZero(b.m_vSpin) && KeepsBitsPlusZero(b.m_vPos) &&
           IsStillOrientation(j, h);
}

bool PhysicsManager::IsStacked(int sphere) const
{
    if (m_iStacksInStep == 0)
        return false;
    for (int i = 0; i < m_iSphereCount; ++i)
    {
        const int j = m_pSpheres[i].m_iRestingOn;
        if (j >= 0 && j < m_iSphereCount && (i == sphere || j == sphere))
            return true;
    }
    return false;
}

void PhysicsManager::Step()
{
    static_assert(RKN_SIXTH > 0.0f, "a blend of +0 increments stays +0");
    const float h = m_fDt;

    // Only the collision pass sets who rests on whom: one look serves the whole step.
    m_iStacksInStep = 0;
    for (int i = 0; i < m_iSphereCount; ++i)
    {
        const int j = m_pSpheres[i].m_iRestingOn;
        if (j >= 0 && j < m_iSphereCount)
            m_iStacksInStep = 1;
    }

    // Bodies that this step leaves exactly as they are take only the step-start copies;
    // the stage loops run over the rest.
    int moving[MAX_MOVING];
    int still[MAX_MOVING];
    int n = 0;
    int nStill = 0;
    if (h > 0.0f && std::isfinite(h))
    {
        for (int j = 0; j < m_iMovingCount; ++j)
        {
            // Bodies in play fail at the first look: only frozen spheres and the pitch
            // can be still.
            const bool bMaybe = m_pMoving[j]->m_bFrozen != 0 || m_iMovingSphere[j] < 0;
            if (bMaybe && StaysStill(j, h))
                still[nStill++] = j;
            else
                moving[n++] = j;
        }
    }
    else
    {
        for (int j = 0; j < m_iMovingCount; ++j)
            moving[n++] = j;
    }

    // Nothing in an evaluation moves a platform, and only the pitch moves in the stage
    // loops: a pitch this step leaves still gives every evaluation the same look.
    bool bPitchStill = false;
    for (int a = 0; a < nStill; ++a)
        bPitchStill = bPitchStill || m_iMovingSphere[still[a]] < 0;
    if (bPitchStill)
    {
        LookAtPlatforms();
        m_bPlatformLookHeld = 1;
    }

    // Stage 1: slopes at the start of the step. Frozen spheres get no force, and the
    // resting and over-platform flags and the torque that their floor contact writes
    // are written again by stage 4; only a frozen sphere stacked on another needs its
    // contact here, as the stacked-sphere exchange reads its force.
    EvaluateForces(SKIP_UNSTACKED);
    for (int a = 0; a < nStill; ++a)
    {
        RigidBody* b = m_pMoving[still[a]];
        b->m_vPrevStartPos = b->m_vStartPos;
        b->m_vStartPos = b->m_vPos;
        b->m_vStartVel = b->m_vVel;
        b->m_vStartSpin = b->m_vSpin;
    }
    for (int a = 0; a < n; ++a)
    {
        const int j = moving[a];
        RigidBody* b = m_pMoving[j];
        b->m_vPrevStartPos = b->m_vStartPos;
        b->m_vStartPos = b->m_vPos;
        b->m_vStartVel = b->m_vVel;
        b->m_vStartSpin = b->m_vSpin;
        m_vK[0][j] = b->m_vForce * h;
        m_vL[0][j] = b->m_vAngAccel * h;
        b->m_vVel = b->m_vStartVel + m_vK[0][j] / 2.0f;
        b->m_vSpin = b->m_vStartSpin + m_vL[0][j] / 2.0f;
        b->m_vPos = b->m_vStartPos + (b->m_vStartVel / 2.0f + m_vK[0][j] / 8.0f) * h;
    }

    // Stage 2: the midpoint velocity; the position stays where stage 1 put it.
    // In stages 2 and 3 no frozen sphere needs its contact: the stacked-sphere
    // exchange only lasts from stage 1, as the stage loops overwrite every spin.
    EvaluateForces(SKIP_ALL);
    for (int a = 0; a < n; ++a)
    {
        const int j = moving[a];
        RigidBody* b = m_pMoving[j];
        m_vK[1][j] = b->m_vForce * h;
        m_vL[1][j] = b->m_vAngAccel * h;
        b->m_vVel = b->m_vStartVel + m_vK[1][j] / 2.0f;
        b->m_vSpin = b->m_vStartSpin + m_vL[1][j] / 2.0f;
    }

    // Stage 3: the end of the step. Its evaluation sees stage 2's positions.
    EvaluateForces(SKIP_ALL, FLOOR_AS_BEFORE);
    for (int a = 0; a < n; ++a)
    {
        const int j = moving[a];
        RigidBody* b = m_pMoving[j];
        m_vK[2][j] = b->m_vForce * h;
        m_vL[2][j] = b->m_vAngAccel * h;
        b->m_vVel = b->m_vStartVel + m_vK[2][j];
        b->m_vSpin = b->m_vStartSpin + m_vL[2][j];
        b->m_vPos = b->m_vStartPos + (b->m_vStartVel + m_vK[2][j] / 2.0f) * h;
    }

    // Stage 4 and the weighted sums. m_vStartVel ends up holding the blend that moved
    // the position, which later readers of the step-start copies rely on.
    ComputeForces();
    for (int a = 0; a < n; ++a)
    {
        const int j = moving[a];
        RigidBody* b = m_pMoving[j];
        m_vK[3][j] = b->m_vForce * h;
        m_vL[3][j] = b->m_vAngAccel * h;
        Vec3 v0 = b->m_vStartVel;
        b->m_vVel = v0 + (m_vK[0][j] + m_vK[1][j] * 2.0f + m_vK[2][j] * 2.0f + m_vK[3][j]) * RKN_SIXTH;
        b->m_vStartVel = v0 + (m_vK[0][j] + m_vK[1][j] + m_vK[2][j]) * RKN_SIXTH;
        b->m_vPos = b->m_vStartPos + b->m_vStartVel * h;
        b->m_vSpin = b->m_vStartSpin + (m_vL[0][j] + m_vL[1][j] * 2.0f + m_vL[2][j] * 2.0f + m_vL[3][j]) * RKN_SIXTH;
        b->m_qOrient = AdvanceOrientation(b->m_qOrient, b->m_vSpin, h);
    }

    m_bPlatformLookHeld = 0;
    m_iStacksInStep = -1;

    // Trails: the newest point is where the body stood before this step. Only the
    // four player slots exist, and only a ball in the world fills slot 4.
    int players = PlayerCount();
    for (int i = 0; i < players && i < TRAIL_BALL_SLOT && i < m_iSphereCount; ++i)
        ShiftTrail(i, m_pSpheres[i].m_vStartPos);
    if (g_iActiveBall >= 0 && g_iActiveBall < m_iSphereCount)
        ShiftTrail(TRAIL_BALL_SLOT, m_pSpheres[g_iActiveBall].m_vStartPos);

    for (int i = 0; i < m_iSphereCount; ++i)
    {
        SphereBody& s = m_pSpheres[i];
        if (Vec3Dot(s.m_vPos, s.m_vPos) > PARK_DISTANCE_SQ)
            s.m_vPos = {PARK_POSITION, PARK_POSITION, PARK_POSITION};

        if (s.m_iKind == BODY_BALL)
            continue;
        float capSq = m_fMaxSpeed * m_fMaxSpeed;
        if (Vec3Dot(s.m_vVel, s.m_vVel) > capSq)
            s.m_vVel = Vec3Normalize(s.m_vVel) * m_fMaxSpeed;
        if (Vec3Dot(s.m_vSpin, s.m_vSpin) > capSq)
            s.m_vSpin = Vec3Normalize(s.m_vSpin) * m_fMaxSpeed;
    }
}

void PhysicsManager::EvaluateForces(FrozenSkip skip, FloorLook look)
{
    for (int j = 0; j < m_iMovingCount; ++j)
    {
        m_pMoving[j]->m_vForce = {};
        m_pMoving[j]->m_vAngAccel = {};
        m_pMoving[j]->m_vTorque = {};
    }

    DrivePlatformSpin();
    ApplyGravity();
    ApplySprings();
    ApplyAttraction();
    ResolveContacts(skip, look);
    // Exact: with no sphere resting on another the exchange changes nothing.
    if (m_iStacksInStep != 0)
        CoupleStackedSpheres();

    // Added after the contact terms: this evaluation's floor reaction and friction do
    // not see the input.
    for (int k = 0; k < MAX_INPUT_SIDES && k < m_iSphereCount; ++k)
        if (m_pSpheres[k].m_iKind == BODY_PLAYER)
            m_pSpheres[k].m_vForce += m_vInputForce[k];

    // Every sphere is a moving body: a frozen one drops its force after its torque.
    for (int j = 0; j < m_iMovingCount; ++j)
    {
        RigidBody* b = m_pMoving[j];
        b->m_vAngAccel += b->m_vTorque * b->m_fInvInertia;
        if (m_iMovingSphere[j] >= 0 && b->m_bFrozen)
        {
            b->m_vForce = {};
            b->m_vAngAccel = {};
        }
    }
}

void PhysicsManager::DrivePlatformSpin()
{
    if (m_iSpinMode == 0 || m_iPlatformCount < 1)
        return;
    Platform& p = m_Platforms[0];
    float alpha = 0.0f;
    if (m_iSpinMode == 1)
        alpha = PLATFORM_SPIN_ACCEL;
    else if (m_iSpinMode == 2)
        alpha = -PLATFORM_SPIN_ACCEL;
    else if (m_iSpinMode >= 3)
    {
        float target = 0.0f;
        if (m_iSpinMode == 4)
            target = SPIN_TARGET_MODE4;
        else if (m_iSpinMode == 5)
            target = SPIN_TARGET_MODE5;
        float d = p.m_vSpin.y - target;
        float limit = PLATFORM_SPIN_ACCEL * m_fDt;
        if (d > limit)
            alpha = -PLATFORM_SPIN_ACCEL;
        else if (d < -limit)
            alpha = PLATFORM_SPIN_ACCEL;
        else
        {
            alpha = -d / m_fDt;
            if (alpha > -PLATFORM_SPIN_LIMIT && alpha < PLATFORM_SPIN_LIMIT)
                alpha = 0.0f;
        }
    }
    else
        return;
    p.m_vAngAccel.y = alpha;
}

void PhysicsManager::ApplyGravity()
{
    if (!m_bGravity)
        return;
    for (int i = 0; i < m_iSphereCount; ++i)
        m_pSpheres[i].m_vForce.y -= m_fGravity;
}

void PhysicsManager::ApplySprings()
{
    if (!m_bSprings)
        return;
    for (int i = 0; i + 1 < m_iSphereCount; ++i)
    {
        SphereBody& a = m_pSpheres[i];
        SphereBody& b = m_pSpheres[i + 1];
        Vec3 e = a.m_vPos - b.m_vPos;
        float len = Vec3Length(e);
        // Coincident centres give the spring no direction; skip rather than divide by 0.
        if (len > 0.0f)
        {
            Vec3 f = e * (SPRING_STIFFNESS * (len - SPRING_REST_LENGTH)) / len;
            b.m_vForce += f;
            a.m_vForce -= f;
        }
        Vec3 g = (a.m_vVel - b.m_vVel) * SPRING_DAMPING;
        if (Vec3Dot(g, g) > 1.0f)
        {
            a.m_vForce -= g;
            b.m_vForce += g;
        }
    }
}

void PhysicsManager::ApplyAttraction()
{
    if (!m_bAttraction)
        return;
    ++g_iAttractionCalls;
    if (g_iAttractionCalls % ATTRACTION_PERIOD != 0)
        return;
    for (int i = 0; i < m_iSphereCount; ++i)
    {
        for (int j = i + 1; j < m_iSphereCount; ++j)
        {
            SphereBody& a = m_pSpheres[i];
            SphereBody& b = m_pSpheres[j];
            Vec3 d = a.m_vPos - b.m_vPos;
            float distSq = Vec3Dot(d, d);
            float rr = a.m_fRadius + b.m_fRadius;
            if (!(rr * rr < distSq))
                continue;
            Vec3 f = Vec3Normalize(d) * (m_fAttraction / distSq);
            a.m_vForce -= f;
            b.m_vForce += f;
        }
    }
}

void PhysicsManager::LookAtPlatforms()
{
    for (int k = 0; k < m_iPlatformCount; ++k)
        m_bPlatformStill[k] = IsStillUpright(m_Platforms[k]) ? 1 : 0;
}

void PhysicsManager::ResolveContacts(FrozenSkip skip, FloorLook look)
{
    if (look == FLOOR_AS_BEFORE)
        ResolveContactsAs<FLOOR_AS_BEFORE>(skip);
    else
        ResolveContactsAs<FLOOR_MEASURE>(skip);
}

template <PhysicsManager::FloorLook LOOK>
void PhysicsManager::ResolveContactsAs(FrozenSkip skip)
{
    // Nothing below moves a platform, so one look per evaluation serves every sphere.
    if (!m_bPlatformLookHeld)
        LookAtPlatforms();

    for (int i = 0; i < m_iSphereCount; ++i)
    {
        SphereBody& s = m_pSpheres[i];
        if (s.m_bFrozen && skip != SKIP_NONE &&
            (skip == SKIP_ALL || s.m_iRestingOn < 0 || s.m_iRestingOn >= m_iSphereCount))
            continue;
        int k = s.m_iPlatform;
        // A sphere whose platform does not exist has no floor to rest on.
        if (!PlatformExists(k))
        {
            s.m_bResting = 0;
            continue;
        }
        Platform& p = m_Platforms[k];
        const Plane& floor = p.m_WorldPlanes[FACE_FLOOR];
        Vec3 nF = PlaneNormal(floor);

        float height = PlaneDotCoord(floor, s.m_vPos);
        // Exact: the pass before left out the same spheres and saw the same positions,
        // platform and planes.
        const bool bOver = LOOK == FLOOR_AS_BEFORE
                               ? s.m_bOverPlatform[k] != 0
                               : PlaneDotCoord(p.m_WorldPlanes[FACE_X_MIN], s.m_vPos) >= 0.0f &&
                                     PlaneDotCoord(p.m_WorldPlanes[FACE_X_MAX], s.m_vPos) >= 0.0f &&
                                     PlaneDotCoord(p.m_WorldPlanes[FACE_Z_MIN], s.m_vPos) >= 0.0f &&
                                     PlaneDotCoord(p.m_WorldPlanes[FACE_Z_MAX], s.m_vPos) >= 0.0f;
        s.m_bOverPlatform[k] = bOver ? 1 : 0;
        float vn = Vec3Dot(nF, s.m_vVel);
        float an = Vec3Dot(nF, s.m_vForce);

        bool bResting = height > 0.0f && height < s.m_fRadius + REST_MARGIN && bOver &&
                        an < REST_NORMAL_LIMIT && vn < REST_NORMAL_LIMIT;
        s.m_bResting = bResting ? 1 : 0;
        if (!bResting)
            continue;

        // The floor's reaction takes away the normal part of the acceleration.
        s.m_vForce -= nF * an;
        if (!m_bFriction)
            continue;

        ApplySpinFriction(i, k);

        const Vec3& n = p.m_vFloorNormal;
        Vec3 u;
        s.GetPointVelocity(&u, n * -s.m_fRadius);
        Vec3 slide = u;
        // Exact: a resting centre is finite (any other gives a height that is not), so a
        // still pitch's velocity there is +0, and u - (+0) is u.
        if (!m_bPlatformStill[k])
        {
            Vec3 w;
            p.GetPointVelocity(&w, s.m_vPos);
            slide = u - w;
        }
        slide -= n * Vec3Dot(slide, n);

        // Sliding, else carried by the platform, else still, else rolling. The sliding
        // term takes the contact point's velocity along the floor from here: on a still
        // pitch the same operations made the slide.
        if (Vec3Dot(slide, slide) >= SLIDE_SPEED_SQ)
            ApplySlidingFriction(i, k, m_bPlatformStill[k] ? slide : u - n * Vec3Dot(u, n));
        else if (!ApplyStaticFriction(i, k) && Vec3Dot(s.m_vVel, s.m_vVel) > STILL_SPEED_SQ)
            ApplyRollingResistance(i, k);
    }
}

void PhysicsManager::ApplySpinFriction(int i, int k)
{
    SphereBody& s = m_pSpheres[i];
    Platform& p = m_Platforms[k];
    const Vec3& n = p.m_vFloorNormal;
    float d = Vec3Dot(s.m_vSpin, n) - Vec3Dot(p.m_vSpin, n);
    if (d >= -SPIN_DEAD_BAND && d <= SPIN_DEAD_BAND)
        return;
    // An infinitely heavy sphere has no cap: its difference is removed within the step.
    if (s.m_fInvMass > 0.0f)
    {
        float cap = SPIN_FRICTION_CAP * m_fGravity / s.m_fInvMass;
        if (d < -cap * m_fDt)
        {
            s.m_vAngAccel += n * cap;
            return;
        }
        if (d > cap * m_fDt)
        {
            s.m_vAngAccel -= n * cap;
            return;
        }
    }
    s.m_vAngAccel -= n * (d / m_fDt);
}

void PhysicsManager::ApplySlidingFriction(int i, int k)
{
    const SphereBody& s = m_pSpheres[i];
    const Vec3& n = m_Platforms[k].m_vFloorNormal;
    Vec3 u;
    s.GetPointVelocity(&u, n * -s.m_fRadius);
    u -= n * Vec3Dot(u, n);
    ApplySlidingFriction(i, k, u);
}

void PhysicsManager::ApplySlidingFriction(int i, int k, const Vec3& u)
{
    SphereBody& s = m_pSpheres[i];
    Platform& p = m_Platforms[k];
    const Vec3& n = p.m_vFloorNormal;
    const float h = m_fDt;

    Vec3 R = n * -s.m_fRadius;

    // Exact: on a still pitch the offset ep of the resting (finite) centre is finite, its
    // velocity there +0 and u - (+0) is u; the radial term below needs a spinning pitch.
    const bool bStill = m_bPlatformStill[k] != 0;
    Vec3 ep = {};
    Vec3 slide = u;
    if (!bStill)
    {
        Vec3 e = s.m_vPos - p.m_vPos;
        ep = e - n * Vec3Dot(e, n);
        Vec3 w;
        p.GetPointVelocity(&w, ep);
        slide = u - w;
    }
    slide -= n * Vec3Dot(slide, n);

    float m = SLIDE_FRICTION_FACTOR * m_fGravity;
    // One root serves the length and the direction; the direction is Vec3Normalize's,
    // zero for a slide too short to have one.
    float lenSq = Vec3LengthSq(slide);
    float len = std::sqrt(lenSq);
    if (len < m * h * SLIDE_CONTACT_FACTOR)
        m = len / (SLIDE_CONTACT_FACTOR * h);
    Vec3 dir = {0.0f, 0.0f, 0.0f};
    if (lenSq > FLT_MIN)
    {
        float inv = 1.0f / len;
        dir = {slide.x * inv, slide.y * inv, slide.z * inv};
    }
    Vec3 f = dir * -m;

    if (p.m_vSpin.y > PLATFORM_SPIN_LIMIT)
    {
        Vec3 rho = Vec3Normalize(ep);
        Vec3 g = Vec3Normalize(u) * -m;
        f = (f - rho * Vec3Dot(f, rho)) + rho * (RADIAL_FRICTION_SHARE * Vec3Dot(g, rho));
    }

    s.m_vForce += f;
    // An infinitely heavy sphere takes no friction torque (and no division by zero).
    if (s.m_fInvMass > 0.0f)
        s.m_vTorque += Vec3Cross(R, f) / s.m_fInvMass;
}

bool PhysicsManager::ApplyStaticFriction(int i, int k)
{
    if (GameMode() == MODE_FOOTBALL)
        return false;
    SphereBody& s = m_pSpheres[i];
    Platform& p = m_Platforms[k];
    const Vec3& x = s.m_vPos;
    Vec3 sa = p.m_vForce + Vec3Cross(p.m_vAngAccel, x) + Vec3Cross(p.m_vSpin, Vec3Cross(p.m_vSpin, x));
    Vec3 d = sa - s.m_vForce;
    float len = Vec3Length(d);
    if (!(len > CARRY_MIN_DIFFERENCE && len < CARRY_MAX_DIFFERENCE * m_fGravity))
        return false;
    s.m_vTorque = {};
    s.m_vForce = sa;
    s.m_vAngAccel = p.m_vAngAccel;
    return true;
}

void PhysicsManager::ApplyRollingResistance(int i, int k)
{
    SphereBody& s = m_pSpheres[i];
    const Vec3& n = m_Platforms[k].m_vFloorNormal;
    Vec3 f = Vec3Normalize(s.m_vVel) * (-ROLL_RESISTANCE * m_fGravity);
    s.m_vForce += f;
    if (s.m_fInvMass > 0.0f)
        s.m_vTorque += Vec3Cross(n * s.m_fRadius, f) / (SPHERE_INERTIA_FACTOR * s.m_fInvMass);
}

void PhysicsManager::CoupleStackedSpheres()
{
    for (int i = 0; i < m_iSphereCount; ++i)
    {
        SphereBody& a = m_pSpheres[i];
        int j = a.m_iRestingOn;
        if (j < 0 || j >= m_iSphereCount)
            continue;
        SphereBody& b = m_pSpheres[j];
        float gap = (a.m_vPos.y - b.m_vPos.y) - (a.m_fRadius + b.m_fRadius);
        if (!(gap > -STACK_GAP && gap < STACK_GAP))
            continue;
        if (!(std::fabs(a.m_vPos.x - b.m_vPos.x) < STACK_ALIGN && std::fabs(a.m_vPos.z - b.m_vPos.z) < STACK_ALIGN))
            continue;
        if (!(std::fabs(a.m_vSpin.x) < STACK_ALIGN && std::fabs(a.m_vSpin.z) < STACK_ALIGN))
            continue;
        if (!(a.m_vForce.y < REST_NORMAL_LIMIT && a.m_vVel.y < REST_NORMAL_LIMIT))
            continue;
        a.m_vForce.y = 0.0f;
        float d = b.m_vSpin.y - a.m_vSpin.y;
        a.m_vSpin.y += STACK_SPIN_SHARE * d;
        b.m_vSpin.y -= STACK_SPIN_SHARE * d;
    }
}
