/*
 * Turns one observation into training data for a role: whether its network acts in the situation,
 * which two outputs the hand-coded action gives, and which input vector goes with them. The role's
 * kind number drives all three and also selects the layout in the game's input builder. The role
 * table is constant, so the methods can be called in any order.
 */
#include "tools/train_nets/NetRole.h"

#include <cmath>

#include "agents/DravikNeuralNet.h"
#include "agents/Player.h"
#include "agents/PlayerAction.h"

namespace training
{
namespace
{
// Rows of the intercept, retreat and aim texts that every trained set carries.
constexpr const char* INTERCEPT_FIRST_HIDDEN =
    "-0.526938256401239 -0.591885477807285 1.37679264214288 -0.0929234785928946 -0.0104608350869639 "
    "-0.18251990461228 -0.535585629577147 0.699402092826592 -0.182108989621597";

// Together with IsOwnBall this splits situations 0 to 8 without overlap; a number outside that
// range belongs to neither, so no network is used there.
bool IsFreeOrOpponentBall(int situation)
{
    return situation == 0 || situation == 2 || (situation >= 5 && situation <= 8);
}

bool IsOwnBall(int situation) { return situation == 1 || situation == 3 || situation == 4; }

// NaN fails both comparisons and comes back unchanged, so the sampler's finite check still sees
// it.
float Clamp1(float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v); }

int LabelAction(int kind, int situation, int aimIndex)
{
    switch (kind)
    {
    case 1: return situation == 2 ? Steal : Intercept;
    case 2: return Retreat;
    case 3: return Defend;
    // Relies on the aim actions being consecutive and in the order of AIM_POINT_Z.
    case 4: return AimCenter + aimIndex;
    case 5: return Advance;
    case 6: return KeepBallSafe;
    default: return DoNothing;
    }
}

} // namespace

bool NetRole::IsUsedIn(int situation, const Observation& obs) const
{
    if (m_iKind == 4 || m_iKind == 5 || m_iKind == 6)
    {
        if (!IsOwnBall(situation))
            return false;
        if (m_iKind != 4)
            return true;
        // The aim guard answers by itself near the goal line and when running away.
        const float g = obs.m_fGoalX;
        const float vx = obs.m_vSelfVel.x;
        if (std::fabs(g - obs.m_vSelfPos.x) < 15.0f)
            return false;
        // With the goal at x 50, a velocity x of -2 is refused, while exactly 0 passes.
        return !((g > 0.0f && vx < 0.0f) || (g < 0.0f && vx > 0.0f));
    }
    return IsFreeOrOpponentBall(situation);
}

void NetRole::Label(const Observation& obs, int situation, bool mirrored, int aimIndex, double target[2]) const
{
    float x = 0.0f;
    float z = 0.0f;
    unsigned char kick = 0;
    Player::PerformActionByHand(LabelAction(m_iKind, situation, aimIndex), &obs, &x, &z, &kick);
    x = Clamp1(x);
    z = Clamp1(z);
    // Only x is reflected: 0.4 becomes -0.4 when mirrored, and z stays as it is.
    target[0] = mirrored ? -(double)x : (double)x;
    target[1] = z;
}

void NetRole::BuildInput(const Observation& obs, bool mirrored, int aimIndex, std::vector<double>& input) const
{
    // The aim point travels in the opponent's z, so it is written into a copy and the caller's
    // observation stays unchanged.
    Observation copy = obs;
    if (m_iKind == 4)
        copy.m_vOppPos.z = AIM_POINT_Z[aimIndex];
    input.assign(m_iInputs, 0.0);
    DravikNeuralNet::BuildInput(m_iKind, &copy, mirrored, input);
}

const std::vector<NetRole>& NetRoles()
{
    // The sampler's data sets are matched to these rows by index, so the order matters.
    static const std::vector<NetRole> s_Roles = {
        {"intercept", 1, 8, INTERCEPT_FIRST_HIDDEN, {{0, "-0.270065553069034 986.774751822565"}}},
        {"retreat", 2, 8, nullptr, {{3, "0.00751272885471808 0.0116195611999585"}}},
        {"defend", 3, 10, nullptr, {}},
        {"aim", 4, 6, nullptr, {{0, "0.313899379586272 0.338859342527545"}}},
        {"advance", 5, 10, nullptr, {}},
        {"keep_ball_safe", 6, 6, nullptr, {}},
    };
    return s_Roles;
}

const NetRole* FindNetRole(const std::string& name)
{
    for (const NetRole& role : NetRoles())
        if (name == role.m_szName)
            return &role;
    return nullptr;
}
} // namespace training
