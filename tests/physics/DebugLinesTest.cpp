/*
 * Checks a board of fixed-length text lines. GetLine hands out one line per key, the name and
 * number joined, in order of first request; Write formats into such a line, while WriteLine
 * addresses a line by number and makes GetLine pass it over. Clear releases both kinds, and
 * numbering begins again at 0.
 */
#include "physics/DebugLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
class DebugLinesTest : public ::testing::Test
{
protected:
    DebugLines m_Board;

    // Valid only because the lines lie back to back from Text(0): the byte offset over the line
    // length gives the number.
    int Index(char* line) { return static_cast<int>((line - const_cast<char*>(m_Board.Text(0))) / DebugLines::LINE_LENGTH); }
};
}  // namespace

TEST_F(DebugLinesTest, SameKeySameLineAndClearStartsOver)
{
    char* a = m_Board.GetLine("Dravik", 588);
    EXPECT_EQ(Index(a), 0);
    EXPECT_EQ(m_Board.GetLine("Dravik", 588), a);
    EXPECT_EQ(Index(m_Board.GetLine("Dravik", 787)), 1);
    m_Board.Clear();
    EXPECT_EQ(Index(m_Board.GetLine("Dravik", 787)), 0);
    EXPECT_FALSE(m_Board.IsUsed(1));
}

TEST_F(DebugLinesTest, KeysCollideByConcatenation)
{
    EXPECT_NE(m_Board.GetLine("Src", 1), m_Board.GetLine("Src", 11));
    // Both pairs join to Src12, while Src1 and Src11 above stay apart.
    EXPECT_EQ(m_Board.GetLine("Src1", 2), m_Board.GetLine("Src", 12));
}

TEST_F(DebugLinesTest, SitesBeyondTwentyShareTheLastLine)
{
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Index(m_Board.GetLine("Site", i)), i);
    EXPECT_EQ(Index(m_Board.GetLine("Site", 20)), 19);
    EXPECT_EQ(Index(m_Board.GetLine("Site", 21)), 19);
    EXPECT_TRUE(m_Board.IsUsed(19));
}

TEST_F(DebugLinesTest, DirectlyWrittenLineIsSkippedUntilClear)
{
    m_Board.WriteLine(6, "FSM3 Action %s", "Intercept");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Index(m_Board.GetLine("K", i)), i);
    EXPECT_EQ(Index(m_Board.GetLine("K", 6)), 7);
    // IsUsed reports handing out by key, not text, so a directly written line stays unused.
    EXPECT_FALSE(m_Board.IsUsed(6));
    m_Board.Clear();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Index(m_Board.GetLine("K", i)), i);
}

TEST_F(DebugLinesTest, HandedOutLineStaysWithItsKeyWhenLeftEmpty)
{
    char* line = m_Board.GetLine("Dravik", 877);
    line[0] = 0;
    EXPECT_EQ(Index(m_Board.GetLine("Other", 1)), 1);
    EXPECT_EQ(m_Board.GetLine("Dravik", 877), line);
}

TEST_F(DebugLinesTest, WritesAreCutAtTheLineLength)
{
    std::string longText(500, 'x');
    m_Board.Write("Long", 1, "%s", longText.c_str());
    m_Board.Write("Next", 1, "after");
    // 500 characters are cut to 199, which leaves a byte for the terminator.
    EXPECT_EQ(std::strlen(m_Board.Text(0)), 199u);
    EXPECT_STREQ(m_Board.Text(1), "after");
    m_Board.WriteLine(25, "out of range is ignored");
    m_Board.WriteLine(-1, "so is this");
    EXPECT_STREQ(m_Board.Text(25), "");
}

TEST(DebugLinesGlobal, BoardExistsBeforeMain)
{
    g_DebugLines.Clear();
    g_DebugLines.Write("Dravik", 588, "P1 Zone %d", 4);
    EXPECT_STREQ(g_DebugLines.Text(0), "P1 Zone 4");
    g_DebugLines.Clear();
}
