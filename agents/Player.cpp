// Agent base: features, situations and the hand-coded steering of the actions.
#include "agents/Player.h"

#include <cmath>

#include "match/MatchGlobals.h"
#include "platform/crt/Random.h"

namespace
{
// Aim actions stop short of the goal line and back away until clear of it again.
constexpr float AIM_BACK_OFF_NEAR = 15.0f;
// The gap between the two limits stops the guard from flipping: a player at 14 backs off and at 17
// still does, where a single limit would let it swing to and fro around 15.
constexpr float AIM_BACK_OFF_CLEAR = 20.0f;
// A shot line that meets the goal line this close to its centre is a shot.
constexpr float SHOT_HALF_WIDTH = 9.0f;
// Holding the ball this far inside the own half never counts as a shot.
constexpr float OWN_HALF_DEPTH = 10.0f;
// Aim points on the goal line for AimZPos and AimZNeg.
constexpr float AIM_Z_OFFSET = 6.0f;
// An opponent this many radii from the line through the ball leaves the shot clear.
constexpr float CLEAR_LINE_RADII = 2.5f;
// The opponent within this many radii crowds the ball.
constexpr float CLOSE_OPPONENT_RADII = 6.0f;
// Beyond this |z| the opponent cannot cover the goal centre.
constexpr float AIM_CENTER_Z = 5.0f;

bool IsAimAction(int action)
{
    return action == AimCenter || action == AimZPos || action == AimZNeg;
}

// Own velocity in the pitch plane, scaled to length 1 when faster; reports whether it was.
bool HorizontalHeading(const Observation* obs, float* hx, float* hz)
{
    *hx = obs->m_vSelfVel.x;
    *hz = obs->m_vSelfVel.z;
    float len = std::sqrt(*hx * *hx + *hz * *hz);
    if (len > 1.0f)
    {
        *hx = *hx / len;
        *hz = *hz / len;
        return true;
    }
    return false;
}

// Within 1 of the target the direction is not scaled, so the push fades out.
void ClampDirection(float* dx, float* dz)
{
    float len = std::sqrt(*dx * *dx + *dz * *dz);
    if (len > 1.0f)
    {
        *dx = *dx / len;
        *dz = *dz / len;
    }
}
}  // namespace

Player::Player(int playerIndex, int useNets)
    : m_iPlayerIndex(playerIndex),
      m_iUseNets(useNets),
      m_iReward(0),
      m_llTotalReward(0),
      m_eSituation(SIT_FREE_BALL),
      m_bBackingOff(false),
      m_vBallDir{0.0f, 0.0f, 0.0f},
      m_vGoalDir{0.0f, 0.0f, 0.0f},
      m_vToOpponent{0.0f, 0.0f, 0.0f},
      m_fBallOpponentCos(0.0f),
      m_fBallOpponentDist(0.0f),
      m_fBallDist(0.0f),
      m_fOpponentDist(0.0f),
      m_fOwnGoalDist(0.0f),
      m_fGoalAlignment(0.0f),
      m_fShotLineZ(0.0f),
      m_bShotLineValid(false),
      m_fOpponentLineOffset(0.0f),
      m_fOpponentAhead(0.0f)
{
}

Player::~Player() = default;

