/*
 * Keeps a tree of display nodes, works out which screen areas have changed and draws the tree from
 * back to front. Setters record dirty bits; CollectDirty turns them into pending_, in the node's
 * own coordinates, and accumulated_, the screen area to restore. ReportInvalid walks the tree,
 * marks both in the tile grid, remembers the new place in lastDrawn_ and sorts the children.
 * DrawNode then relies on that order and skips whatever a later opaque node covers.
 */
#include "draw/display/DisplayNode.h"

#include <algorithm>

#include "draw/display/DirtyTileGrid.h"
#include "draw/raster/RectMath.h"
#include "draw/surface/DibSurface.h"

DisplayNode::DisplayNode(DisplayNode* parent) : parent_(parent) {
    // AddChild does not set the child's parent_; the constructor and SetParent do so themselves.
    if (parent_) parent_->AddChild(this);
}

DisplayNode::~DisplayNode() {
    while (!children_.empty()) {
        DisplayNode* child = children_.back();
        if (child->ownedElsewhere_) {
            // Its owner destroys it later; until then it is in no tree.
            RemoveChild(child);
            // Keeps the child's own destructor from calling RemoveChild on this node after it is
            // gone.
            child->parent_ = nullptr;
        } else {
            delete child;  // removes itself from children_
        }
        if (!children_.empty() && children_.back() == child) children_.pop_back();
    }
    // Comes after the children are gone: each removal has merged the child's old area into
    // accumulated_, and this call hands the total on to the parent.
    if (parent_) parent_->RemoveChild(this);
}

int DisplayNode::SetVisible(int visible) {
    const int previous = visible_;
    if (visible != visible_) {
        visible_ = visible;
        // kVisibility makes CollectDirty go through a node that has just been hidden, so that the
        // place it occupied is repainted.
        dirty_ |= kChanged | kVisibility;
    }
    return previous;
}

int DisplayNode::SetPosition(int32_t x, int32_t y) {
    if (x != x_ || y != y_) {
        x_ = x;
        y_ = y;
        // kMoved makes CollectDirty visit the children even when this node clips them, because
        // they move along with it.
        dirty_ |= kChanged | kMoved;
    }
    return 1;
}

// Has an effect only while the node has a parent. The sorting waits for the next SortChildren, so
// several changes cost one sort.
int32_t DisplayNode::SetZ(int32_t z) {
    const int32_t previous = z_;
    if (parent_ && z != z_) {
        z_ = z;
        parent_->resort_ = 1;
        dirty_ |= kChanged;
    }
    return previous;
}

// The offset is added to the position wherever a screen place is worked out, so the two together
// decide where the node appears.
int DisplayNode::SetOffset(int32_t x, int32_t y) {
    if (x != offsetX_ || y != offsetY_) {
        offsetX_ = x;
        offsetY_ = y;
        dirty_ |= kChanged;
    }
    return 1;
}

// A null rectangle or one with a negative width or height gives empty bounds.
int DisplayNode::SetBounds(const RECT* rect) {
    if (rect && rect->right - rect->left >= 0 && rect->bottom - rect->top >= 0)
        bounds_ = *rect;
    else
        bounds_ = kEmptyRect;
    dirty_ |= kChanged;
    // A root starts afresh: its whole area and those of its descendants become pending, and the
    // places they were last drawn are forgotten.
    if (!parent_) ResetDirty();
    return 1;
}

int DisplayNode::SetSize(int32_t w, int32_t h) {
    const RECT r{bounds_.left, bounds_.top, bounds_.left + w, bounds_.top + h};
    return SetBounds(&r);
}

// Returns the former parent, or null when asked to make the node its own parent. The old parent is
// told first, while the node still holds the area to be repainted there.
DisplayNode* DisplayNode::SetParent(DisplayNode* parent) {
    if (parent == parent_) return parent_;
    if (parent == this) return nullptr;
    DisplayNode* previous = parent_;
    if (previous) previous->RemoveChild(this);
    if (parent) parent->AddChild(this);
    parent_ = parent;
    return previous;
}

