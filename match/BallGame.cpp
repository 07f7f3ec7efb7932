// The fixed-step driver and the shared services of every match.
#include "match/BallGame.h"

#include <cmath>
#include <cstring>

#include "match/MatchGlobals.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

namespace
{
// The single-precision constant nearest 1/32767: a draw r becomes r * RAND_SCALE in [0, 1].
constexpr float RAND_SCALE = 3.0518509e-05f;
// ... nearest 85/32767: SpawnAtRandom's squares of the middle 85 x 85.
constexpr float SPAWN_SQUARE_SCALE = 0.0025940733f;
constexpr float SPAWN_SQUARE_HALF = 42.5f;

// A frame's time is consumed in steps of this length (single precision, like the
// accumulator it is compared with).
constexpr float STEP_SECONDS = 0.01f;
// A speed factor above this is taken as seconds per frame (fast-forward).
constexpr int SPEED_FACTOR_AS_SECONDS = 1000;

// Gap IsSpotFree keeps between two spheres.
constexpr float SPAWN_GAP = 0.5f;
// A drawn spot that clashes moves outwards by this factor per retry.
constexpr float SPAWN_PUSH_OUT = 1.1f;
// Where a player respawned after the end of the match waits, out of play.
constexpr float OUT_OF_PLAY_HEIGHT = -1000.0f;
// A freshly spawned sphere: its touch owner is not due for a long time.
constexpr float TOUCH_TIME_IDLE = 1000000.0f;
// The touch owner falls back to the sphere itself after this long.
constexpr float TOUCH_OWNER_TIME = 0.5f;
// Height above touching at which the landing hold puts a sphere.
constexpr float FLOOR_CLEARANCE = 0.001f;
// A kicked ball's trail shows while its kick age is above -0.7; -10 shows none.
constexpr float KICK_AGE_IDLE = -10.0f;

// Movement: force per unit of stick (5 times the base factor), the dead zone, the
// control ceiling above the radius/2, and the acceleration limit's base.
constexpr float STICK_FORCE = 250.0f;
constexpr float DEAD_ZONE = 0.3f;
constexpr float CONTROL_CEILING = 18.0f;
constexpr float ACCEL_LIMIT_BASE = 50.0f;
constexpr float ACCEL_LIMIT_TURN = 5.0f;

// Dribble: the ball sits 5.1 ahead of the holder and 0.999 below its centre, that is
// sqrt(5.1^2 + 0.999^2) from it; pulled across the holder-ball line with gain 20.
constexpr float DRIBBLE_REACH = 5.1f;
constexpr float DRIBBLE_DISTANCE = 5.196922f;
constexpr float DRIBBLE_GAIN = 20.0f;
constexpr float DRIBBLE_EDGE_MARGIN = 3.05f;
constexpr float DRIBBLE_MOVING_SPEED_SQ = 0.75f;
constexpr float DRIBBLE_SURFACE_SHIFT = 2.5f;
constexpr float DRIBBLE_OUTWARD = 0.01f;  // outward parts above this are removed
constexpr float DRIBBLE_FLOOR_SNAP = 0.1f;

// Goal frames: posts 2.5 x 11 x 2.5 at z +-13.75, a crossbar 2.5 x 2.5 x 30 at height 11.
constexpr float GOAL_POST_THICKNESS = 2.5f;
constexpr float GOAL_POST_HEIGHT = 11.0f;
constexpr float GOAL_POST_Z = 13.75f;
constexpr float GOAL_BAR_WIDTH = 30.0f;
// Goal nets, only with g_bGoalNets.
constexpr float NET_HALF_WIDTH = 15.0f;
constexpr float NET_RADIUS = 22.0f;
constexpr float NET_VALUE = 13.5f;
constexpr float NET_ALPHA = 0.3f;


// Camera orbit of the never-called OrbitCamera.
constexpr unsigned ORBIT_SWITCH = 0x80;
constexpr float ORBIT_STICK_DEAD_ZONE = 0.3f;
constexpr float ORBIT_RATE = 0.02f;
constexpr float ORBIT_ZOOM_RATE = 2.0f;
constexpr float ORBIT_MIN_ELEVATION = 0.2f;
constexpr float ORBIT_MAX_ELEVATION = 1.4137167f;
constexpr float ORBIT_MIN_DISTANCE = 60.0f;
constexpr float ORBIT_MAX_DISTANCE = 300.0f;

// Lift mechanics of the never-called hover operations.
constexpr float LIFT_TIME = 5.0f;
constexpr float LIFT_RETRY_TIME = 0.5f;
constexpr float LIFT_HEIGHT = 18.0f;
constexpr float LIFT_SLAM_HEIGHT = 17.9f;
constexpr float LIFT_RISE_SPEED = 30.0f;
constexpr float LIFT_LAUNCH_SPEED = 395.0f;
constexpr float LIFT_SLAM_SPEED = -195.0f;
constexpr int LIFT_LEVEL_SPAWN = 10;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The second stick: scaled to -1..1, dead zone 0.3 rescaled to the rest.
float OrbitAxis(int16_t raw)
{
    float v = (static_cast<float>(raw) + 0.5f) / 32767.5f;
    float a = std::fabs(v);
    if (a < ORBIT_STICK_DEAD_ZONE)
        return 0.0f;
    float scaled = (a - ORBIT_STICK_DEAD_ZONE) / (1.0f - ORBIT_STICK_DEAD_ZONE);
    return v < 0.0f ? -scaled : scaled;
}
} // namespace

