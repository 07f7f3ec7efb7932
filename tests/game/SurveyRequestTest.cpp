// The study's order draw, the survey host check and the request text.
#include <gtest/gtest.h>

#include <string>

#include "app/game/SurveyRequest.h"

// Pins down the three functions behind a survey request by tables of inputs and expected results.
// The first test fixes where the order draw flips, and the second how that order flag pairs the
// two matches' scores with the y and b keys. The last two cover the host check, then the request
// at its longest, where host limit, port and score width together decide whether
// SURVEY_REQUEST_SIZE is large enough.
TEST(SurveyRequestTest, OrderDrawPutsTheLearnerFirstFromHalfTheRangeUp)
{
    // The four draws are the ends of both halves of 0 to 32767, 16384 values in each half.
    const struct
    {
        int r;
        int learnerFirst;
    } cases[] = {{0, 0}, {16383, 0}, {16384, 1}, {32767, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LearnerFirstFromDraw(c.r), c.learnerFirst) << "r = " << c.r;
}

TEST(SurveyRequestTest, ScoresGoToTheirOpponentsKeysWhicheverMatchCameFirst)
{
    // With the flag at 1 the first match fills b1 and b2 and the second y1 and y2; at 0 they swap,
    // so {2, 1} played first becomes y1=2&y2=1.
    const struct
    {
        int first[2];
        int second[2];
        int learnerFirst;
        const char* request;
    } cases[] = {
        {{1, 2}, {3, 0}, 1, "http://survey.test/survey.php?y1=3&y2=0&b1=1&b2=2&fo=1"},
        {{2, 1}, {0, 3}, 0, "http://survey.test/survey.php?y1=2&y2=1&b1=0&b2=3&fo=0"},
        {{-1, 0}, {0, -2}, 0, "http://survey.test/survey.php?y1=-1&y2=0&b1=0&b2=-2&fo=0"},
    };
    for (const auto& c : cases)
    {
        char buffer[SURVEY_REQUEST_SIZE];
        ASSERT_TRUE(FormatSurveyRequest(buffer, sizeof buffer, "survey.test", c.first, c.second, c.learnerFirst));
        EXPECT_STREQ(buffer, c.request);
    }
}

TEST(SurveyRequestTest, HostsThatCouldChangeTheAddressAreRefused)
{
    const std::string longest(SURVEY_HOST_MAX, 'a');
    const struct
    {
        std::string host;
        bool valid;
    } cases[] = {
        {"survey.test", true},
        {"study-server.example.org:8080", true},
        {"10.0.0.7:80", true},
        {longest, true},
        {longest + ":8080", true}, // the port comes on top of the name's limit
        {longest + ":65535", true},
        {longest + "a", false},
        {longest + "a:8080", false},
        {"", false},
        {"evil.test/other", false},
        {"evil.test?x=1", false},
        {"user@evil.test", false},
        {"a b", false},
        {"a;b", false},
        {"host:", false},
        {"host:0", false},
        {"host:70000", false},
        {"host:80:81", false},
        {"-host", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidSurveyHost(c.host.c_str()), c.valid) << c.host;
    EXPECT_FALSE(IsValidSurveyHost(nullptr));
}

TEST(SurveyRequestTest, TheLongestHostWithTheWidestScoresStillFits)
{
    const std::string host = std::string(SURVEY_HOST_MAX, 'h') + ":65535";
    const int worst[2] = {-2147483647 - 1, -2147483647 - 1};
    char buffer[SURVEY_REQUEST_SIZE];
    ASSERT_TRUE(FormatSurveyRequest(buffer, sizeof buffer, host.c_str(), worst, worst, 1));
    EXPECT_EQ(std::string(buffer).substr(0, 7 + host.size() + 12), "http://" + host + "/survey.php?");
    EXPECT_LT(std::string(buffer).size(), SURVEY_REQUEST_SIZE);
    // The order flag at its widest too.
    ASSERT_TRUE(FormatSurveyRequest(buffer, sizeof buffer, host.c_str(), worst, worst, -2147483647 - 1));

    // The old text must be gone after a refusal, so a caller never finds a stale request in the
    // buffer.
    char refused[SURVEY_REQUEST_SIZE] = "old";
    EXPECT_FALSE(FormatSurveyRequest(refused, sizeof refused, "bad host", worst, worst, 0));
    EXPECT_STREQ(refused, "");
}
