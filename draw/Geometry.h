#pragma once
#include <cstdint>

// A rectangle of pixels: right and bottom are exclusive. A source rectangle
// whose right is less than its left (or bottom less than top) is mirrored on
// that axis.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct POINT {
    int32_t x;
    int32_t y;
};
