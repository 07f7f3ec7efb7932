// The application clock on a scripted time source: freezes, resumes, deltas, steps.
#include "app/framework/AppClock.h"
#include "platform/crt/ScriptedTimeSource.h"

#include <gtest/gtest.h>

namespace
{
// Drives the application clock through its commands and compares each answer, in seconds, with a
// source time that the tests set by hand. A fresh source and clock are built for each test of the
// fixture, so nothing carries over. A test usually calls Start, moves the source, and then reads
// the application time or the delta. The fixture tests run once per kind of source. The last two
// tests use the program-wide clock and the system source instead.
class AppClockTest : public ::testing::TestWithParam<bool>
{
protected:
    // The parameter says whether the machine has a counter or only the millisecond timer.
    AppClockTest() : m_source(1000000, GetParam()), m_clock(&m_source) {}

    // Starts application time at the current source time, as the framework's start-up does.
    void Start() { m_clock.Run(CLOCK_RESUME); }

    // Declared before the clock, which is given its address: members are built in this order and
    // destroyed in reverse.
    ScriptedTimeSource m_source;
    AppClockState m_clock;
};

// Tolerance in seconds for sums such as 2.0 + 0.1, which are not exact in binary. Where the answer
// must be exactly zero or -1 the tests use EXPECT_EQ.
constexpr double EPS = 1e-9;
}

TEST_P(AppClockTest, FirstResumeStartsApplicationTimeAtZero)
{
    // A start far from zero tells the live source (100) apart from application time (0).
    m_source.SetSeconds(100.0);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 100.0, EPS) << "before any resume, now is the live source";
    Start();
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 0.0, EPS);
    m_source.Advance(2.5);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 2.5, EPS);
}

TEST_P(AppClockTest, PausedSpanNeverReachesApplicationTimeNorTheDelta)
{
    Start();
    m_source.Advance(5.0);
    m_clock.Run(CLOCK_FREEZE);
    m_source.Advance(3.0);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 5.0, EPS) << "frozen";
    EXPECT_EQ(m_clock.Run(CLOCK_DELTA), 0.0) << "frozen";
    m_clock.Run(CLOCK_RESUME);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 5.0, EPS);
    // The source has moved 8.25 s by now, 3 of them frozen. The delta must be 0.25, not 3.25, and
    // application time 5.25.
    m_source.Advance(0.25);
    EXPECT_NEAR(m_clock.Run(CLOCK_DELTA), 0.25, EPS) << "the next delta counts from the resume";
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 5.25, EPS);
}

TEST_P(AppClockTest, FreezeAtSourceTimeZeroStillFreezes)
{
    Start();
    // Nothing has moved the source yet. A clock that recognised a freeze by a non-zero stop time
    // would take itself for running and read 4.0 below.
    m_clock.Run(CLOCK_FREEZE);
    m_source.Advance(4.0);
    EXPECT_EQ(m_clock.Run(CLOCK_APP_TIME), 0.0);
    EXPECT_EQ(m_clock.Run(CLOCK_DELTA), 0.0);
    m_clock.Run(CLOCK_RESUME);
    EXPECT_EQ(m_clock.Run(CLOCK_APP_TIME), 0.0);
}

TEST_P(AppClockTest, SecondFreezeChangesNothingAndOneResumeEndsIt)
{
    Start();
    m_source.Advance(1.0);
    m_clock.Run(CLOCK_FREEZE);
    m_source.Advance(2.0);
    // Had this freeze moved the stopping point, the frozen time would read 3.0 instead of 1.0.
    m_clock.Run(CLOCK_FREEZE);
    m_source.Advance(2.0);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 1.0, EPS);
    // Freezes are not counted in the clock, so one resume undoes both. Nested pauses are counted
    // by the application.
    m_clock.Run(CLOCK_RESUME);
    m_source.Advance(1.0);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 2.0, EPS);
}

TEST_P(AppClockTest, TwoDeltasWithoutTimePassingGiveZero)
{
    Start();
    m_source.Advance(0.5);
    EXPECT_NEAR(m_clock.Run(CLOCK_DELTA), 0.5, EPS);
    EXPECT_EQ(m_clock.Run(CLOCK_DELTA), 0.0);
}