int DisplayNode::SetClipChildren(int clip) {
    const int previous = clipChildren_;
    clipChildren_ = clip;
    dirty_ |= kChanged;
    return previous;
}

// The rectangle is in the coordinates of bounds_. Calls between two passes grow one bounding
// rectangle: {0,0,10,10} and {20,20,30,30} become {0,0,30,30}, cut to the bounds. No dirty bit is
// set, so the last drawn area is not reported again.
void DisplayNode::Invalidate(const RECT* rect) {
    if (rect)
        pending_ = RectIntersect(RectUnion(pending_, *rect), bounds_);
    else
        pending_ = bounds_;
    notifyInvalidated_ = 1;
}

void DisplayNode::AddChild(DisplayNode* child) {
    children_.push_back(child);
    resort_ = 1;
    dirty_ |= kChanged;
}

// Returns 0 and changes nothing when the node is not a child of this one.
int DisplayNode::RemoveChild(DisplayNode* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return 0;
    // The child's last screen area becomes ours to repaint.
    child->CollectDirty(1, 1);
    accumulated_ = RectUnion(accumulated_, child->accumulated_);
    // The area now belongs to the parent; leaving it here would report it again from the child's
    // next place.
    child->accumulated_ = kEmptyRect;
    children_.erase(it);
    return 1;
}

void DisplayNode::ResetDirty() {
    dirty_ = 0;
    pending_ = bounds_;
    lastDrawn_ = kEmptyRect;
    accumulated_ = kEmptyRect;
    for (DisplayNode* child : children_) child->ResetDirty();
}

// Turns dirty bits into areas: the whole node is pending at its current place
// and its last drawn area (with those of descendants that must be repainted)
// goes into accumulated.
int DisplayNode::CollectDirty(int force, int moved) {
    // Both flags are handed down, so showing or moving a node also refreshes descendants that have
    // no dirty bits of their own.
    force = force || (dirty_ & kVisibility);
    moved = moved || (dirty_ & kMoved);
    dirty_ = 0;
    // A hidden node contributes nothing, and the 0 tells the parent not to take its area.
    if (!visible_ && !force) return 0;
    // Clipped children lie inside this node's last drawn area, which is added below, so they need
    // a visit only after a move.
    if (!clipChildren_ || moved) {
        for (DisplayNode* child : children_) {
            if (child->CollectDirty(force, moved)) {
                accumulated_ = RectUnion(accumulated_, child->accumulated_);
                child->accumulated_ = kEmptyRect;
            }
        }
    }
    pending_ = bounds_;
    accumulated_ = RectUnion(accumulated_, lastDrawn_);
    return 1;
}

int DisplayNode::CollectInvalid(DirtyTileGrid* sink, int force) {
    // The root's own area always starts at (0, 0) on the screen, whatever its bounds' top-left is.
    const RECT clip{0, 0, bounds_.right - bounds_.left, bounds_.bottom - bounds_.top};
    return ReportInvalid(sink, 0, 0, clip, force);
}

