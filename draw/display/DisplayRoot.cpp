/*
 * Turns changes in a display tree into painting, one frame per Render call. The tree first reports
 * its changed areas to the tile grid, which then paints the marked tiles between BeginPaint and
 * EndPaint. While tiles are enabled, a change of bounds or tile size goes through RebuildGrid,
 * which leaves no grid for empty bounds. Without a grid, Render paints the whole area in blocks.
 */
#include "draw/display/DisplayRoot.h"

#include <algorithm>

DisplayRoot::DisplayRoot() : DisplayNode(nullptr) {}

DisplayRoot::~DisplayRoot() {
    grid_.reset();
}

int DisplayRoot::SetBounds(const RECT* rect) {
    const int result = DisplayNode::SetBounds(rect);
    if (tilesEnabled_) RebuildGrid(0);
    return result ? 1 : 0;
}

int DisplayRoot::SetTileSize(int32_t w, int32_t h) {
    int32_t shift = 0;
    TileShift(w, &shift, nullptr);
    tileWidth_ = int32_t{1} << shift;
    TileShift(h, &shift, nullptr);
    tileHeight_ = int32_t{1} << shift;
    // RebuildGrid compares only the overall size, so the 1 is needed to get a grid with the new
    // tiles.
    if (tilesEnabled_) RebuildGrid(1);
    return 1;
}

void DisplayRoot::EnableTiles(int on) {
    const int enable = on ? 1 : 0;
    if (enable == tilesEnabled_) return;
    tilesEnabled_ = enable;
    if (enable)
        RebuildGrid(0);
    else
        grid_.reset();
}

void DisplayRoot::RebuildGrid(int rebuild) {
    const int32_t w = bounds_.right - bounds_.left, h = bounds_.bottom - bounds_.top;
    if (!rebuild && grid_ && grid_->Width() == w && grid_->Height() == h) {
        grid_->MarkAll();
        return;
    }
    grid_.reset();
    if (w > 0 && h > 0) grid_ = std::make_unique<DirtyTileGrid>(this, w, h, tileWidth_, tileHeight_);
}

int DisplayRoot::Render(int32_t maxW, int32_t maxH, PaintContext* context, int full) {
    if (full && grid_) grid_->MarkAll();
    const int force = full ? 0 : 1;
    const int anything = CollectInvalid(grid_.get(), force);
    if (!anything && !full) return 1;
    // A refusal skips EndPaint, so BeginPaint must itself undo whatever it began.
    if (!BeginPaint(context)) return 0;
    if (grid_) {
        grid_->PaintDirty(maxW, maxH, context);
    } else {
        // No grid: cover the whole area in blocks of whole tiles.
        const int32_t stepX = std::max(tileWidth_, (maxW + tileWidth_ - 1) / tileWidth_ * tileWidth_);
        // A maxH of 30 with tiles of 8 gives 37 / 8 * 8 = 32; 0 still gives one tile, so y
        // advances.
        const int32_t stepY = std::max(tileHeight_, (maxH + tileHeight_ - 1) / tileHeight_ * tileHeight_);
        const int32_t width = bounds_.right - bounds_.left, height = bounds_.bottom - bounds_.top;
        for (int32_t y = 0; y < height; y += stepY)
            for (int32_t x = 0; x < width; x += stepX) {
                const RECT block{x, y, std::min(x + stepX, width), std::min(y + stepY, height)};
                PaintRect(&block, context);
            }
    }
    EndPaint(context);
    return 1;
}