float RandomFloat(float lo, float hi)
{
    float r = static_cast<float>(CrtRand());
    float v = lo + r * (hi - lo) * RAND_SCALE;
    // Rounding could step a hair past the ends for some widths; the range is a promise.
    return Clamp(v, lo, hi);
}

int RandomInt(int lo, int hi)
{
    // 64 bits: r (hi - lo + 1) overflows an int once the range is wider than 65536.
    int64_t r = CrtRand();
    int64_t v = static_cast<int64_t>(lo) + (r * (static_cast<int64_t>(hi) - lo + 1)) / CRT_RAND_MAX;
    return v > hi ? hi : static_cast<int>(v);
}

BallGame::BallGame(PhysicsManager* pPhysics)
    : m_pPhysics(pPhysics), m_Collision(pPhysics), m_Camera(), m_llStep(0), m_llStepLimit(0), m_bOver(0),
      m_iLiftPresses{}, m_iLiftLevel{}, m_fLiftTime{}, m_bDashLatch{}, m_bLiftBlock{}, m_iActiveBall(0),
      m_iFirstBall(0), m_iLastBall(0), m_iGoalSide{}, m_vLightPos{}, m_fStepAccumulator(0.0f)
{
}

BallGame::~BallGame() = default;

// ---- The driver ----

void BallGame::Advance(float frameSeconds)
{
    DRAVIK_ASSERT(g_pMatchSettings != nullptr);
    int factor = g_pMatchSettings != nullptr ? g_pMatchSettings->m_iSpeedFactor : 1;
    if (factor <= SPEED_FACTOR_AS_SECONDS)
        m_fStepAccumulator += static_cast<float>(factor) * frameSeconds;
    else
        m_fStepAccumulator += static_cast<float>(factor);

    while (m_fStepAccumulator >= STEP_SECONDS)
    {
        RunStep();
        m_fStepAccumulator -= STEP_SECONDS;
    }

    // Also after a frame that ran no step: the drawing reads these.
    UpdateSphereMatrices();
    RefreshStaticBodies();
    RefreshPlatforms();
}

int BallGame::AdvanceSteps(int steps)
{
    int run = 0;
    while (run < steps && m_bOver == 0)
    {
        RunStep();
        ++run;
    }
    UpdateSphereMatrices();
    RefreshStaticBodies();
    RefreshPlatforms();
    return run;
}

void BallGame::RunStep()
{
    ClearInputForces();
    if (m_bOver == 0)
        StepAgents();
    StepRules();
    m_pPhysics->Step();
    RefreshPlatforms();
    ConstrainHeldBodies();
    m_Collision.Update();
    // Read again: the rules of this very step may have ended the match.
    if (m_bOver == 0)
        m_llStep += 1;
}

