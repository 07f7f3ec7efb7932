// The program's one random generator: the classic run-time linear congruential
// generator, so a seed gives the same sequence the match rules were tuned with.
// Its state is constant-initialised, so objects built before main may draw from it.
#pragma once

constexpr int CRT_RAND_MAX = 32767;

// Next number, 0 to 32767.
int CrtRand();
void CrtSrand(unsigned int seed);

// For tests and tools that must replay or script a sequence.
unsigned int CrtGetRandState();
void CrtSetRandState(unsigned int state);
