// The application clock: counted freezes, resumes and deltas over a time source.
#include "app/framework/AppClock.h"

namespace
{
AppClockState g_appClock;
}

TimeSource* AppClockState::Source() const
{
    return m_pSource ? m_pSource : CrtTimeSource();
}

void AppClockState::Initialise()
{
    // The source is chosen once for the whole run.
    m_bInitialised = true;
    int64_t frequency = 0;
    m_bCounterSource = Source()->QueryFrequency(&frequency) && frequency > 0;
    m_llFrequency = m_bCounterSource ? frequency : 1000;
}

int64_t AppClockState::LiveNow()
{
    if (!m_bInitialised)
    {
        Initialise();
    }
    if (m_bCounterSource)
    {
        return Source()->QueryCounter();
    }
    return static_cast<int64_t>(Source()->Milliseconds());
}

int64_t AppClockState::Now()
{
    if (!m_bInitialised)
    {
        Initialise();
    }
    return m_bHasStopTime ? m_llStopTime : LiveNow();
}

double AppClockState::Seconds(int64_t ticks) const
{
    return static_cast<double>(ticks) / static_cast<double>(m_llFrequency);
}

double AppClockState::Run(int command)
{
    switch (command)
    {
    case CLOCK_RESET:
    {
        int64_t now = Now();
        m_llBaseTime = now;
        m_llDeltaReference = now;
        m_bHasStopTime = false;
        m_bStopped = false;
        return 0.0;
    }
    case CLOCK_RESUME:
    {
        int64_t now = LiveNow();
        if (m_bStopped)
        {
            // Stopped with no frozen moment is the state the program starts in: the
            // first resume is where application time begins.
            if (m_bHasStopTime)
            {
                m_llBaseTime += now - m_llStopTime;
            }
            else
            {
                m_llBaseTime = now;
            }
        }
        m_bHasStopTime = false;
        m_llDeltaReference = now;
        m_bStopped = false;
        return 0.0;
    }
    case CLOCK_FREEZE:
        if (!m_bStopped)
        {
            int64_t now = Now();
            m_llStopTime = now;
            m_bHasStopTime = true;
            m_llDeltaReference = now;
            m_bStopped = true;
        }
        return 0.0;
    case CLOCK_STEP:
        // Only a frozen moment can be stepped; a running clock has none to move.
        if (m_bHasStopTime)
        {
            m_llStopTime += m_llFrequency / 10;
        }
        return 0.0;
    case CLOCK_ABSOLUTE:
        return Seconds(LiveNow());
    case CLOCK_APP_TIME:
        return Seconds(Now() - m_llBaseTime);
    case CLOCK_DELTA:
    {
        int64_t now = Now();
        double delta = Seconds(now - m_llDeltaReference);
        m_llDeltaReference = now;
        return delta;
    }
    default:
        return -1.0;
    }
}

double AppClock(int command)
{
    return g_appClock.Run(command);
}

void AppClockRestart(TimeSource* pSource)
{
    g_appClock = AppClockState(pSource);
}
