// The application's one clock: it can be frozen, so paused time never reaches the game.
// It starts stopped; the first resume starts application time at 0.
#pragma once

#include "platform/crt/TimeSource.h"

#include <cstdint>

enum ClockCommand : int
{
    CLOCK_RESET = 0,
    CLOCK_RESUME = 1,
    CLOCK_FREEZE = 2,
    CLOCK_STEP = 3,
    CLOCK_ABSOLUTE = 4,
    CLOCK_APP_TIME = 5,
    CLOCK_DELTA = 6,
};

// The state behind AppClock. The program has one; tests may build their own.
class AppClockState
{
public:
    // A null source means the installed one (CrtTimeSource), looked up at every read.
    explicit AppClockState(TimeSource* pSource = nullptr) : m_pSource(pSource) {}

    // Seconds, as the command says; -1.0 for a command the clock does not know.
    double Run(int command);

private:
    TimeSource* Source() const;
    void Initialise();
    int64_t LiveNow();
    // The frozen moment while one is recorded, else the live source.
    int64_t Now();
    double Seconds(int64_t ticks) const;

    TimeSource* m_pSource;
    bool m_bInitialised = false;
    bool m_bCounterSource = false;
    // Ticks per second; 1000 on the millisecond fall-back, whose ticks are milliseconds.
    int64_t m_llFrequency = 1000;
    int64_t m_llBaseTime = 0;
    int64_t m_llDeltaReference = 0;
    int64_t m_llStopTime = 0;
    // A flag, not a zero stop time: a source may well read 0 at the moment of a freeze.
    bool m_bHasStopTime = false;
    bool m_bStopped = true;
};

// The program's clock.
double AppClock(int command);

// Replaces the program's clock by a fresh, stopped one that reads the given source
// (null: the installed one). For tests and for the start of a run.
void AppClockRestart(TimeSource* pSource = nullptr);
