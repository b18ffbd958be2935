#pragma once
#include <cstdint>
#include <memory>

#include "draw/raster/Geometry.h"

// The rectangles a frame of the main screen clears and redraws. In mode 0 it
// keeps one union rectangle; in any other mode a list in which a rectangle
// already covered is dropped and entries that a new one covers are emptied in
// place (they keep their slot and still count). A full list folds everything
// into one union entry, so that nothing it was given goes unredrawn.
class DirtyRectList {
public:
    // Refuses a capacity below 1 (entry 0 always exists) with an ExceptionHandle.
    explicit DirtyRectList(int32_t capacity);
    DirtyRectList(const DirtyRectList&) = delete;
    DirtyRectList& operator=(const DirtyRectList&) = delete;

    // Stores the mode, empties the list and its entry 0.
    void Reset(int32_t mode);
    // Adds r as the mode says; returns the count afterwards.
    int32_t Add(const RECT& r);

    int32_t capacity;
    int32_t count = 0;
    std::unique_ptr<RECT[]> rects;
    int32_t mode = 0;
};
