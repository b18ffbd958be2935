/*
 * Centres, moves and tests integer rectangles. CenterOn measures its shift from GetCenter, so both
 * round the same way.
 */
#include "foundation/Rect.h"

namespace {
// Differences and sums in 64 bits, so that extreme coordinates cannot overflow.
int32_t Half(int32_t from, int32_t to) {
    // The half always fits 32 bits, as the widest difference, 4294967295, gives 2147483647. 0 to 5
    // gives 2, and 5 to 0 gives -2.
    return static_cast<int32_t>((static_cast<int64_t>(to) - from) / 2);
}
}  // namespace

void Rect::GetCenter(Point* out) const {
    out->x = static_cast<int32_t>(left + static_cast<int64_t>(Half(left, right)));
    out->y = static_cast<int32_t>(top + static_cast<int64_t>(Half(top, bottom)));
}

int Rect::IsEmpty() const {
    return static_cast<int64_t>(right) - left <= 0 || static_cast<int64_t>(bottom) - top <= 0 ? 1 : 0;
}

void Rect::CenterOn(int32_t x, int32_t y) {
    Point c;
    GetCenter(&c);
    // Opposite edges move by the same amount: left 0 and right 5 have centre 2, so x = 10 shifts
    // them by 8 to 8 and 13.
    const int64_t dx = static_cast<int64_t>(x) - c.x;
    const int64_t dy = static_cast<int64_t>(y) - c.y;
    left = static_cast<int32_t>(left + dx);
    right = static_cast<int32_t>(right + dx);
    top = static_cast<int32_t>(top + dy);
    bottom = static_cast<int32_t>(bottom + dy);
}

int32_t FindRectAt(const Rect* rects, int32_t count, int32_t x, int32_t y) {
    if (!rects) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        // Where rectangles touch or overlap, the lower index wins.
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) return i;
    }
    return -1;
}
