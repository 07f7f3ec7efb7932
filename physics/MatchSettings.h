// What the application tells the match, the physics world and the renderer about the
// game being played, published through g_pMatchSettings.
#pragma once

#include "physics/ControllerState.h"

constexpr int MODE_FOOTBALL = 2;

// The per-side arrays of the match hold this many sides.
constexpr int MAX_SIDES = 4;

struct MatchSettings
{
    int m_iMode = MODE_FOOTBALL;
    int m_iSpeedFactor = 1;
    int m_iPlayerCount = 2;
    ControllerState* m_pControllers[MAX_SIDES] = {};
};

// Set by the game object at every match start; borrowed by everyone else.
inline MatchSettings* g_pMatchSettings = nullptr;

// Sphere index of the ball in play; the match sets it, the physics trail follows it.
inline int g_iActiveBall = 0;