int DisplayNode::ReportInvalid(DirtyTileGrid* sink, int32_t px, int32_t py, const RECT& clip, int force) {
    int result = 0;
    // Runs before the dirty test, so changes made by OnFrame are reported in the same pass.
    if (force) OnFrame();
    if (dirty_) CollectDirty(0, 0);
    // Reported before the visibility test, since a node that was just hidden must still have its
    // old place repainted.
    if (!RectEmpty(accumulated_)) {
        if (sink) sink->MarkRect(&accumulated_);
        accumulated_ = kEmptyRect;
        result = 1;
    }
    const bool root = parent_ == nullptr;
    if (!root && !visible_) return result;
    int32_t sx = px, sy = py;
    if (!root) {
        sx += x_ + offsetX_;
        sy += y_ + offsetY_;
    }
    if (!RectEmpty(pending_)) {
        const bool whole = RectEqual(pending_, bounds_);
        // Converts from node to screen coordinates: with bounds starting at 0 and the node at
        // (100, 30), pending {5,5,10,10} becomes {105,35,110,40} before the cut.
        const RECT screen = RectIntersect(RectOffset(pending_, sx - bounds_.left, sy - bounds_.top), clip);
        if (!RectEmpty(screen)) {
            // A partial update leaves lastDrawn_ alone, because it must describe the node's full
            // visible area for the next move or removal.
            if (whole) lastDrawn_ = screen;
            if (sink) sink->MarkRect(&screen);
            // The flag survives while the invalidated part is off screen, so the notification
            // comes with a later visible one.
            if (notifyInvalidated_) {
                notifyInvalidated_ = 0;
                OnInvalidated();
            }
            result = 1;
        } else if (whole) {
            lastDrawn_ = kEmptyRect;
        }
        pending_ = kEmptyRect;
    }
    // A clipping node with nothing on screen cannot show its children either.
    if (clipChildren_ && RectEmpty(lastDrawn_)) return result;
    RECT childClip = clip;
    // A root's position shifts its children but not its own area, so it is added only here.
    // DrawNode and HidesArea must place children the same way.
    if (root) {
        sx += x_ + offsetX_;
        sy += y_ + offsetY_;
    } else if (clipChildren_) {
        childClip = lastDrawn_;
    }
    // Drawing does not sort, so the order has to be settled here.
    SortChildren(1);
    for (DisplayNode* child : children_) result |= child->ReportInvalid(sink, sx, sy, childClip, force);
    return result;
}

// The base node draws nothing; a result of 0 from an override would skip the children.
int DisplayNode::Draw(DibSurface&, const RECT*) {
    return 1;
}

bool DisplayNode::HidesArea(const DibSurface& target, int32_t px, int32_t py, const RECT& area) const {
    if (!visible_) return false;
    const int32_t sx = px + x_ + offsetX_, sy = py + y_ + offsetY_;
    const RECT screen{sx, sy, sx + (bounds_.right - bounds_.left), sy + (bounds_.bottom - bounds_.top)};
    // Answers true only when a single node covers the whole area; two nodes that cover it together
    // do not count.
    const bool inside = RectContains(screen, area);
    if (inside && DrawsOpaque(target)) return true;
    // Clipped children cannot reach past the node.
    if (clipChildren_ && !inside) return false;
    return LastHidingChild(target, sx, sy, area) >= 0;
}

// Searches from the end because later children are drawn on top, and gives the index of the
// topmost child that covers the area, or -1.
int32_t DisplayNode::LastHidingChild(const DibSurface& target, int32_t px, int32_t py, const RECT& area) const {
    for (int32_t i = static_cast<int32_t>(children_.size()) - 1; i >= 0; --i)
        if (children_[static_cast<size_t>(i)]->HidesArea(target, px, py, area)) return i;
    return -1;
}

