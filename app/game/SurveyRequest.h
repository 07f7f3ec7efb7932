// The study's order draw and the survey request that carries both matches' scores.
#pragma once

#include <cstddef>

// The request buffer holds this many characters with the terminator.
constexpr std::size_t SURVEY_REQUEST_SIZE = 300;
// The longest host name; an optional ":port" of up to five digits comes on top.
constexpr std::size_t SURVEY_HOST_MAX = 200;
// "http://", "/survey.php?" and the five keys take 38 characters, each of the five values
// at most 11 ("-2147483648"): the longest host with its port always fits.
static_assert(38 + SURVEY_HOST_MAX + 6 + 5 * 11 + 1 <= SURVEY_REQUEST_SIZE);

// 1 when the learning opponent plays the first study match: the smaller of 1 and
// 2r / 32767 in integers, so exactly when r is at least 16384.
int LearnerFirstFromDraw(int r);

// A host name (letters, digits, '-', '.') of at most SURVEY_HOST_MAX characters, with an
// optional ":port" of one to five digits beyond them. Anything else could change what the request
// addresses, so it is refused.
bool IsValidSurveyHost(const char* host);

// "http://" + host + "/survey.php?y1=..&y2=..&b1=..&b2=..&fo=..": y are the scores of the
// match against the state machine, b those against the learner, each (person, opponent).
// The scores come in match order; learnerFirst says which match was the learner's.
// Returns false when the host is refused or the text would not fit.
bool FormatSurveyRequest(char* buffer, std::size_t size, const char* host, const int firstScores[2],
                         const int secondScores[2], int learnerFirst);
