#pragma once
#include <cstdint>

struct Point {
    int32_t x;
    int32_t y;
};

// A rectangle (left, top, right, bottom); right and bottom are exclusive for
// drawing, and it is empty when its width or height is 0 or less.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    // left + (right - left) / 2, top + (bottom - top) / 2, truncating toward zero.
    void GetCenter(Point* out) const;
    // 1 when right - left <= 0 or bottom - top <= 0, else 0.
    int IsEmpty() const;
    // Moves the rectangle, keeping its size, so that GetCenter gives (x, y).
    void CenterOn(int32_t x, int32_t y);
};

// The index of the first rectangle that holds (x, y) with all four edges
// inclusive (left <= x <= right, top <= y <= bottom), or -1.
int32_t FindRectAt(const Rect* rects, int32_t count, int32_t x, int32_t y);
