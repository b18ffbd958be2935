/*
 * Steps a linear congruential generator and returns bits 16 to 30.
 */
#include "foundation/Random.h"

namespace {
uint32_t seed = 1;
}

int32_t NextRandom() {
    seed = seed * 214013u + 2531011u;  // wraps modulo 2^32
    return static_cast<int32_t>((seed >> 16) & 0x7FFF);
}

void ResetRandom() {
    seed = 1;
}
