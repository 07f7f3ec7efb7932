/*
 * Checks the runtime helpers for random numbers, assertions and the tick count. The generator and
 * the assertion handler are process-wide state, so each random test sets the generator first, and
 * the test that swaps the handler puts the old one back. The test of the throwing handler relies
 * on that default being in place when it starts.
 */
#include "platform/crt/Assert.h"
#include "platform/crt/Clock.h"
#include "platform/crt/Random.h"

#include <gtest/gtest.h>

#include <string>

// These are the first four values the Windows C runtime's rand() gives after srand(1).
TEST(CrtRandom, ClassicSequenceFromSeedOne)
{
    CrtSrand(1);
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
    EXPECT_EQ(CrtRand(), 6334);
    EXPECT_EQ(CrtRand(), 26500);
}

TEST(CrtRandom, StateCanBeSavedAndReplayed)
{
    CrtSrand(12345);
    CrtRand();
    unsigned int saved = CrtGetRandState();
    int a = CrtRand();
    int b = CrtRand();
    CrtSetRandState(saved);
    EXPECT_EQ(CrtRand(), a);
    EXPECT_EQ(CrtRand(), b);
}

// The state starts 16 short of 2^32, at the top of the unsigned range; a result turned negative
// would fail the lower bound.
TEST(CrtRandom, StaysInRangeAcrossTheWrap)
{
    CrtSetRandState(0xFFFFFFF0u);
    for (int i = 0; i < 1000; ++i)
    {
        int r = CrtRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, CRT_RAND_MAX);
    }
}

TEST(CrtAssert, DefaultHandlerThrowsWithExpressionFileAndLine)
{
    try
    {
        DRAVIK_ASSERT(1 + 1 == 3);
        FAIL() << "no exception";
    }
    catch (const AssertionError& e)
    {
        std::string what = e.what();
        EXPECT_NE(what.find("Assertion failed: 1 + 1 == 3"), std::string::npos) << what;
        EXPECT_NE(what.find("CrtTest.cpp"), std::string::npos) << what;
        EXPECT_NE(what.find(", line "), std::string::npos) << what;
    }
    EXPECT_NO_THROW(DRAVIK_ASSERT(2 > 1));
}

namespace
{
int s_iIgnored = 0;
void Ignore(const char*, const char*, int) { ++s_iIgnored; }
}  // namespace

TEST(CrtAssert, ReturningHandlerContinuesAndCanBeRestored)
{
    AssertHandler previous = CrtSetAssertHandler(Ignore);
    DRAVIK_ASSERT_MSG(false, "ignored");
    EXPECT_EQ(s_iIgnored, 1);
    CrtSetAssertHandler(previous);
    EXPECT_THROW(DRAVIK_ASSERT_MSG(false, "thrown"), AssertionError);
}

TEST(CrtClock, TickCountIsMonotonic)
{
    unsigned int a = CrtTickCount();
    unsigned int b = CrtTickCount();
    // Not a strict comparison, because both calls can fall within the same tick.
    EXPECT_LE(a, b);
}
