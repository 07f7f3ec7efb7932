// A time source for tests: time stands still until the test advances it, and a pause
// advances it by the pause. It can also play a machine without a counter.
#pragma once

#include "platform/crt/TimeSource.h"

#include <cmath>

class ScriptedTimeSource : public TimeSource
{
public:
    explicit ScriptedTimeSource(int64_t ticksPerSecond = 1000000, bool hasCounter = true)
        : m_llFrequency(ticksPerSecond), m_bHasCounter(hasCounter)
    {
    }

    void SetSeconds(double seconds) { m_llTicks = std::llround(seconds * static_cast<double>(m_llFrequency)); }
    void Advance(double seconds) { m_llTicks += std::llround(seconds * static_cast<double>(m_llFrequency)); }
    double Seconds() const { return static_cast<double>(m_llTicks) / static_cast<double>(m_llFrequency); }
    // Reads of the counter or the millisecond timer, and of the frequency.
    int QueryCount() const { return m_iQueries; }
    int FrequencyQueryCount() const { return m_iFrequencyQueries; }

    bool QueryFrequency(int64_t* pTicksPerSecond) override
    {
        ++m_iFrequencyQueries;
        if (!m_bHasCounter)
        {
            return false;
        }
        *pTicksPerSecond = m_llFrequency;
        return true;
    }
    int64_t QueryCounter() override
    {
        ++m_iQueries;
        return m_llTicks;
    }
    uint32_t Milliseconds() override
    {
        ++m_iQueries;
        return static_cast<uint32_t>(m_llTicks * 1000 / m_llFrequency);
    }
    void Sleep(uint32_t milliseconds) override { m_llTicks += static_cast<int64_t>(milliseconds) * m_llFrequency / 1000; }

private:
    int64_t m_llFrequency;
    int64_t m_llTicks = 0;
    bool m_bHasCounter;
    int m_iQueries = 0;
    int m_iFrequencyQueries = 0;
};
