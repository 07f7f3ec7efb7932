// A condition that must hold for a number of consecutive steps; the training drills
// use it to judge success.
#pragma once

#include <cstdint>

struct HoldTimer
{
    int64_t m_llDuration = 0;  // steps
    int64_t m_llStart = 0;     // step at which the condition began to hold
    bool m_bArmed = false;

    // False while the condition does not hold (which disarms the timer) and at the first
    // update that finds it holding; after that, whether it has held for the duration:
    // with a duration of 100 the timer first fires at the 101st consecutive true update.
    bool Update(bool condition, int64_t now)
    {
        if (!condition)
        {
            m_bArmed = false;
            return false;
        }
        if (!m_bArmed)
        {
            m_llStart = now;
            m_bArmed = true;
            return false;
        }
        return now - m_llStart >= m_llDuration;
    }
};
