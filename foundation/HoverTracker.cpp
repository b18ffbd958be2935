/*
 * Turns a pointer position into a selected rectangle. Where the pointer rests is kept apart from
 * the selection, so a still pointer does not override a keyboard choice.
 */
#include "foundation/HoverTracker.h"

#include "foundation/InputState.h"

void HoverTracker::Reset() {
    // FindRectAt never gives -2, so the first Update takes the entering or the leaving branch.
    hit = hover = -2;
    previous = current = -1;
    changed = 0;
}

int32_t HoverTracker::Update(const Rect* rects, int32_t count, int32_t x, int32_t y, const ToLocalSpace& toLocal) {
    if (toLocal) toLocal(x, y);
    changed = 0;
    hit = FindRectAt(rects, count, x, y);
    if (hit < 0) {
        // Leaving clears the selection once; one set afterwards stays while the pointer is
        // outside.
        if (hover != -1) {
            previous = current;
            current = -1;
            hover = -1;
            changed = 1;
        }
    } else if (hit == hover) {
        // Resting in the same rectangle leaves a keyboard selection alone.
        if (InputState.CursorMoved != 0) {
            previous = current;
            current = hit;
            changed = hit != previous ? 1 : 0;
        }
    } else {
        previous = current;
        current = hit;
        changed = hit != previous ? 1 : 0;
        hover = hit;
    }
    return current;
}
