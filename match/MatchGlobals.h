// The vocabulary the study flow, the match and the agents share: who plays each side,
// in which colour, and the field constants that the match publishes at every start.
#pragma once

#include "physics/MatchSettings.h"

enum AgentKind
{
    NO_AI = 0,  // a person plays the side
    FSM0 = 1,
    FSM1 = 2,
    FSM2 = 3,
    FSM2n = 4,
    FSM3 = 5,
    FSM3n = 6,
    Q = 7,
    Qn = 8,
};

enum PlayerCategory
{
    CATEGORY_GREEN = 0,
    CATEGORY_YELLOW = 1,
    CATEGORY_ORANGE = 2,
    CATEGORY_BLUE = 3,
    CATEGORY_LIGHT_BLUE = 4,
};

// The training drill g_TrainingMode selects; T_NONE, the ordinary match, is the only
// value this game ever uses.
constexpr int T_NONE = 0;
constexpr int T_GETBALL = 1;       // side 1 must win free balls
constexpr int T_RETREAT = 2;       // side 1 must get back into its innermost zones
constexpr int T_DEFEND = 3;        // side 1 must take the ball from side 2
constexpr int T_LINEUP = 4;        // side 1, holding the ball, lines up a shot at a target
constexpr int T_ADVANCE = 5;       // side 1, holding the ball, carries it into zone 7
constexpr int T_KEEPBALLSAFE = 6;  // side 1, holding the ball, must not lose it
constexpr int T_STEAL = 7;         // side 1 must steal the ball without colliding
constexpr int T_PREDICT = 8;       // no players; balls dropped or rolled for the record
constexpr int TRAINING_MODE_COUNT = 9;

// Indexed by training mode.
inline constexpr const char* g_TrainingModeNames[TRAINING_MODE_COUNT] = {
    "T_NONE", "T_GETBALL", "T_RETREAT", "T_DEFEND", "T_LINEUP", "T_ADVANCE", "T_KEEPBALLSAFE", "T_STEAL", "T_PREDICT",
};

inline int g_AgentKind[MAX_SIDES] = {NO_AI, NO_AI, NO_AI, NO_AI};
inline int g_PlayerCategory[MAX_SIDES] = {CATEGORY_GREEN, CATEGORY_GREEN, CATEGORY_GREEN, CATEGORY_GREEN};
inline int g_TrainingMode = T_NONE;
// Goal nets behind the goals; nothing in this game sets it.
inline bool g_bGoalNets = false;

// Field constants; 1.0 until the first match sets them.
inline float g_fPlayerRadius = 1.0f;  // the agents' unit of distance
inline float g_fPitchLength = 1.0f;
inline float g_fPitchWidth = 1.0f;
// Per field zone 0..3: x extent from the end line, z width.
inline float g_ZoneBounds[4][2] = {};


// Publishes R, L and W and the zone bounds. The factors are the single-precision
// constants nearest 1/12, 10/47, ... and each product is stored as a float, so the
// markings and the agents' zones agree to the last bit.
inline void SetFieldConstants(float R, float L, float W)
{
    g_fPlayerRadius = R;
    g_fPitchLength = L;
    g_fPitchWidth = W;
    g_ZoneBounds[0][0] = L * (1.0f / 12.0f);
    g_ZoneBounds[0][1] = W * (10.0f / 47.0f);
    g_ZoneBounds[1][0] = L * (1.0f / 8.0f);
    g_ZoneBounds[1][1] = W * (1.0f / 3.0f);
    g_ZoneBounds[2][0] = L * (11.0f / 48.0f);
    g_ZoneBounds[2][1] = W * (2.0f / 3.0f);
    g_ZoneBounds[3][0] = L * (1.0f / 3.0f);
    g_ZoneBounds[3][1] = W * (4.0f / 5.0f);
}
