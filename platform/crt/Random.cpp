/*
 * Steps one shared 32-bit state per draw and returns bits 16 to 30.
 */
#include "platform/crt/Random.h"

namespace
{
constinit unsigned int s_uRandState = 1;
}

int CrtRand()
{
    s_uRandState = s_uRandState * 214013u + 2531011u;
    // From state 1 the step gives 2745024, whose upper half is 41.
    return static_cast<int>((s_uRandState >> 16) & 0x7FFFu);
}

void CrtSrand(unsigned int seed) { s_uRandState = seed; }

unsigned int CrtGetRandState() { return s_uRandState; }

void CrtSetRandState(unsigned int state) { s_uRandState = state; }