TEST_P(AppClockTest, FreezeBeforeTheFirstResumeDoesNothing)
{
    m_source.SetSeconds(10.0);
    m_clock.Run(CLOCK_FREEZE);
    // Application time begins at source time 13, where the resume comes, not at 10, where the
    // freeze came.
    m_source.Advance(3.0);
    m_clock.Run(CLOCK_RESUME);
    EXPECT_EQ(m_clock.Run(CLOCK_APP_TIME), 0.0) << "the first resume is where application time begins";
    m_source.Advance(1.0);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 1.0, EPS);
}

TEST_P(AppClockTest, StepWhileFrozenAddsATenthOfASecond)
{
    Start();
    m_source.Advance(2.0);
    m_clock.Run(CLOCK_FREEZE);
    m_clock.Run(CLOCK_STEP);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 2.1, EPS);
    // The two seconds before the freeze were not read as a delta, yet the step alone is reported:
    // 0.1, not 2.1.
    EXPECT_NEAR(m_clock.Run(CLOCK_DELTA), 0.1, EPS);
    m_clock.Run(CLOCK_STEP);
    m_clock.Run(CLOCK_RESUME);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 2.2, EPS) << "the stepped time is where application time goes on";
}

TEST_P(AppClockTest, StepOnARunningClockDoesNotFreezeIt)
{
    Start();
    m_clock.Run(CLOCK_STEP);
    // Exactly 1.0 is expected: the step neither stopped the clock nor added its tenth.
    m_source.Advance(1.0);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 1.0, EPS);
}

TEST_P(AppClockTest, AbsoluteReadsTheLiveSourceEvenWhenFrozen)
{
    m_source.SetSeconds(7.0);
    Start();
    m_clock.Run(CLOCK_FREEZE);
    m_source.Advance(3.0);
    EXPECT_NEAR(m_clock.Run(CLOCK_ABSOLUTE), 10.0, EPS);
}

TEST_P(AppClockTest, ResetRestartsApplicationTimeAndRuns)
{
    Start();
    m_source.Advance(4.0);
    m_clock.Run(CLOCK_RESET);
    EXPECT_EQ(m_clock.Run(CLOCK_APP_TIME), 0.0);
    m_source.Advance(1.5);
    EXPECT_NEAR(m_clock.Run(CLOCK_APP_TIME), 1.5, EPS);
    // Counted from the reset, so 1.5 and not the 5.5 s since Start.
    EXPECT_NEAR(m_clock.Run(CLOCK_DELTA), 1.5, EPS);
}

TEST_P(AppClockTest, UnknownCommandsGiveMinusOne)
{
    for (int command : {7, -1, 100})
    {
        EXPECT_EQ(m_clock.Run(command), -1.0) << command;
    }
}

TEST_P(AppClockTest, EachCommandReadsTheSourceAtMostOnce)
{
    Start();
    // Relies on the command values being consecutive from CLOCK_RESET to CLOCK_DELTA.
    for (int command = CLOCK_RESET; command <= CLOCK_DELTA; ++command)
    {
        int before = m_source.QueryCount();
        m_clock.Run(command);
        EXPECT_LE(m_source.QueryCount() - before, 1) << "command " << command;
    }
    EXPECT_EQ(m_source.FrequencyQueryCount(), 1) << "the source is chosen once";
}

INSTANTIATE_TEST_SUITE_P(CounterAndMilliseconds, AppClockTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Counter" : "Milliseconds";
                         });

TEST(AppClock, ProgramClockReadsTheInstalledSource)
{
    ScriptedTimeSource source;
    source.SetSeconds(50.0);
    // The source is a local object, so the previous one must be put back before the test ends, or
    // later tests would use a dangling pointer.
    TimeSource* previous = CrtSetTimeSource(&source);
    AppClockRestart();
    AppClock(CLOCK_RESUME);
    source.Advance(0.75);
    EXPECT_NEAR(AppClock(CLOCK_APP_TIME), 0.75, EPS);
    CrtSetTimeSource(previous);
    AppClockRestart();
}

TEST(AppClock, SystemSourceMovesForward)
{
    SystemTimeSource source;
    int64_t frequency = 0;
    ASSERT_TRUE(source.QueryFrequency(&frequency));
    int64_t first = source.QueryCounter();
    source.Sleep(2);
    // Ticks in 2 ms, dividing first: a frequency of 10000000 gives 20000. It is a lower bound,
    // since a sleep may last longer.
    EXPECT_GE(source.QueryCounter() - first, frequency / 1000 * 2);
}