void BallGame::ClearInputForces()
{
    for (Vec3& force : m_pPhysics->m_vInputForce)
        force = {0.0f, 0.0f, 0.0f};
}

// ---- Rules, end, points ----

void BallGame::StepRules()
{
    float dt = m_pPhysics->m_fDt;
    for (int i = 0; i < m_pPhysics->m_iSphereCount; ++i)
    {
        SphereBody& s = m_pPhysics->m_pSpheres[i];
        s.m_fTouchTime += dt;
        if (s.m_fTouchTime > TOUCH_OWNER_TIME)
            s.m_iTouchOwner = i;
        s.m_fKickAge -= dt;  // unbounded: minus the time since the last kick
        if (s.m_fBumpTime > 0.0f)
            s.m_fBumpTime -= dt;
        for (float& timer : s.m_fTimers)
            if (timer > 0.0f)
                timer -= dt;
        if (s.m_fLandingTime > 0.0f)
        {
            if (s.m_bOverPlatform[0])
            {
                s.m_vVel.y = 0.0f;
                s.m_vPos.y = s.m_fRadius + FLOOR_CLEARANCE;
            }
            s.m_fLandingTime -= dt;
        }
    }
}

void BallGame::EndMatch()
{
    m_bOver = 1;
    // Spheres in the slots of sides that do not play lose whatever they scored.
    int n = g_pMatchSettings != nullptr ? g_pMatchSettings->m_iPlayerCount : 0;
    for (int i = n < 0 ? 0 : n; i < MAX_SIDES && i < m_pPhysics->m_iSphereCount; ++i)
        m_pPhysics->m_pSpheres[i].m_iScore = 0;
}

void BallGame::AddPoints(int sphere, int points)
{
    if (m_bOver)
        return;
    DRAVIK_ASSERT(IsValidSphere(sphere));
    if (!IsValidSphere(sphere))
        return;
    m_pPhysics->m_pSpheres[sphere].m_iScore += points;
}

// ---- Goals ----

void BallGame::BuildGoals()
{
    DRAVIK_ASSERT(m_pPhysics->m_iPlatformCount > 0);
    if (m_pPhysics->m_iPlatformCount <= 0)
        return;
    Platform& pitch = m_pPhysics->m_Platforms[0];
    float L = pitch.m_vSize.x;

    m_iGoalSide[0] = 0;
    m_iGoalSide[1] = 1;
    pitch.m_iFaceOwner[FACE_X_MIN] = 0;
    pitch.m_iFaceOwner[FACE_X_MAX] = 1;
    pitch.m_iFaceOwner[FACE_Z_MIN] = -1;
    pitch.m_iFaceOwner[FACE_Z_MAX] = -1;

    for (int end = 0; end < 2; ++end)
    {
        float x = (L - GOAL_POST_THICKNESS) / 2.0f;
        if (end == 0)
            x = -x;
        for (float z : {-GOAL_POST_Z, GOAL_POST_Z})
        {
            Box* post = m_pPhysics->AddBox(GOAL_POST_THICKNESS, GOAL_POST_HEIGHT, GOAL_POST_THICKNESS);
            post->m_vPos = {x, 0.0f, z};
            post->m_iIndex = end;  // the renderer colours a frame by its owner
            post->m_bSolidTop = 0;
        }
        Box* bar = m_pPhysics->AddBox(GOAL_POST_THICKNESS, GOAL_POST_THICKNESS, GOAL_BAR_WIDTH);
        bar->m_vPos = {x, GOAL_POST_HEIGHT, 0.0f};
        bar->m_iIndex = end;
        bar->m_bSolidBottom = 1;
    }

    if (g_bGoalNets)
    {
        for (int end = 0; end < 2; ++end)
        {
            float s = end == 0 ? -1.0f : 1.0f;
            ArcWall* net = m_pPhysics->AddArcWall({s * L / 2.0f, 0.0f, NET_HALF_WIDTH},
                                                  {s * L / 2.0f, 0.0f, -NET_HALF_WIDTH}, NET_RADIUS, NET_VALUE);
            net->m_iOwner = end;
            net->m_fAlpha = NET_ALPHA;
        }
    }
}

