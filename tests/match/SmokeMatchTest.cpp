/*
 * Plays one football match until it is over and pins its exact length.
 */
#include "MatchTestSupport.h"

using namespace matchtest;

class SmokeMatchTest : public MatchFixture {};

TEST_F(SmokeMatchTest, TwoIdlePersonsPlayToTheEnd)
{
    FootballMatch& match = StartFootball();
    int frames = PlayToEnd(match);
    EXPECT_TRUE(match.m_bOver);
    EXPECT_EQ(match.m_llStep, 30001);
    // One more than the final step count.
    EXPECT_EQ(frames, 30002);
}
