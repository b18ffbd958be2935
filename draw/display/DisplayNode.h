#pragma once
#include <cstdint>
#include <vector>

#include "draw/raster/Geometry.h"

class DibSurface;
class DirtyTileGrid;

// The retained picture of the screen: a tree of rectangles, each in its own
// coordinates, placed in its parent and drawn in z order. Changes mark nodes
// dirty; once a frame the root collects the screen areas that changed (the
// invalidation pass) and has only those drawn (the paint pass). Every node
// remembers the screen area it covered at its last full repaint, so a node
// that moves, hides or goes away has its old place repainted.
//
// A node's bounds' top-left corner lands on its position; its screen position
// is the sum of (x + offsetX, y + offsetY) over itself and its ancestors below
// the root, plus the root's own position and offset.
class DisplayNode {
public:
    // Dirty bits.
    static constexpr uint32_t kChanged = 1;
    static constexpr uint32_t kMoved = 2;
    static constexpr uint32_t kVisibility = 4;

    explicit DisplayNode(DisplayNode* parent);
    // Destroys the children (last first), then leaves the parent, whose next
    // frame repaints the area this node covered. A child whose memory belongs to
    // someone else (SetOwnedElsewhere) is detached instead of destroyed.
    virtual ~DisplayNode();
    DisplayNode(const DisplayNode&) = delete;
    DisplayNode& operator=(const DisplayNode&) = delete;

    virtual int SetVisible(int visible);                  // previous flag
    virtual int SetPosition(int32_t x, int32_t y);        // 1
    virtual int32_t SetZ(int32_t z);                      // previous z; nothing without a parent
    virtual int SetOffset(int32_t x, int32_t y);          // 1
    virtual int SetBounds(const RECT* rect);              // 1; null or a negative size makes it empty
    virtual DisplayNode* SetParent(DisplayNode* parent);  // previous parent; null for the node itself
    virtual void OnFrame() {}
    virtual void OnInvalidated() {}
    // Draws the node's visible part `visible` (own coordinates) into the target,
    // whose origin and clip the traversal has set. Non-zero lets the children draw.
    // Draw changes nothing but the target's pixels: where later drawing covers
    // the node entirely, the paint pass skips it (and draws the children).
    virtual int Draw(DibSurface& target, const RECT* visible);
    virtual void DrawAfterChildren(DibSurface& target, const RECT* visible) {}
    // Whether Draw replaces every pixel of its visible part on this target,
    // whatever was there, so that nothing under the node shows.
    virtual bool DrawsOpaque(const DibSurface& target) const { return false; }

    int SetSize(int32_t w, int32_t h);
    int SetClipChildren(int clip);
    // Marks a rectangle (own coordinates; null = all) for repainting.
    void Invalidate(const RECT* rect);
    void AddChild(DisplayNode* child);
    int RemoveChild(DisplayNode* child);
    void ResetDirty();
    // The invalidation pass from this node: reports every changed screen area
    // to the sink (null: nothing is marked). 1 when anything was reported.
    int CollectInvalid(DirtyTileGrid* sink, int force);
    // Draws the area (own coordinates; null = bounds) so that its top-left
    // lands at (x, y) of the target, measured from the target's origin. The
    // target's origin and clip are restored afterwards.
    void DrawTo(DibSurface& target, int32_t x, int32_t y, const RECT* area);
    void SortChildren(int oneLevel);

    // The node is a member of another object that destroys it: a parent going
    // away detaches it rather than deleting it.
    void SetOwnedElsewhere(bool owned) { ownedElsewhere_ = owned; }

    DisplayNode* Parent() const { return parent_; }
    const RECT& Bounds() const { return bounds_; }
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    int Visible() const { return visible_; }
    int32_t Z() const { return z_; }
    int ClipChildren() const { return clipChildren_; }
    uint32_t Dirty() const { return dirty_; }
    const RECT& Pending() const { return pending_; }
    const RECT& Accumulated() const { return accumulated_; }
    const RECT& LastDrawn() const { return lastDrawn_; }
    const std::vector<DisplayNode*>& Children() const { return children_; }

protected:
    // The recursive steps; see the .cpp for the order of things.
    int CollectDirty(int force, int moved);
    int ReportInvalid(DirtyTileGrid* sink, int32_t px, int32_t py, const RECT& clip, int force);
    void DrawNode(DibSurface& target, int32_t tx, int32_t ty, int32_t px, int32_t py, const RECT& clip);
    // Whether this subtree, its parent's screen position being (px, py), paints
    // over all of `area` (screen coordinates) so that nothing drawn before it shows.
    bool HidesArea(const DibSurface& target, int32_t px, int32_t py, const RECT& area) const;
    // The last child that hides all of `area` when the children are drawn from
    // (px, py), or -1 when none does.
    int32_t LastHidingChild(const DibSurface& target, int32_t px, int32_t py, const RECT& area) const;

    DisplayNode* parent_ = nullptr;
    RECT bounds_{0, 0, 0, 0};
    int32_t x_ = 0, y_ = 0;
    int visible_ = 1;
    RECT pending_{0, 0, 0, 0};
    int32_t offsetX_ = 0, offsetY_ = 0;
    int32_t z_ = 0;
    int clipChildren_ = 1;
    int notifyInvalidated_ = 0;
    RECT accumulated_{0, 0, 0, 0};
    RECT lastDrawn_{0, 0, 0, 0};
    int resort_ = 0;
    uint32_t dirty_ = 0;
    std::vector<DisplayNode*> children_;
    bool ownedElsewhere_ = false;
};