// ---- Spawning ----

bool BallGame::IsSpotFree(int sphere) const
{
    if (!IsValidSphere(sphere))
        return false;
    const SphereBody& s = m_pPhysics->m_pSpheres[sphere];
    for (int j = 0; j < m_pPhysics->m_iSphereCount; ++j)
    {
        if (j == sphere)
            continue;
        const SphereBody& o = m_pPhysics->m_pSpheres[j];
        float reach = s.m_fRadius + o.m_fRadius + SPAWN_GAP;
        if (Vec3LengthSq(s.m_vPos - o.m_vPos) < reach * reach)
            return false;
    }
    return true;
}

bool BallGame::BodiesTouch(int a, int b) const
{
    const SphereBody& sa = m_pPhysics->m_pSpheres[a];
    const SphereBody& sb = m_pPhysics->m_pSpheres[b];
    float reach = sa.m_fRadius + sb.m_fRadius;
    float dx = sa.m_vPos.x - sb.m_vPos.x;
    float dz = sa.m_vPos.z - sb.m_vPos.z;
    return reach * reach > dx * dx + dz * dz;
}

bool BallGame::IsInsideArena(float x, float z, float radius) const
{
    if (m_pPhysics->m_iPlatformCount <= 0)
        return true;
    const Platform& pitch = m_pPhysics->m_Platforms[0];
    float halfX = pitch.m_vSize.x / 2.0f - radius;
    float halfZ = pitch.m_vSize.z / 2.0f - radius;
    return std::fabs(x - pitch.m_vPos.x) <= halfX && std::fabs(z - pitch.m_vPos.z) <= halfZ;
}

void BallGame::SpawnPlayer(int sphere, float height, float range, float z)
{
    DRAVIK_ASSERT(IsValidSphere(sphere));
    if (!IsValidSphere(sphere))
        return;
    SphereBody& s = m_pPhysics->m_pSpheres[sphere];

    bool zPassed = z < -0.1f;
    if (!zPassed)
        z = -range + static_cast<float>(CrtRand()) * (2.0f * range) * RAND_SCALE;
    float x = -range + static_cast<float>(CrtRand()) * (2.0f * range) * RAND_SCALE;
    s.m_vPos = {x, height, z};

    // Bounded: a crowded world must not hang the match. A drawn spot moves outwards
    // until it is free, but never beyond the pitch: there it is drawn afresh.
    for (int tries = 0; tries < MAX_SPOT_TRIES && !IsSpotFree(sphere); ++tries)
    {
        if (zPassed)
        {
            x = -range + static_cast<float>(CrtRand()) * (2.0f * range) * RAND_SCALE;
        }
        else
        {
            x *= SPAWN_PUSH_OUT;
            z *= SPAWN_PUSH_OUT;
            if (!IsInsideArena(x, z, s.m_fRadius))
            {
                z = -range + static_cast<float>(CrtRand()) * (2.0f * range) * RAND_SCALE;
                x = -range + static_cast<float>(CrtRand()) * (2.0f * range) * RAND_SCALE;
            }
        }
        s.m_vPos = {x, height, z};
    }

    s.m_vVel = {0.0f, 0.0f, 0.0f};
    s.m_vSpin = {0.0f, 0.0f, 0.0f};
    if (sphere < MAX_INPUT_SIDES)
        m_pPhysics->m_vInputForce[sphere] = {0.0f, 0.0f, 0.0f};
    s.m_iModifier = 0;
    for (int& modifier : s.m_iModifiers)
        modifier = 0;
    s.m_iLastToucher = sphere;
    s.m_iGoalOwner = sphere;
    s.m_iTouchOwner = sphere;
    s.m_fTouchTime = TOUCH_TIME_IDLE;
    s.m_bScored = 0;
    s.m_bRemoved = 0;
    s.m_bFrozen = 0;
    s.m_fLandingTime = -1.0f;
    s.m_fTimers[0] = -1.0f;
    s.m_fTimers[1] = -1.0f;
    s.m_fBumpTime = -1.0f;
    s.m_fKickAge = KICK_AGE_IDLE;
    s.m_bHover = 0;
    s.m_bLift = 0;
    s.m_bKicked = 0;
    s.m_iKickCount = 0;
    for (int k = 0; k < 8; ++k)
        s.m_bOverPlatform[k] = 0;
    if (sphere < SIDES)
    {
        m_iLiftLevel[sphere] = LIFT_LEVEL_SPAWN;
        m_bDashLatch[sphere] = true;
    }

    if (m_bOver || (m_llStepLimit > 0 && m_llStep > m_llStepLimit))
        s.m_vPos.y = OUT_OF_PLAY_HEIGHT;

    // No trail is drawn from the place where it fell.
    if (sphere < TRAIL_SLOTS)
        for (Vec3& point : m_pPhysics->m_vTrails[sphere])
            point = s.m_vPos;
}