// (tx, ty) is the target point that shows the clip's top-left; (px, py) the
// parent's screen position; clip is in screen coordinates.
void DisplayNode::DrawNode(DibSurface& target, int32_t tx, int32_t ty, int32_t px, int32_t py, const RECT& clip) {
    const bool root = parent_ == nullptr;
    if (!root && !visible_) return;
    int32_t ppx = px, ppy = py;
    if (!root) {
        ppx += x_ + offsetX_;
        ppy += y_ + offsetY_;
    }
    const int32_t w = bounds_.right - bounds_.left, h = bounds_.bottom - bounds_.top;
    const RECT screen = RectIntersect(RECT{ppx, ppy, ppx + w, ppy + h}, clip);
    // The same area in the node's own coordinates, as Draw expects: a node at 100 with bounds from
    // 0 and a clip from 120 has visible.left 20.
    const RECT visible = RectOffset(screen, bounds_.left - ppx, bounds_.top - ppy);

    // The node itself is outside the clip, yet children that are not clipped may still reach into
    // it.
    if (RectEmpty(visible)) {
        int32_t cx = ppx, cy = ppy;
        if (root) {
            if (!visible_) return;
            cx += x_ + offsetX_;
            cy += y_ + offsetY_;
        } else if (clipChildren_) {
            return;
        }
        // Children hidden by a later one are not drawn.
        const int32_t first = std::max<int32_t>(0, LastHidingChild(target, cx, cy, clip));
        for (size_t i = static_cast<size_t>(first); i < children_.size(); ++i)
            children_[i]->DrawNode(target, tx, ty, cx, cy, clip);
        return;
    }

    int32_t cx = ppx, cy = ppy, ctx = tx, cty = ty;
    RECT childClip = clip;
    if (root) {
        cx += x_ + offsetX_;
        cy += y_ + offsetY_;
    } else if (clipChildren_) {
        childClip = screen;
        // The target point has to move with the clip's corner: if the clip started at 100 and now
        // starts at 120, drawing moves 20 pixels right.
        ctx = tx + (screen.left - clip.left);
        cty = ty + (screen.top - clip.top);
    }
    // A child that covers everything the children may draw on hides this node's
    // own drawing (which lies inside it) and every child before it. A hidden
    // root draws the hidden colour and no children.
    const int32_t hider = root && !visible_ ? -1 : LastHidingChild(target, cx, cy, childClip);

    // The origin maps node coordinates to target pixels. With the node at 100, the clip at 120, tx
    // 0 and bounds from 0, ox is -20, so node column 20 lands on target column 0.
    const int32_t ox = ppx + (tx - clip.left) - bounds_.left;
    const int32_t oy = ppy + (ty - clip.top) - bounds_.top;
    const RECT targetClip = RectOffset(visible, ox, oy);
    target.SetOrigin(ox, oy);
    target.SetClip(&targetClip);
    const int drawChildren = hider >= 0 ? 1 : Draw(target, &visible);
    if (root && !visible_) return;

    if (drawChildren)
        for (size_t i = static_cast<size_t>(std::max<int32_t>(0, hider)); i < children_.size(); ++i)
            children_[i]->DrawNode(target, ctx, cty, cx, cy, childClip);

    // The children have set their own origin and clip on the same target, so this node's must be
    // put back before it draws over them.
    target.SetOrigin(ox, oy);
    target.SetClip(&targetClip);
    DrawAfterChildren(target, &visible);
}

void DisplayNode::DrawTo(DibSurface& target, int32_t x, int32_t y, const RECT* area) {
    const RECT a = area ? *area : bounds_;
    // DrawNode overwrites the origin and clip, so they are saved here and restored at the end,
    // also when nothing was drawn.
    const int32_t savedX = target.OriginX(), savedY = target.OriginY();
    const RECT savedClip = target.Clip();
    const int32_t left = x + savedX, top = y + savedY;
    const RECT onTarget =
        RectIntersect(RECT{left, top, left + (a.right - a.left), top + (a.bottom - a.top)}, savedClip);
    if (!RectEmpty(onTarget)) {
        // Back to the node's coordinates: with a.left 10 drawn at left 200, a target area cut to
        // start at 230 gives a clip from 40.
        const RECT clip = RectOffset(onTarget, a.left - left, a.top - top);
        DrawNode(target, onTarget.left, onTarget.top, 0, 0, clip);
    }
    target.SetOrigin(savedX, savedY);
    target.SetClip(&savedClip);
}

void DisplayNode::SortChildren(int oneLevel) {
    if (resort_) {
        resort_ = 0;
        // std::sort does not keep the order of equal elements, so children with the same z have no
        // guaranteed order among themselves.
        std::sort(children_.begin(), children_.end(),
                  [](const DisplayNode* a, const DisplayNode* b) { return a->z_ < b->z_; });
    }
    if (!oneLevel)
        for (DisplayNode* child : children_) child->SortChildren(0);
}
