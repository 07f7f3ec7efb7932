// Where the application clock reads time: the monotonic counter of the machine, with a
// millisecond timer as fall-back, and a pause. Tests install a source of their own.
#pragma once

#include <cstdint>

class TimeSource
{
public:
    virtual ~TimeSource() = default;

    // Ticks per second of the high-resolution counter; false when there is no counter,
    // and the millisecond timer stands in for the whole run.
    virtual bool QueryFrequency(int64_t* pTicksPerSecond) = 0;
    virtual int64_t QueryCounter() = 0;
    // A 32-bit millisecond count that wraps after about 49 days.
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// CLOCK_MONOTONIC in nanoseconds; the millisecond timer is the boot tick count.
class SystemTimeSource : public TimeSource
{
public:
    bool QueryFrequency(int64_t* pTicksPerSecond) override;
    int64_t QueryCounter() override;
    uint32_t Milliseconds() override;
    void Sleep(uint32_t milliseconds) override;
};

// The installed source; the system source unless a test installed another.
TimeSource* CrtTimeSource();

// Installs a source (nullptr restores the system source) and returns the previous one.
// The caller keeps ownership and must restore the previous source before freeing it.
TimeSource* CrtSetTimeSource(TimeSource* pSource);
