// A cached board line whose text another writer replaced: the next write with the same
// values must leave every byte of the line as a fresh snprintf would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "match/CachedDebugLine.h"
#include "physics/DebugLines.h"

namespace
{
struct OverwriteCase
{
    const char* m_szName;
    const char* m_szOther;  // what the other writer leaves on the shared line
    int m_iWidth;           // of the cached line's number
};

class CachedDebugLineTest : public ::testing::TestWithParam<OverwriteCase>
{
protected:
    void SetUp() override { g_DebugLines.Clear(); }
    void TearDown() override { g_DebugLines.Clear(); }
};

const OverwriteCase CASES[] = {
    {"LongerText", "someone else's much longer text on the line", 3},
    {"ShorterText", "x", 3},
    {"EmptiedLine", "", 3},
    // Wider than the line: snprintf cuts it at 199 characters and the copy must too.
    {"CutText", "short", 250},
};

TEST_P(CachedDebugLineTest, RewriteAfterOverwriteMatchesFreshFormatting)
{
    const OverwriteCase& c = GetParam();
    CachedDebugLine cached("CachedTest", 1);
    cached.Write("Value %*d %.3f", c.m_iWidth, 42, 0.125);
    int index = 0;
    while (index < DebugLines::LINE_COUNT && !g_DebugLines.IsUsed(index))
        ++index;
    ASSERT_LT(index, DebugLines::LINE_COUNT);

    g_DebugLines.WriteLine(index, "%s", c.m_szOther);
    char expected[DebugLines::LINE_LENGTH];
    std::memcpy(expected, g_DebugLines.Text(index), DebugLines::LINE_LENGTH);
    std::snprintf(expected, DebugLines::LINE_LENGTH, "Value %*d %.3f", c.m_iWidth, 42, 0.125);

    cached.Write("Value %*d %.3f", c.m_iWidth, 42, 0.125);
    EXPECT_EQ(0, std::memcmp(expected, g_DebugLines.Text(index), DebugLines::LINE_LENGTH));
}

INSTANTIATE_TEST_SUITE_P(Cases, CachedDebugLineTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.m_szName); });
}  // namespace
