#pragma once
#include <cstdint>

// Integer points and rectangles of screen and node coordinates. A rectangle's
// right and bottom are exclusive; it is empty when its width or height is 0
// or less.
struct POINT {
    int32_t x;
    int32_t y;
};

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// A point as a transform gives it: 16-bit screen coordinates.
struct Point16 {
    int16_t x;
    int16_t y;
};

// Float to int conversions that truncate toward zero like a cast, but clamp
// to the target's range (NaN gives 0) instead of leaving the result undefined.
int16_t TruncateToInt16(float value);
int32_t TruncateToInt32(float value);
