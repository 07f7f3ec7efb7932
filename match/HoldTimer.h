// A condition that must hold for a number of consecutive steps; the training drills
// use it to judge success.
#pragma once

#include <cstdint>

struct HoldTimer
{
    int64_t m_llDuration = 0;  // steps
    int64_t m_llStart = 0;     // step at which the condition began to hold
    bool m_bArmed = false;
};