void BallGame::SpawnAtRandom(int sphere, float height)
{
    DRAVIK_ASSERT(IsValidSphere(sphere));
    if (!IsValidSphere(sphere))
        return;
    SphereBody& s = m_pPhysics->m_pSpheres[sphere];
    int tries = 0;
    do
    {
        float x = -SPAWN_SQUARE_HALF + static_cast<float>(CrtRand()) * SPAWN_SQUARE_SCALE;
        float z = -SPAWN_SQUARE_HALF + static_cast<float>(CrtRand()) * SPAWN_SQUARE_SCALE;
        s.m_vPos = {x, height, z};
    } while (!IsSpotFree(sphere) && ++tries < MAX_SPOT_TRIES);

    s.m_vVel = {0.0f, 0.0f, 0.0f};
    s.m_vSpin = {0.0f, 0.0f, 0.0f};
    s.m_iLastToucher = -1;
    s.m_iGoalOwner = -1;
    s.m_iTouchOwner = -1;
    s.m_fTouchTime = TOUCH_TIME_IDLE;
    s.m_bScored = 0;
    s.m_iLinked = 50;
    s.m_bRemoved = 0;
    s.m_bFrozen = 0;
}

// ---- Movement and dribble ----

void BallGame::MovePlayers()
{
    // Forward is the camera's horizontal viewing direction; right is a quarter turn of it.
    const Vec3& o = m_Camera.m_vOffset;
    Vec3 f = Vec3Normalize({-o.x, 0.0f, -o.z});
    Vec3 r = {f.z, 0.0f, -f.x};

    int n = PlayerCount();
    for (int i = 0; i < n && i < m_pPhysics->m_iSphereCount; ++i)
    {
        ControllerState* c = g_pMatchSettings->m_pControllers[i];
        DRAVIK_ASSERT_MSG(c != nullptr, "a playing side has no controller record");
        if (c == nullptr)
            continue;
        const SphereBody& s = m_pPhysics->m_pSpheres[i];
        if (s.m_vPos.y > s.m_fRadius / 2.0f + CONTROL_CEILING)
            continue;

        Vec3& input = m_pPhysics->m_vInputForce[i];
        input = {0.0f, 0.0f, 0.0f};
        float x = c->m_fStickX;
        float z = c->m_fStickZ;
        if (c->m_bDeadZone)
        {
            if (std::fabs(x) < DEAD_ZONE)
                x = 0.0f;
            if (std::fabs(z) < DEAD_ZONE)
                z = 0.0f;
        }
        if (s.m_vPos.y <= 0.0f)
            continue;

        Vec3 a = (f * z + r * x) * STICK_FORCE;
        Vec3 u = Vec3Normalize(s.m_vVel);
        Vec3 aUnit = Vec3Normalize(a);
        // 50 along the motion, 300 across it, 550 against it: turning beats pushing on.
        float limit = ACCEL_LIMIT_BASE * (1.0f + ACCEL_LIMIT_TURN * (1.0f - Vec3Dot(u, aUnit)));
        if (Vec3Length(a) > limit)
            a = aUnit * limit;
        input = a;
    }
}

