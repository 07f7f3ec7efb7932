/*
 * Turns the monotonic clock into milliseconds.
 */
#include "platform/crt/Clock.h"

#include <ctime>

unsigned int CrtTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000ull +
                            static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
    // Only the low 32 bits are kept: 4294967296 ms reads as 0 again.
    return static_cast<unsigned int>(ms);
}
