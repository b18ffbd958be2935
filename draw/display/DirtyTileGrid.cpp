/*
 * Tracks which tiles of the root's area need repainting and turns them into rectangles. MarkRect
 * and MarkAll set tile bytes to 1; PaintDirty scans the rows from the top, grows a block right and
 * then down from each dirty tile, clears it and passes it to the owner's PaintRect. Tile sizes are
 * powers of two, so shifts and masks convert between pixels and tiles.
 */
#include "draw/display/DirtyTileGrid.h"

#include <algorithm>
#include <cstring>

#include "draw/display/DisplayRoot.h"

// A size of 20 gives shift 5 and mask 31, a size of 16 gives 4 and 15. Stopping at 30 keeps the
// power of two inside int32_t. Either output may be null.
void TileShift(int32_t n, int32_t* shift, int32_t* mask) {
    int32_t s = 0;
    while (s < 30 && (int32_t{1} << s) < n) ++s;
    if (shift) *shift = s;
    if (mask) *mask = (int32_t{1} << s) - 1;
}

DirtyTileGrid::DirtyTileGrid(DisplayRoot* owner, int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight)
    : owner_(owner), width_(std::max(width, 0)), height_(std::max(height, 0)) {
    TileShift(tileWidth, &shiftX_, &maskX_);
    TileShift(tileHeight, &shiftY_, &maskY_);
    // Rounds up so that a partial tile at the edge counts: width 100 with 32-pixel tiles gives 4
    // columns. The 64-bit sum cannot overflow.
    columns_ = static_cast<int32_t>((int64_t{width_} + maskX_) >> shiftX_);
    rows_ = static_cast<int32_t>((int64_t{height_} + maskY_) >> shiftY_);
    count_ = columns_ * rows_;
    tiles_.reset(new uint8_t[count_ > 0 ? count_ : 1]);
    // A new grid is wholly dirty, so the first PaintDirty covers the full area.
    MarkAll();
}

void DirtyTileGrid::MarkAll() {
    std::memset(tiles_.get(), 1, static_cast<size_t>(count_ > 0 ? count_ : 0));
}

void DirtyTileGrid::MarkRect(const RECT* rect) {
    // Cut to the grid: a rectangle partly (or wholly) outside marks only what lies inside.
    const int64_t left = std::max<int64_t>(rect->left, 0), top = std::max<int64_t>(rect->top, 0);
    const int64_t right = std::min<int64_t>(rect->right, width_), bottom = std::min<int64_t>(rect->bottom, height_);
    if (left >= right || top >= bottom) return;
    // The right edge is exclusive: with 32-pixel tiles, left 30 and right 33 mark columns 0 and 1,
    // while right 32 marks column 0 alone.
    const int64_t c0 = left >> shiftX_, c1 = ((right + maskX_) >> shiftX_) - 1;
    const int64_t r0 = top >> shiftY_, r1 = ((bottom + maskY_) >> shiftY_) - 1;
    for (int64_t r = r0; r <= r1; ++r)
        std::memset(&tiles_[static_cast<size_t>(r * columns_ + c0)], 1, static_cast<size_t>(c1 - c0 + 1));
}

void DirtyTileGrid::PaintDirty(int32_t maxW, int32_t maxH, PaintContext* context) {
    // At least one tile each way, since a limit of 0 would leave the scan standing on the same
    // tile.
    const int32_t maxCols = std::max<int32_t>(1, static_cast<int32_t>((int64_t{maxW} + maskX_) >> shiftX_));
    const int32_t maxRows = std::max<int32_t>(1, static_cast<int32_t>((int64_t{maxH} + maskY_) >> shiftY_));
    for (int32_t r = 0; r < rows_; ++r) {
        uint8_t* row = &tiles_[static_cast<size_t>(r) * columns_];
        // Most rows of a frame are clean: skip them whole.
        if (!std::memchr(row, 1, static_cast<size_t>(columns_))) continue;
        // A clean tile at an odd column between two dirty ones is painted with them.
        for (int32_t c = 1; c <= columns_ - 2; c += 2) row[c] |= row[c - 1] & row[c + 1];
        int32_t c = 0;
        while (c < columns_) {
            if (!row[c]) {
                const void* next = std::memchr(row + c, 1, static_cast<size_t>(columns_ - c));
                if (!next) break;
                c = static_cast<int32_t>(static_cast<const uint8_t*>(next) - row);
            }
            const int32_t limit = std::min(maxCols, columns_ - c);
            int32_t run = 0;
            while (run < limit && row[c + run]) row[c + run++] = 0;
            // Following rows with the same run at the same place join the block.
            const int32_t rowLimit = std::min(maxRows, rows_ - r);
            int32_t rowsTaken = 1;
            while (rowsTaken < rowLimit) {
                uint8_t* next = &tiles_[static_cast<size_t>(r + rowsTaken) * columns_];
                // A dirty tile just left of the block means that this row's run starts earlier; it
                // is left whole for its own turn.
                if (c > 0 && next[c - 1]) break;
                int32_t same = 0;
                while (same < limit && next[c + same]) ++same;
                if (same != run) break;
                // Clears the joined tiles so that the outer loop does not paint them again when it
                // reaches their row.
                std::memset(next + c, 0, static_cast<size_t>(run));
                ++rowsTaken;
            }
            // The last tile may stick out of the area: 4 columns of 32 pixels end at 128, cut back
            // to a width of 100.
            const RECT block{c << shiftX_, r << shiftY_, std::min((c + run) << shiftX_, width_),
                             std::min((r + rowsTaken) << shiftY_, height_)};
            // The tiles are cleared before this call, so a tile marked again during painting stays
            // dirty for a later step or the next call.
            owner_->PaintRect(&block, context);
            c += run;
        }
    }
}