void BallGame::ConstrainHeldBodies()
{
    if (m_pPhysics->m_iPlatformCount <= 0)
        return;
    const Platform& pitch = m_pPhysics->m_Platforms[0];
    float L = pitch.m_vSize.x;
    float W = pitch.m_vSize.z;
    float dt = m_pPhysics->m_fDt;

    for (int bi = m_iFirstBall; bi <= m_iLastBall; ++bi)
    {
        if (!IsValidSphere(bi))
            break;
        SphereBody& b = m_pPhysics->m_pSpheres[bi];
        const SphereBody* h = b.m_pHolder;
        if (h == nullptr)
            continue;
        float r = b.m_fRadius;

        b.m_vVel = {0.0f, 0.0f, 0.0f};
        b.m_vSpin = {0.0f, 0.0f, 0.0f};

        // The edge the holder stands at; the ball never leaves towards it.
        Vec3 n = {0.0f, 0.0f, 0.0f};
        if (h->m_vPos.z < -(W / 2.0f - DRIBBLE_EDGE_MARGIN))
            n = {0.0f, 0.0f, -1.0f};
        else if (h->m_vPos.z > W / 2.0f - DRIBBLE_EDGE_MARGIN)
            n = {0.0f, 0.0f, 1.0f};
        else if (h->m_vPos.x < -(L / 2.0f - DRIBBLE_EDGE_MARGIN))
            n = {-1.0f, 0.0f, 0.0f};
        else if (h->m_vPos.x > L / 2.0f - DRIBBLE_EDGE_MARGIN)
            n = {1.0f, 0.0f, 0.0f};

        if (Vec3LengthSq(h->m_vVel) > DRIBBLE_MOVING_SPEED_SQ || b.m_vPos.y > r + FLOOR_CLEARANCE)
        {
            Vec3 ahead = Vec3Normalize({h->m_vVel.x, 0.0f, h->m_vVel.z});
            Vec3 target = h->m_vPos + ahead * DRIBBLE_REACH;
            target.y = r + FLOOR_CLEARANCE;
            if (b.m_bTouchedSurface)
            {
                target.x += b.m_vPos.x < 0.0f ? DRIBBLE_SURFACE_SHIFT : -DRIBBLE_SURFACE_SHIFT;
                target.z += b.m_vPos.z < 0.0f ? DRIBBLE_SURFACE_SHIFT : -DRIBBLE_SURFACE_SHIFT;
            }
            Vec3 d = Vec3Normalize(b.m_vPos - h->m_vPos);
            Vec3 off = target - b.m_vPos;
            Vec3 v = h->m_vVel + (off - d * Vec3Dot(off, d)) * DRIBBLE_GAIN;
            float outward = Vec3Dot(v, n);
            if (outward > DRIBBLE_OUTWARD)
                v = v - n * outward;
            b.m_vVel = v;
            Vec3 moved = b.m_vStartPos - b.m_vPrevStartPos;
            b.m_vSpin = Vec3{moved.z, 0.0f, -moved.x} / (dt * r);
        }

        Vec3 e = b.m_vPos - h->m_vPos;
        float outward = Vec3Dot(e, n);
        if (outward > DRIBBLE_OUTWARD)
            e = e - n * outward;
        b.m_vPos = h->m_vPos + Vec3Normalize(e) * DRIBBLE_DISTANCE;
        if (b.m_vPos.y < r + DRIBBLE_FLOOR_SNAP)
            b.m_vPos.y = r + FLOOR_CLEARANCE;
    }
}

// ---- World matrices for drawing ----

void BallGame::UpdateSphereMatrices()
{
    for (int i = 0; i < m_pPhysics->m_iSphereCount; ++i)
        m_pPhysics->m_pSpheres[i].UpdateWorldMatrix();
}

void BallGame::RefreshStaticBodies() { m_Refresh.RefreshStaticBodies(*m_pPhysics); }

void BallGame::RefreshPlatforms() { m_Refresh.RefreshPlatforms(*m_pPhysics); }

