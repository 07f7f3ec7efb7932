// The base of every computer-controlled opponent: what the match calls each step
// (classify the play, then act), the per-step features the agents decide on, and the
// shared steering of the eleven high-level actions.
#pragma once

#include <cstdint>

#include "agents/PlayerAction.h"
#include "match/Observation.h"
#include "platform/math/Math3D.h"

// The agent's reading of the play. The free-ball values 5..8 remember the last
// possession situation until a new possession, a new ball or a bounce event.
enum Situation
{
    SIT_FREE_BALL = 0,
    SIT_HAVE_BALL = 1,
    SIT_OPPONENT_BALL = 2,
    SIT_SHOT_BLOCKED = 3,
    SIT_SHOT_OPEN = 4,
    SIT_FREE_AFTER_SHOT_BLOCKED = 5,
    SIT_FREE_AFTER_SHOT_OPEN = 6,
    SIT_FREE_AFTER_HAVE_BALL = 7,
    SIT_FREE_AFTER_OPPONENT_BALL = 8,
};

class Player
{
public:
    Player(int playerIndex, int useNets);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // One step's answer: a desired direction as world x and z components (any length;
    // the match clamps them) and a kick byte (1 kicks). May change *obs while it works.
    // No agent reads resetFlag.
    virtual void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) = 0;

    // Features, then m_eSituation. resetFlag: 1 a new ball was dropped, 2 the ball's
    // bounce count rose, else 0.
    void ClassifySituation(const Observation* obs, int resetFlag);
    void UpdateFeatures(const Observation* obs);

    // Carries out one action: the aim guard, then the networks or hand-coded steering
    // as m_iUseNets says. Never leaves a non-finite stick value.
    void PerformAction(int action, Observation* obs, float* outX, float* outZ, unsigned char* outKick);

    // Hand-coded steering of every action; unknown values do nothing.
    static void PerformActionByHand(int action, const Observation* obs, float* outX, float* outZ, unsigned char* outKick);
    // The action's network controller; side index 1 sees the play mirrored in x.
    static void PerformActionByNet(int action, int playerIndex, Observation* obs, float* outX, float* outZ, unsigned char* outKick);

    // Steering to (x, z) that damps the sideways drift of the own velocity.
    static void SteerTowards(const Observation* obs, float x, float z, float* outX, float* outZ);
    // Steering to the aim point (g, zt): no push for a player already running at it
    // faster than 1, the full push for one running the opposite way.
    static void AimTowards(const Observation* obs, float zt, float* outX, float* outZ);
    // Where the line from b through a meets the line at x: (t, x, z), t = 0 at b, 1 at a.
    static Vec3 CrossingAtX(Vec3 a, Vec3 b, float x);
    // a + r (b - a) / 32767 with one draw r of the generator.
    static double RandomBetween(double a, double b);
    // Field zone 0..9 along the pitch, 0 at the goal line x = -L/2.
    static int GetFieldZone(const Vec3* position);

    int m_iPlayerIndex;      // side 0..3
    int m_iUseNets;          // 1: the networks carry out the actions
    int m_iReward;           // since the last learning update; the match adds to it
    int64_t m_llTotalReward; // over the whole match
    Situation m_eSituation;
    bool m_bBackingOff;      // the aim actions back off until more than 20 from the goal line

    // Features of the current step.
    Vec3 m_vBallDir;             // unit, horizontal, self to ball
    Vec3 m_vGoalDir;             // unit, horizontal, self to the attacked goal centre
    Vec3 m_vToOpponent;          // opponent minus self
    float m_fBallOpponentCos;    // at self, between ball and opponent
    float m_fBallOpponentDist;
    float m_fBallDist;
    float m_fOpponentDist;
    float m_fOwnGoalDist;
    float m_fGoalAlignment;      // m_vBallDir dot m_vGoalDir
    float m_fShotLineZ;          // only while m_bShotLineValid
    bool m_bShotLineValid;
    float m_fOpponentLineOffset; // only while m_fOpponentAhead is 1
    float m_fOpponentAhead;      // 0 or 1

protected:
    // Decision pieces the state machines share, over this step's features.
    // No opponent ahead, or far enough from the line through the ball.
    bool ShotIsClear() const;
    // Within 6 R.
    bool OpponentIsClose() const;
    // More than 10 inside the own half (x exactly +-10 is not).
    static bool IsDeepInOwnHalf(const Observation* obs);
    // The field zone at the own goal line: 9 when attacking -x, else 0.
    static int OwnGoalZone(const Observation* obs);
    // Aim where the opponent does not stand: centre when it is wide, else the far
    // side; atZero when it stands exactly on the centre line.
    static int AimByOpponentZ(float oppZ, int atZero);
    // The aim actions' guard: backs off near the attacked goal line and turns a run away
    // from it. True when it answered the step itself.
    bool GuardAim(int action, const Observation* obs, float* outX, float* outZ, unsigned char* outKick);
    // A non-finite stick value becomes 0, so a degenerate observation never pushes NaN
    // or infinity into the match's movement code.
    static void ClearNonFinite(float* outX, float* outZ);
};
