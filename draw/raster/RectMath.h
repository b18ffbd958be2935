#pragma once
#include <algorithm>

#include "draw/raster/Geometry.h"

// Small rectangle arithmetic of the display tree. Rectangles are half-open;
// one whose width or height is 0 or less is empty.
inline bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline bool RectEqual(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline RECT RectOffset(const RECT& r, int32_t dx, int32_t dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
// Whether `outer` holds all of `inner`, which must not be empty.
inline bool RectContains(const RECT& outer, const RECT& inner) {
    return !RectEmpty(inner) && outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}
// The intersection; empty rectangles come back as they fall.
inline RECT RectIntersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
// The smallest rectangle holding both; an empty one counts for nothing.
inline RECT RectUnion(const RECT& a, const RECT& b) {
    if (RectEmpty(a)) return RectEmpty(b) ? RECT{0, 0, 0, 0} : b;
    if (RectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
constexpr RECT kEmptyRect{0, 0, 0, 0};
