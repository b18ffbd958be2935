/*
 * Collects rectangles by union in mode 0, otherwise as entries filtered by containment. Reset
 * empties entry 0 as well as the count, because the mode 0 branch of Add unions into that entry
 * without looking at the count.
 */
#include "render16/DirtyRectList.h"

#include "draw/raster/RectMath.h"
#include "foundation/ExceptionHandle.h"

namespace {

bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

DirtyRectList::DirtyRectList(int32_t entries) : capacity(entries) {
    if (entries < 1) ORVELLA_THROW("DirtyRectList: capacity %d is below 1.", entries);
    rects.reset(new RECT[entries]);
    rects[0] = kEmptyRect;
}

void DirtyRectList::Reset(int32_t newMode) {
    mode = newMode;
    count = 0;
    rects[0] = kEmptyRect;
}

int32_t DirtyRectList::Add(const RECT& r) {
    if (mode == 0) {
        rects[0] = RectUnion(rects[0], r);
        count = 1;
        return count;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (Contains(rects[i], r)) return count;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (Contains(r, rects[i])) rects[i] = kEmptyRect;
    }
    // Emptied slots use up capacity: with room for 2, one emptied and one live entry still make
    // the next uncovered rectangle fold the list.
    if (count >= capacity) {
        RECT all = r;
        for (int32_t i = 0; i < count; ++i) all = RectUnion(all, rects[i]);
        rects[0] = all;
        count = 1;
        return count;
    }
    rects[count++] = r;
    return count;
}