// ---- The never-called mechanics ----

void BallGame::OrbitCamera()
{
    if (g_pMatchSettings == nullptr || g_pMatchSettings->m_pControllers[0] == nullptr)
        return;
    const ControllerState& c = *g_pMatchSettings->m_pControllers[0];
    if ((c.m_wDirections & ORBIT_SWITCH) == 0)
        return;
    float sx = OrbitAxis(c.m_sStick2X);
    float sy = OrbitAxis(c.m_sStick2Y);
    float zoom = static_cast<float>(c.m_iRightTrigger - c.m_iLeftTrigger) / 255.0f;
    if (sx == 0.0f && sy == 0.0f && zoom == 0.0f)
        return;
    m_Camera.m_fAzimuth += ORBIT_RATE * sx;
    m_Camera.m_fElevation = Clamp(m_Camera.m_fElevation + ORBIT_RATE * sy, ORBIT_MIN_ELEVATION, ORBIT_MAX_ELEVATION);
    m_Camera.m_fDistance = Clamp(m_Camera.m_fDistance + ORBIT_ZOOM_RATE * zoom, ORBIT_MIN_DISTANCE, ORBIT_MAX_DISTANCE);
    m_Camera.UpdateOffsetFromSpherical();
}

void BallGame::StartHover()
{
    int n = PlayerCount();
    for (int i = 0; i < n && i < m_pPhysics->m_iSphereCount; ++i)
    {
        const ControllerState* c = g_pMatchSettings->m_pControllers[i];
        if (c == nullptr)
            continue;
        int presses = m_iLiftPresses[i] + (c->m_iJumpButton > 1 ? 1 : 0);
        bool rose = presses > m_iLiftPresses[i];
        m_iLiftPresses[i] = presses;
        if (!rose)
            continue;
        SphereBody& s = m_pPhysics->m_pSpheres[i];
        bool started = false;
        if (s.m_bOverPlatform[0] && !s.m_bLift && !m_bLiftBlock[i])
        {
            s.m_bLift = 1;
            m_fLiftTime[i] = LIFT_TIME;
            started = true;
            for (int j = 0; j < n && j < m_pPhysics->m_iSphereCount; ++j)
            {
                SphereBody& other = m_pPhysics->m_pSpheres[j];
                if (j == i || !other.m_bLift || other.m_vPos.y <= LIFT_HEIGHT - 2.0f * other.m_fRadius ||
                    !BodiesTouch(i, j))
                    continue;
                s.m_vVel.y = LIFT_LAUNCH_SPEED;
                s.m_bLift = 0;
                other.m_bLift = 0;
            }
        }
        if (!started)
        {
            m_bLiftBlock[i] = true;
            s.m_fTimers[0] = LIFT_RETRY_TIME;
        }
    }
}

void BallGame::UpdateHover()
{
    int n = PlayerCount();
    float dt = m_pPhysics->m_fDt;
    for (int i = 0; i < n && i < m_pPhysics->m_iSphereCount; ++i)
    {
        SphereBody& s = m_pPhysics->m_pSpheres[i];
        if (m_bLiftBlock[i] && !(s.m_fTimers[0] > 0.0f))
            m_bLiftBlock[i] = false;
        if (!s.m_bLift)
            continue;
        if (s.m_bOverPlatform[0])
        {
            if (s.m_vPos.y < LIFT_HEIGHT)
                s.m_vVel.y = LIFT_RISE_SPEED;
            else if (s.m_vVel.y > 0.0f)
                s.m_vVel.y = 0.0f;
        }
        if (s.m_vPos.y > LIFT_SLAM_HEIGHT && m_iLiftLevel[i] < m_iLiftPresses[i])
        {
            s.m_vVel.y = LIFT_SLAM_SPEED;
            s.m_bLift = 0;
        }
        m_iLiftLevel[i] = m_iLiftPresses[i];
        m_fLiftTime[i] -= dt;
        if (m_fLiftTime[i] <= 0.0f)
            s.m_bLift = 0;
    }
}
