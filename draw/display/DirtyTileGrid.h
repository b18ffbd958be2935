#pragma once
#include <cstdint>
#include <memory>

#include "draw/raster/Geometry.h"

class DisplayRoot;
struct PaintContext;

// The smallest power of two >= n (n <= 1 gives 1) as a shift count and a mask.
void TileShift(int32_t n, int32_t* shift, int32_t* mask);

// One byte per tile of the root's area, row by row: 1 = must be repainted.
// The invalidation pass marks rectangles; the paint pass merges dirty tiles
// into as few rectangles as the caller's buffer allows and has the owner
// paint each one.
class DirtyTileGrid {
public:
    DirtyTileGrid(DisplayRoot* owner, int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight);
    virtual ~DirtyTileGrid() = default;
    DirtyTileGrid(const DirtyTileGrid&) = delete;
    DirtyTileGrid& operator=(const DirtyTileGrid&) = delete;

    // Marks every tile the rectangle (root coordinates) touches; the part
    // outside the grid is cut off.
    virtual void MarkRect(const RECT* rect);
    void MarkAll();
    // Paints the dirty tiles in blocks of at most maxW x maxH pixels (whole
    // tiles), clearing them, through the owner's PaintRect.
    void PaintDirty(int32_t maxW, int32_t maxH, PaintContext* context);

    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsDirty(int32_t column, int32_t row) const { return tiles_[static_cast<size_t>(row) * columns_ + column]; }

private:
    DisplayRoot* owner_;
    int32_t columns_, rows_;
    int32_t width_, height_;
    int32_t count_;
    int32_t shiftX_, maskX_, shiftY_, maskY_;
    std::unique_ptr<uint8_t[]> tiles_;
};
