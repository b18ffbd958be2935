#pragma once
#include <cstdint>

// The random generator of the script's random jumps: 0 ... 32767. The seed is
// 1 at program start and is not stored anywhere; the first three values are
// 41, 18467 and 6334.
int32_t NextRandom();

// Puts the seed back to its start value (for tests that need a fresh run).
void ResetRandom();