void Player::UpdateFeatures(const Observation* obs)
{
    const Vec3& s = obs->m_vSelfPos;
    const Vec3& b = obs->m_vBallPos;
    const Vec3& o = obs->m_vOppPos;
    const float g = obs->m_fGoalX;

    // Both directions drop the height, so a ball in the air does not tilt them, while the cosine
    // and the distances below keep y and measure in three dimensions.
    m_vBallDir = Vec3Normalize(Vec3{b.x - s.x, 0.0f, b.z - s.z});
    m_vGoalDir = Vec3Normalize(Vec3{g - s.x, 0.0f, -s.z});
    m_vToOpponent = o - s;
    m_fBallOpponentCos = Vec3Dot(Vec3Normalize(b - s), Vec3Normalize(o - s));
    m_fBallOpponentDist = Vec3Length(b - o);
    m_fBallDist = Vec3Length(b - s);
    m_fOpponentDist = Vec3Length(o - s);
    m_fOwnGoalDist = Vec3Length(Vec3{-g, 0.0f, 0.0f} - s);
    m_fGoalAlignment = Vec3Dot(m_vBallDir, m_vGoalDir);

    // Only the two markers are cleared each step; m_fShotLineZ and m_fOpponentLineOffset can keep
    // old values, so readers must check the marker first.
    m_bShotLineValid = false;
    m_fOpponentAhead = 0.0f;
    if (obs->m_cPossession == 1)
    {
        // The line runs from the player through the ball, and a positive parameter means the goal
        // line lies on the ball's side. With s.x 0 and g 50, a ball at x 1 gives 50 and counts,
        // one at x -1 gives -50 and does not.
        Vec3 crossing = CrossingAtX(b, s, g);
        if (crossing.x > 0.0f)
        {
            m_fShotLineZ = crossing.z;
            m_bShotLineValid = true;
        }
        if (Vec3Dot(m_vBallDir, m_vToOpponent) > 0.0f)
        {
            m_fOpponentAhead = 1.0f;
            // p is the ball direction turned a quarter in the pitch plane, so the dot product is
            // the opponent's sideways distance. Direction (1, 0, 0) gives p (0, 0, -1), and an
            // opponent at (5, 0, 2) from the player gets offset 2.
            Vec3 p = Vec3Normalize(Vec3{m_vBallDir.z, 0.0f, -m_vBallDir.x});
            m_fOpponentLineOffset = std::fabs(Vec3Dot(p, m_vToOpponent));
        }
    }
}

void Player::ClassifySituation(const Observation* obs, int resetFlag)
{
    UpdateFeatures(obs);

    if (obs->m_cPossession == 2)
    {
        m_eSituation = SIT_OPPONENT_BALL;
        return;
    }

    if (obs->m_cPossession == 1)
    {
        bool clear = ShotIsClear();
        Situation situation = SIT_HAVE_BALL;
        if (m_bShotLineValid && std::fabs(m_fShotLineZ) < SHOT_HALF_WIDTH)
            situation = clear ? SIT_SHOT_OPEN : SIT_SHOT_BLOCKED;
        if (IsDeepInOwnHalf(obs))
            situation = SIT_HAVE_BALL;
        m_eSituation = situation;
        return;
    }

    // Reached only with a free ball, so a reset during possession changes nothing; here any
    // nonzero flag wipes the memory of who had the ball.
    if (resetFlag != 0)
    {
        m_eSituation = SIT_FREE_BALL;
        return;
    }
    // Each remembered value maps to itself, so the memory lasts through any number of free steps:
    // 4 becomes 6 and stays 6. A plain free ball falls to the default and stays 0.
    switch (m_eSituation)
    {
    case SIT_HAVE_BALL:
    case SIT_FREE_AFTER_HAVE_BALL:
        m_eSituation = SIT_FREE_AFTER_HAVE_BALL;
        break;
    case SIT_OPPONENT_BALL:
    case SIT_FREE_AFTER_OPPONENT_BALL:
        m_eSituation = SIT_FREE_AFTER_OPPONENT_BALL;
        break;
    case SIT_SHOT_BLOCKED:
    case SIT_FREE_AFTER_SHOT_BLOCKED:
        m_eSituation = SIT_FREE_AFTER_SHOT_BLOCKED;
        break;
    case SIT_SHOT_OPEN:
    case SIT_FREE_AFTER_SHOT_OPEN:
        m_eSituation = SIT_FREE_AFTER_SHOT_OPEN;
        break;
    default:
        m_eSituation = SIT_FREE_BALL;
        break;
    }
}

void Player::PerformAction(int action, Observation* obs, float* outX, float* outZ, unsigned char* outKick)
{
    if (GuardAim(action, obs, outX, outZ, outKick))
        return;
    // The network route overwrites the opponent's z in *obs for the aim actions, so whatever needs
    // the real position has to read it before this call.
    if (m_iUseNets == 1)
        PerformActionByNet(action, m_iPlayerIndex, obs, outX, outZ, outKick);
    else
        PerformActionByHand(action, obs, outX, outZ, outKick);
    ClearNonFinite(outX, outZ);
}

