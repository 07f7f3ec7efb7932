// The study's order draw and the survey request.
#include "app/game/SurveyRequest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns a random draw into the study's match order and writes both matches' scores into the
// survey's address. FormatSurveyRequest asks IsValidSurveyHost first and leaves an empty string on
// refusal. In the draw, r = 16383 gives 32766 / 32767 = 0 and 16384 gives 1; 32767 gives 2, which
// the minimum brings back to 1.
int LearnerFirstFromDraw(int r)
{
    return std::min(1, (2 * r) / 32767);
}

bool IsValidSurveyHost(const char* host)
{
    if (!host)
        return false;
    const std::size_t length = std::strlen(host);
    const char* colon = std::strchr(host, ':');
    const std::size_t nameLength = colon ? static_cast<std::size_t>(colon - host) : length;
    // The limit is the name's: the port comes on top.
    if (nameLength == 0 || nameLength > SURVEY_HOST_MAX || host[0] == '-' || host[0] == '.')
        return false;
    for (std::size_t i = 0; i < nameLength; ++i)
    {
        const char c = host[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.';
        if (!ok)
            return false;
    }
    if (!colon)
        return true;
    const char* port = colon + 1;
    const std::size_t portLength = std::strlen(port);
    // At most five digits keep the value within 99999; a second colon, as in "a:1:2", lands in the
    // port and fails the digit test.
    if (portLength == 0 || portLength > 5)
        return false;
    long value = 0;
    for (const char* p = port; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
    }
    return value >= 1 && value <= 65535;
}

bool FormatSurveyRequest(char* buffer, std::size_t size, const char* host, const int firstScores[2],
                         const int secondScores[2], int learnerFirst)
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = '\0';
    if (!IsValidSurveyHost(host))
        return false;
    // y: the state machine's match; b: the learner's.
    const int* fsm = learnerFirst ? secondScores : firstScores;
    // With learnerFirst 1, first scores {3, 1} and second {2, 5} give y1=2, y2=5, b1=3, b2=1.
    const int* learner = learnerFirst ? firstScores : secondScores;
    const int written = std::snprintf(buffer, size, "http://%s/survey.php?y1=%d&y2=%d&b1=%d&b2=%d&fo=%d", host,
                                      fsm[0], fsm[1], learner[0], learner[1], learnerFirst);
    // snprintf returns the length the whole text needs, so a result equal to size already means a
    // cut text.
    if (written < 0 || static_cast<std::size_t>(written) >= size)
    {
        buffer[0] = '\0';
        return false;
    }
    return true;
}
