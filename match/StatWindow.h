// A periodic statistic of the rules step: fed one value per step, it keeps the change
// over its last completed period.
#pragma once

#include <cstdint>

struct StatWindow
{
    bool m_bReady = false;  // a period has completed since it was last cleared
    int m_iPeriod = 0;      // steps
    int m_iCounter = 0;
    int m_iDelta = 0;       // value change over the last completed period
    int64_t m_llLast = 0;   // value at the end of that period

    void Feed(int64_t value)
    {
        m_iCounter += 1;
        if (m_iCounter != m_iPeriod)
            return;
        m_iCounter = 0;
        m_iDelta = static_cast<int>(value - m_llLast);
        m_llLast = value;
        m_bReady = true;
    }
};
