// The system time source and the slot through which tests replace it.
#include "platform/crt/TimeSource.h"

#include "platform/crt/Clock.h"

#include <cerrno>
#include <ctime>

namespace
{
constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;

SystemTimeSource s_systemSource;
TimeSource* s_pSource = nullptr;
}

bool SystemTimeSource::QueryFrequency(int64_t* pTicksPerSecond)
{
    // Only the success of the call counts. The resolution it reports is ignored, because
    // QueryCounter counts in nanoseconds whatever the clock's real step is.
    timespec ts{};
    if (clock_getres(CLOCK_MONOTONIC, &ts) != 0)
    {
        return false;
    }
    *pTicksPerSecond = NANOSECONDS_PER_SECOND;
    return true;
}

int64_t SystemTimeSource::QueryCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The seconds are widened to 64 bits before the multiplication, since nanoseconds pass the
    // 32-bit range after about two seconds.
    return static_cast<int64_t>(ts.tv_sec) * NANOSECONDS_PER_SECOND + ts.tv_nsec;
}

uint32_t SystemTimeSource::Milliseconds()
{
    return CrtTickCount();
}

void SystemTimeSource::Sleep(uint32_t milliseconds)
{
    timespec ts{};
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 1500 ms
    // becomes 1 s and 500000000 ns.
    ts.tv_sec = static_cast<time_t>(milliseconds / 1000u);
    ts.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
    // A signal cuts the pause short; sleep out the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

TimeSource* CrtTimeSource()
{
    return s_pSource ? s_pSource : &s_systemSource;
}

TimeSource* CrtSetTimeSource(TimeSource* pSource)
{
    // Read before the slot changes.
    TimeSource* previous = CrtTimeSource();
    s_pSource = pSource;
    return previous;
}