bool Player::GuardAim(int action, const Observation* obs, float* outX, float* outZ, unsigned char* outKick)
{
    // Other actions leave m_bBackingOff as it is, so a back-off they interrupt goes on at the next
    // aim action, even at 17 from the line.
    if (!IsAimAction(action))
        return false;
    const float g = obs->m_fGoalX;
    const float d = g - obs->m_vSelfPos.x;
    if (std::fabs(d) < AIM_BACK_OFF_NEAR || m_bBackingOff)
    {
        m_bBackingOff = true;
        *outX = d > 0.0f ? -1.0f : 1.0f;
        *outZ = 0.0f;
        *outKick = 0;
        // The step that finds the player past 20 still answers with the back-off; only the next
        // one is free to aim.
        if (std::fabs(d) > AIM_BACK_OFF_CLEAR)
            m_bBackingOff = false;
        return true;
    }
    // Running away from the attacked goal: turn towards it first.
    const float vx = obs->m_vSelfVel.x;
    if ((g > 0.0f && vx < 0.0f) || (g < 0.0f && vx > 0.0f))
    {
        *outX = g > 0.0f ? 1.0f : -1.0f;
        *outZ = 0.0f;
        *outKick = 0;
        return true;
    }
    return false;
}

void Player::PerformActionByHand(int action, const Observation* obs, float* outX, float* outZ, unsigned char* outKick)
{
    *outX = 0.0f;
    *outZ = 0.0f;
    *outKick = 0;

    const Vec3& s = obs->m_vSelfPos;
    const Vec3& b = obs->m_vBallPos;
    const Vec3& o = obs->m_vOppPos;
    const float g = obs->m_fGoalX;
    const float R = g_fPlayerRadius;

    switch (action)
    {
    case Intercept:
        SteerTowards(obs, b.x, b.z, outX, outZ);
        break;
    case Retreat:
    {
        // 1.5 R in front of the own goal line.
        float xr = g > 0.0f ? -(std::fabs(g) - 1.5f * R) : std::fabs(g) - 1.5f * R;
        *outX = xr - s.x;
        *outZ = -s.z;
        break;
    }
    case Defend:
    {
        // Finds where the line from the opponent through the ball passes the player's own x. An
        // opponent at x 10, z 0, a ball at x 6, z 2 and a player at x 2 give parameter 2 and z 4.
        Vec3 crossing = CrossingAtX(b, o, s.x);
        *outX = 0.0f;
        *outZ = crossing.z - s.z;
        break;
    }
    case Steal:
    {
        float tx = b.x;
        float tz = b.z;
        float bx = b.x - s.x;
        float bz = b.z - s.z;
        float ox = o.x - s.x;
        float oz = o.z - s.z;
        float ballDist = std::sqrt(bx * bx + bz * bz);
        float oppDist = std::sqrt(ox * ox + oz * oz);
        // Standing on the opponent leaves no side to pass it on: go for the ball.
        if (ballDist > oppDist && oppDist > 0.0f)
        {
            // (px, pz) is a unit vector square to the line to the opponent, and the sign of its
            // product with the ball offset picks the side the ball is on. Opponent offset (4, 0)
            // gives (0, -1); ball offset (6, 1) yields -1, so the target lies 3 R from the
            // opponent towards +z.
            float px = oz / oppDist;
            float pz = -ox / oppDist;
            float side = 3.0f * R;
            if (px * bx + pz * bz > 0.0f)
            {
                tx = o.x + side * px;
                tz = o.z + side * pz;
            }
            else
            {
                tx = o.x - side * px;
                tz = o.z - side * pz;
            }
        }
        SteerTowards(obs, tx, tz, outX, outZ);
        break;
    }
    case KeepBallSafe:
        *outX = s.x - o.x;
        *outZ = s.z - o.z;
        break;
    case Advance:
    {
        // 10 R in front of the attacked goal line.
        float xa = g > 0.0f ? g - 10.0f * R : g + 10.0f * R;
        *outX = xa - s.x;
        *outZ = -s.z;
        break;
    }
    case Kick:
        *outKick = 1;
        break;
    // This static function knows nothing of the back-off: the aim cases rely on PerformAction
    // having asked GuardAim first.
    case AimCenter:
        AimTowards(obs, 0.0f, outX, outZ);
        break;
    case AimZPos:
        AimTowards(obs, AIM_Z_OFFSET, outX, outZ);
        break;
    case AimZNeg:
        AimTowards(obs, -AIM_Z_OFFSET, outX, outZ);
        break;
    default:
        break;
    }
    ClearNonFinite(outX, outZ);
}

