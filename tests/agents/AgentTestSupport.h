// Shared pieces of the agent tests: observations built from a few positions, a
// generator scripted to give the draws a test needs, and an assertion handler that
// returns (the "Ignore" answer) so the code after a failed check can be exercised.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "match/MatchGlobals.h"
#include "match/Observation.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

namespace agenttest
{
inline Observation MakeObservation(char possession, Vec3 self, Vec3 ball, Vec3 opp, float goalX = 67.5f,
                                   Vec3 selfVel = {0.0f, 0.0f, 0.0f})
{
    Observation obs{};
    obs.m_cPossession = possession;
    obs.m_vSelfPos = self;
    obs.m_vSelfVel = selfVel;
    obs.m_vBallPos = ball;
    obs.m_vOppPos = opp;
    obs.m_fGoalX = goalX;
    return obs;
}

// The state whose next draw is r: the generator's step inverted (214013 is odd, so it
// has an inverse modulo 2^32).
inline unsigned int StateBeforeDraw(int r)
{
    unsigned int inv = 1;
    for (int i = 0; i < 5; ++i)
        inv *= 2u - 214013u * inv;  // Newton's iteration, doubling the correct bits
    unsigned int next = static_cast<unsigned int>(r) << 16;
    return (next - 2531011u) * inv;
}

inline void ScriptNextDraw(int r) { CrtSetRandState(StateBeforeDraw(r)); }

// A state whose next draws satisfy the given tests, in order.
inline unsigned int StateForDraws(const std::vector<std::function<bool(int)>>& tests)
{
    for (unsigned int seed = 1;; ++seed)
    {
        CrtSetRandState(seed);
        bool ok = true;
        for (const auto& test : tests)
        {
            if (!test(CrtRand()))
            {
                ok = false;
                break;
            }
        }
        if (ok)
            return seed;
    }
}

// The state after n draws from state.
inline unsigned int StateAfterDraws(unsigned int state, int n)
{
    for (int i = 0; i < n; ++i)
        state = state * 214013u + 2531011u;
    return state;
}

// While alive, failed assertions are counted and return instead of throwing.
class IgnoringAsserts
{
public:
    IgnoringAsserts() { m_pPrevious = CrtSetAssertHandler(&IgnoringAsserts::Record); Texts().clear(); }
    ~IgnoringAsserts() { CrtSetAssertHandler(m_pPrevious); }
    IgnoringAsserts(const IgnoringAsserts&) = delete;
    IgnoringAsserts& operator=(const IgnoringAsserts&) = delete;

    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> s_Texts;
        return s_Texts;
    }

private:
    static void Record(const char* text, const char*, int) { Texts().push_back(text); }
    AssertHandler m_pPrevious;
};
}  // namespace agenttest
