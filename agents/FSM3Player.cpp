// The study's state-machine opponent.
#include "agents/FSM3Player.h"

#include "physics/DebugLines.h"

namespace
{
// Possession code of a decision for the own ball with the opponent close: a case of its
// own (keep the ball away, kick only with an open shot).
constexpr int POSSESSION_CLOSE = 4;
// Chances that a decision redraws a tactic even though the possession case held.
constexpr double REDRAW_FREE = 0.03;
constexpr double REDRAW_OWN = 0.12;
constexpr double REDRAW_OPPONENT = 0.03;
// Chance of keeping the previous aim at an own-ball decision with an old tactic.
constexpr double KEEP_AIM = 0.95;
// Debug-board line the state machines write directly.
constexpr int DEBUG_LINE = 6;

// One draw r / 32767.
double Draw() { return Player::RandomBetween(0.0, 1.0); }
}  // namespace

FSM3Player::FSM3Player(int playerIndex, int useNets)
    : Player(playerIndex, useNets),
      m_iLastAction(0),
      m_iAction(0),
      m_iTactic(0),
      m_iLastPossession(0),
      m_iStepCounter(0)
{
}

void FSM3Player::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    int c = m_iStepCounter;
    m_iStepCounter = c + 1;
    if (c == DECISION_INTERVAL - 1)
        Decide(obs);
    PerformAction(m_iAction, obs, outX, outZ, outKick);
}

void FSM3Player::Decide(const Observation* obs)
{
    m_iStepCounter = 0;
    int p = obs->m_cPossession;
    if (p == 1 && OpponentIsClose())
        p = POSSESSION_CLOSE;
    bool changed = p != m_iLastPossession;

    int action = m_iAction;
    switch (p)
    {
    case 0:
        action = DecideFreeBall(obs, changed);
        break;
    case 1:
        action = DecideOwnBall(obs, changed);
        break;
    case POSSESSION_CLOSE:
        action = m_eSituation == SIT_SHOT_OPEN ? Kick : KeepBallSafe;
        break;
    case 2:
        action = DecideOpponentBall(obs, changed);
        break;
    default:
        break;
    }

    m_iAction = action;
    m_iLastPossession = p;
    m_iLastAction = m_iAction;
    if (m_iUseNets == 1)
        g_DebugLines.WriteLine(DEBUG_LINE, "FSM3n Action %s", ActionName(m_iAction));
    else
        g_DebugLines.WriteLine(DEBUG_LINE, "FSM3 Action %s", ActionName(m_iAction));
}

int FSM3Player::DecideFreeBall(const Observation* obs, bool changed)
{
    // Short-circuit: the chance is drawn only when neither earlier reason holds.
    if (m_iTactic == 0 || changed || Draw() < REDRAW_FREE)
    {
        double u = Draw();
        if (m_fBallDist < m_fBallOpponentDist)
            m_iTactic = u < 0.8 ? 1 : 2;
        else
            m_iTactic = u < 0.5 ? 2 : 1;
    }
    return m_iTactic == 1 ? Intercept : HoldPosition(obs);
}

int FSM3Player::DecideOwnBall(const Observation* obs, bool changed)
{
    if (m_eSituation == SIT_SHOT_OPEN)
        return Kick;

    bool fresh = false;
    if (m_iTactic == 0 || changed || Draw() < REDRAW_OWN)
    {
        m_iTactic = Draw() > 0.5 ? 1 : 2;
        fresh = true;
    }
    if (m_iTactic == 1 || IsDeepInOwnHalf(obs))
        return Advance;
    if (!fresh && Draw() <= KEEP_AIM)
        return m_iLastAction;
    return AimByOpponentZ(obs->m_vOppPos.z, m_iLastAction);
}

int FSM3Player::DecideOpponentBall(const Observation* obs, bool changed)
{
    if (m_iTactic == 0 || changed || Draw() < REDRAW_OPPONENT)
    {
        double u = Draw();
        if (m_fOpponentDist < m_fOwnGoalDist)
            m_iTactic = u < 0.75 ? 1 : 2;
        else
            m_iTactic = u < 0.75 ? 2 : 1;
    }
    return m_iTactic == 1 ? Steal : HoldPosition(obs);
}

int FSM3Player::HoldPosition(const Observation* obs) const
{
    return GetFieldZone(&obs->m_vSelfPos) == OwnGoalZone(obs) ? Defend : Retreat;
}