void Player::SteerTowards(const Observation* obs, float x, float z, float* outX, float* outZ)
{
    float dx = x - obs->m_vSelfPos.x;
    float dz = z - obs->m_vSelfPos.z;
    ClampDirection(&dx, &dz);
    float hx, hz;
    bool fast = HorizontalHeading(obs, &hx, &hz);
    // Cross product of direction and heading: 0 when the run lies along the line to the target, 1
    // or -1 when both have length 1 and are at right angles. k then falls from 2 to 1, which
    // halves the forward push. Direction (1, 0) with heading (0, 1) ends as (0.5, -0.5).
    float c = dx * hz - dz * hx;
    float k = 2.0f - std::fabs(c);
    *outX = dx * k / 2.0f;
    *outZ = dz * k / 2.0f;
    if (fast)
    {
        // Cancel the sideways part of the run.
        float half = c / 2.0f;
        *outX -= half * -dz;
        *outZ -= half * dx;
    }
}

void Player::AimTowards(const Observation* obs, float zt, float* outX, float* outZ)
{
    float dx = obs->m_fGoalX - obs->m_vSelfPos.x;
    float dz = zt - obs->m_vSelfPos.z;
    ClampDirection(&dx, &dz);
    float hx, hz;
    bool fast = HorizontalHeading(obs, &hx, &hz);
    float c = dx * hz - dz * hx;
    // For a fast player far from the target this is one minus the cosine between run and aim; at a
    // standstill it is 1, which leaves half the push. Direction (1, 0) with heading (0.6, 0.8)
    // gives k 0.4 and c 0.8, and the output becomes (0.2, -0.4).
    float k = 1.0f - (hx * dx + hz * dz);
    *outX = dx * k / 2.0f;
    *outZ = dz * k / 2.0f;
    if (fast)
    {
        float half = c / 2.0f;
        *outX -= half * -dz;
        *outZ -= half * dx;
    }
}

Vec3 Player::CrossingAtX(Vec3 a, Vec3 b, float x)
{
    // A line parallel to the goal line: a large parameter stands for "ahead".
    if (a.x == b.x)
        return Vec3{10000.0f, x, 0.0f};
    // t counts in lengths from b to a, so a negative t lies behind b. The result's y slot carries
    // x, not a height.
    float t = (x - b.x) / (a.x - b.x);
    return Vec3{t, x, b.z + t * (a.z - b.z)};
}

double Player::RandomBetween(double a, double b)
{
    int r = CrtRand();
    return a + r * (b - a) / 32767;
}

int Player::GetFieldZone(const Vec3* position)
{
    const float ax = std::fabs(position->x);
    const float az = std::fabs(position->z);
    const float halfLength = g_fPitchLength / 2.0f;
    for (int i = 0; i < 4; ++i)
    {
        // The first match wins, so a lower index takes precedence where the bounds overlap. Depth
        // is measured from the goal line and the width is halved about z 0; index 1 gives zone 1
        // at negative x and zone 8 at positive x.
        if (ax > halfLength - g_ZoneBounds[i][0] && az < g_ZoneBounds[i][1] / 2.0f)
            return position->x > 0.0f ? 9 - i : i;
    }
    return position->x > 0.0f ? 5 : 4;
}

bool Player::ShotIsClear() const
{
    // The first test also shields the second: the offset may be stale unless the opponent is
    // ahead.
    return (m_fOpponentAhead == 0.0f) || (m_fOpponentLineOffset > CLEAR_LINE_RADII * g_fPlayerRadius);
}

bool Player::OpponentIsClose() const
{
    return Vec3Length(m_vToOpponent) < CLOSE_OPPONENT_RADII * g_fPlayerRadius;
}

bool Player::IsDeepInOwnHalf(const Observation* obs)
{
    const float g = obs->m_fGoalX;
    const float sx = obs->m_vSelfPos.x;
    return (g < 0.0f && sx > OWN_HALF_DEPTH) || (g > 0.0f && sx < -OWN_HALF_DEPTH);
}

int Player::OwnGoalZone(const Observation* obs)
{
    return obs->m_fGoalX < 0.0f ? 9 : 0;
}

int Player::AimByOpponentZ(float oppZ, int atZero)
{
    // Exactly 5 is not wide: an opponent at z 5 leads to AimZNeg and one at -5 to AimZPos.
    if (std::fabs(oppZ) > AIM_CENTER_Z)
        return AimCenter;
    if (oppZ > 0.0f)
        return AimZNeg;
    if (oppZ < 0.0f)
        return AimZPos;
    return atZero;
}

void Player::ClearNonFinite(float* outX, float* outZ)
{
    // Each component is checked alone, so a bad one leaves the other's push standing.
    if (!std::isfinite(*outX))
        *outX = 0.0f;
    if (!std::isfinite(*outZ))
        *outZ = 0.0f;
}
