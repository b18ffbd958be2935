#pragma once
#include <cstdint>
#include <memory>

#include "draw/display/DirtyTileGrid.h"
#include "draw/display/DisplayNode.h"

// The context of one repaint; the concrete root defines it.
struct PaintContext;

// A display node without parent that repaints its tree frame by frame through
// a grid of dirty tiles. The concrete root (the window view) supplies the
// painting: BeginPaint, PaintRect for each merged rectangle, EndPaint.
class DisplayRoot : public DisplayNode {
public:
    DisplayRoot();
    ~DisplayRoot() override;

    int SetBounds(const RECT* rect) override;
    // Tile sizes, rounded up to powers of two (32 x 8 at construction).
    virtual int SetTileSize(int32_t w, int32_t h);
    virtual int PaintRect(const RECT* rect, PaintContext* context) = 0;
    virtual int BeginPaint(PaintContext* context) = 0;
    virtual int EndPaint(PaintContext* context) = 0;

    // One frame: the invalidation pass, then the changed tiles (every tile
    // when `full`) painted in blocks of at most maxW x maxH. 1 when done or
    // nothing changed, 0 when BeginPaint refused (the tiles stay dirty).
    int Render(int32_t maxW, int32_t maxH, PaintContext* context, int full);
    void EnableTiles(int on);
    // Keeps and fully marks a grid of the right size unless `rebuild`;
    // otherwise makes a new one for the bounds (none for empty bounds).
    void RebuildGrid(int rebuild);

    DirtyTileGrid* Grid() const { return grid_.get(); }
    int32_t TileWidth() const { return tileWidth_; }
    int32_t TileHeight() const { return tileHeight_; }
    int TilesEnabled() const { return tilesEnabled_; }

protected:
    int tilesEnabled_ = 0;
    int32_t tileWidth_ = 32;
    int32_t tileHeight_ = 8;
    std::unique_ptr<DirtyTileGrid> grid_;
};
