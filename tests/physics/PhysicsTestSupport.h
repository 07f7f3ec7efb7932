// Shared set-up of the physics tests: published match settings, a throwing assertion
// handler, and a handler that ignores (as the game's box does on Ignore).
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "match/MatchGlobals.h"
#include "physics/MatchSettings.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Assert.h"

namespace physics_test
{
inline int g_iIgnoredAsserts = 0;

inline void IgnoreAssert(const char*, const char*, int) { ++g_iIgnoredAsserts; }

inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool SphereFinite(const SphereBody& s)
{
    return Finite(s.m_vPos) && Finite(s.m_vVel) && Finite(s.m_vSpin) && Finite(s.m_vForce) && Finite(s.m_vAngAccel) &&
           Finite(s.m_vTorque);
}

// Publishes football settings for the physics, which reads the mode and player count.
class SettingsFixture : public ::testing::Test
{
protected:
    MatchSettings m_Settings;
    int m_iSavedActiveBall = 0;

    void SetUp() override
    {
        g_pMatchSettings = &m_Settings;
        m_iSavedActiveBall = g_iActiveBall;
        g_iIgnoredAsserts = 0;
    }
    void TearDown() override
    {
        g_pMatchSettings = nullptr;
        g_iActiveBall = m_iSavedActiveBall;
        CrtSetAssertHandler(nullptr);
    }
};
}  // namespace physics_test
