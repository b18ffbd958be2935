// Seeded sequences of changes to a tree of groups and sprites. After every
// frame that presents, the back buffer must equal the tree drawn from
// scratch, and the window must show the back buffer.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ScreenWorld.h"

namespace {

// A smaller back buffer than the window keeps the runs quick and cuts the
// presents to the back buffer.
constexpr int32_t kW = 400;
constexpr int32_t kH = 300;
constexpr int kPictures = 3;
constexpr int32_t kPictureW = 64;
constexpr int32_t kPictureH = 48;
constexpr int kMaxDepth = 3;
constexpr int kMaxSprites = 200;
constexpr int kSteps = 300;
constexpr int kBurst = 520;  // more than the list's 500 entries

struct Config {
    // The value for skipReload: with 0 each frame presents, with 3 one frame in four does.
    int32_t skip;
    bool cursor;
    int32_t listMode;
    uint32_t seed;
};

std::string Describe(const Config& c) {
    return "skip " + std::to_string(c.skip) + (c.cursor ? ", cursor" : ", no cursor") + ", list mode " +
           std::to_string(c.listMode) + ", seed " + std::to_string(c.seed);
}

// The model: what the tree holds, kept apart from the nodes themselves.
struct Node {
    bool group = false;
    // Parents and children are indices into nodes_, which stay valid while the vector grows.
    int parent = -1;  // -1: the main screen
    int32_t x = 0, y = 0;
    bool shown = true;
    // A closed node keeps its slot with alive false, so the indices of later nodes do not shift.
    // Its g or s must not be used any more.
    bool alive = true;
    std::vector<int> children;  // in drawing order
    // One of g and s is set, as group says. They are plain pointers to nodes handed to the tree,
    // and the model does not delete them.
    ScreenGroup* g = nullptr;
    ScreenSprite* s = nullptr;
    int picture = 0;
    SpriteFrame frame;
    bool skipFlagged = false;
};

class Sequence {
public:
    Sequence(ScreenWorld& world, const Config& c) : world_(world), c_(c), g_(c.seed) {}

    // "" when every presenting frame matched, else what went wrong first.
    std::string Play() {
        NoSoftwareCursor = 1;
        for (int i = 0; i < kPictures; ++i) pictures_.push_back(RandomPicture(kPictureW, kPictureH, g_));
        // Flagged pixels here and there, for the sprites that skip them.
        for (auto& p : pictures_)
            for (int i = 0; i < 200; ++i) At(*p, R(0, kPictureW - 1), R(0, kPictureH - 1)) |= 0x8000;
        // Wide enough for the cursor shapes side by side. The 300 draws below may hit a pixel
        // twice, so up to 300 pixels get the flag bit 0x8000.
        cursorPicture_ = RandomPicture(128, 16, g_);
        for (int i = 0; i < 300; ++i) At(*cursorPicture_, R(0, 127), R(0, 15)) |= 0x8000;
        screen_ = world_.MakeScreen(c_.cursor ? cursorPicture_.get() : nullptr, kW, kH);
        // skipCountdown is left at its initial 0, so the first frame of a run presents whatever
        // skipReload is.
        screen_->skipReload = c_.skip;
        screen_->listMode = c_.listMode;
        // A new list is in mode 0. Setting listMode alone would not change the list that is about
        // to receive the first rectangles, so it is reset to the run's mode as well.
        screen_->list->Reset(c_.listMode);
        if (c_.cursor) {
            cursorFrame_ = CursorFrames[0];
            screen_->cursor->SetFrame(&cursorFrame_);
        }

        // No group exists yet, so Pick returns -1 and these 130 sprites all become children of the
        // main screen. Sprites added later can land in groups.
        for (int i = 0; i < 130; ++i) AddSprite();
        for (int i = 0; i < 6; ++i) AddGroup();
        world_.RedrawAll(*screen_);
        // The frame operation has weight 22 of 99, so about 67 of the 300 steps draw a frame and
        // the changes between two frames pile up. With skip 3 about a quarter of those are
        // compared.
        for (int step = 0; step < kSteps; ++step) {
            const Op op = NextOp();
            if (op != DrawFrameOp) {
                Change(op);
            } else if (std::string e = DrawFrame(step); !e.empty()) {
                return e;
            }
        }
        return "";
    }

    // How often the list's count fell during ReportMany, which the test reads after Play.
    int folds = 0;

private:
    // A number from lo to hi, both included, for lo <= hi: R(-6, 60) has 67 possible values. Every
    // random choice but the raw fill colour goes through here or the helpers' use of g_, so adding
    // a draw anywhere changes the rest of the sequence.
    int R(int lo, int hi) { return lo + static_cast<int>(g_() % static_cast<uint32_t>(hi - lo + 1)); }

    // The indices of living groups or living sprites in order of creation. Hidden nodes are
    // included, so they are moved and closed too.
    std::vector<int> Live(bool groups) {
        std::vector<int> out;
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].alive && nodes_[i].group == groups) out.push_back(static_cast<int>(i));
        return out;
    }
    // -1 for an empty list. The adding methods read that as the main screen, Change as nothing to
    // do.
    int Pick(const std::vector<int>& v) { return v.empty() ? -1 : v[static_cast<size_t>(R(0, (int)v.size() - 1))]; }
    // The main screen has depth 0, a group directly on it 1.
    int Depth(int n) { return n < 0 ? 0 : 1 + Depth(nodes_[n].parent); }
    SceneParent* ParentNode(int parent) {
        return parent < 0 ? static_cast<SceneParent*>(screen_.get()) : nodes_[parent].g;
    }
    // The reference may point into an element of nodes_, so a push_back on nodes_ can invalidate
    // it. Callers add the node first and ask for the list afterwards.
    std::vector<int>& ChildrenOf(int parent) { return parent < 0 ? top_ : nodes_[parent].children; }

    SpriteFrame RandomFrame() {
        if (R(0, 9) == 0) {
            SpriteFrame whole = FrameOf(kPictureW, kPictureH);
            return whole;
        }
        // The size shown and the size of the source are drawn independently. With left = 60 and a
        // source width of 44 the source ends at column 104 of a picture 64 wide.
        SpriteFrame f;
        f.width = static_cast<int16_t>(R(1, 40));
        f.height = static_cast<int16_t>(R(1, 40));
        f.hotspotX = static_cast<int16_t>(R(0, 10));
        f.hotspotY = static_cast<int16_t>(R(0, 10));
        // The source may reach past the picture and differ from the size shown.
        const int32_t left = R(-6, kPictureW - 4), top = R(-6, kPictureH - 4);
        f.source = RECT{left, top, left + R(1, 44), top + R(1, 44)};
        return f;
    }

    void AddSprite() {
        // The limit applies to sprites added here; AddGroup fills its new group without asking.
        if (static_cast<int>(Live(false).size()) >= kMaxSprites) return;
        std::vector<int> groups = Live(true);
        // One sprite in three goes to the main screen, the others to a random group, or to the
        // main screen when there is none.
        const int parent = R(0, 2) == 0 ? -1 : Pick(groups);
        Node n;
        n.parent = parent;
        n.picture = R(0, kPictures - 1);
        n.frame = RandomFrame();
        n.skipFlagged = R(0, 3) == 0;
        // Some positions lie partly or wholly outside the 400 x 300 back buffer, so clipping at
        // every edge is exercised.
        n.x = R(-40, kW + 10);
        n.y = R(-40, kH + 10);
        // The blit flags must agree with skipFlagged, because the model passes skipFlagged to
        // DrawModel to decide whether flagged pixels are drawn.
        n.s =
            new ScreenSprite(pictures_[n.picture].get(), &n.frame,
                             n.skipFlagged ? BlitFlags(PixelOp::Copy, FlagMode::FromSource, KeyMode::SkipFlagged) : 0);
        n.s->SetPosition(static_cast<float>(n.x), static_cast<float>(n.y));
        ParentNode(parent)->AddChild(n.s);
        nodes_.push_back(n);
        // The index goes to the end of the model's list just as AddChild was called for the node.
        // The order of this list is the drawing order that the comparison relies on.
        ChildrenOf(parent).push_back(static_cast<int>(nodes_.size()) - 1);
    }

    void AddGroup() {
        std::vector<int> groups = Live(true);
        int parent = R(0, 1) == 0 ? -1 : Pick(groups);
        // A group at depth 3 takes no further group, so the new one goes to the main screen
        // instead. Sprites may still sit in a group of depth 3.
        if (Depth(parent) >= kMaxDepth) parent = -1;
        Node n;
        n.group = true;
        n.parent = parent;
        n.x = R(-60, 200);
        n.y = R(-60, 150);
        n.g = new ScreenGroup;
        n.g->SetPosition(static_cast<float>(n.x), static_cast<float>(n.y));
        ParentNode(parent)->AddChild(n.g);
        nodes_.push_back(n);
        const int index = static_cast<int>(nodes_.size()) - 1;
        ChildrenOf(parent).push_back(index);
        // Up to four sprites come with the group, placed relative to it.
        for (int i = R(0, 4); i > 0; --i) {
            Node child;
            child.parent = index;
            child.picture = R(0, kPictures - 1);
            child.frame = RandomFrame();
            child.x = R(-20, 150);
            child.y = R(-20, 120);
            child.s = new ScreenSprite(pictures_[child.picture].get(), &child.frame, 0);
            child.s->SetPosition(static_cast<float>(child.x), static_cast<float>(child.y));
            // The group is looked up through its index each time round. The push_back below can
            // move the elements of nodes_, and a reference kept across it would dangle.
            nodes_[index].g->AddChild(child.s);
            nodes_.push_back(child);
            nodes_[index].children.push_back(static_cast<int>(nodes_.size()) - 1);
        }
    }

    // Marks the node and everything under it dead in the model, since destroying a group takes its
    // subtree along. It reads the model's lists and does not touch the nodes, which are already
    // gone.
    void Kill(int n) {
        nodes_[n].alive = false;
        for (int c : nodes_[n].children) Kill(c);
    }
    // Takes a living node out of the model and destroys the real one.
    void Close(int n) {
        std::vector<int>& siblings = ChildrenOf(nodes_[n].parent);
        // The node must still be in its parent's list, because erasing at end() is undefined. Live
        // nodes always are: they are listed on creation and unlisted here.
        siblings.erase(std::find(siblings.begin(), siblings.end(), n));
        if (nodes_[n].group)
            nodes_[n].g->Destroy();
        else
            nodes_[n].s->Destroy();
        Kill(n);
    }

    // x and y are the new position relative to the parent, not an offset. The integer flag chooses
    // which of the two setters is used; both must lead to the same picture.
    void Move(int n, int32_t x, int32_t y, bool integer) {
        Node& m = nodes_[n];
        m.x = x, m.y = y;
        TransformNode* t = m.group ? static_cast<TransformNode*>(m.g) : static_cast<TransformNode*>(m.s);
        if (integer)
            t->SetPositionInt(POINT{x, y});
        else
            t->SetPosition(static_cast<float>(x), static_cast<float>(y));
    }

    // The values index kWeights, so a new operation needs a weight at the same place, and OpCount
    // stays last.
    enum Op {
        DrawFrameOp,
        MoveSprite,
        MoveGroup,
        MoveAll,
        ToggleSprite,
        ToggleGroup,
        CloseSprite,
        CloseGroup,
        NewSprite,
        NewGroup,
        ChangePixels,
        NewFrame,
        MoveCursor,
        CursorShape,
        Burst,
        OpCount
    };
    // How often each change comes, out of the sum.
    static constexpr int kWeights[OpCount] = {22, 14, 4, 8, 6, 3, 4, 2, 7, 2, 8, 6, 8, 3, 2};

    // Walks the weights until the pick falls inside one. A pick of 25 is past the 22 of
    // DrawFrameOp, leaves 3 and falls within the 14 of MoveSprite.
    Op NextOp() {
        int sum = 0;
        for (int w : kWeights) sum += w;
        int pick = R(0, sum - 1);
        for (int op = 0; op < OpCount; ++op) {
            if (pick < kWeights[op]) return static_cast<Op>(op);
            pick -= kWeights[op];
        }
        // Not reached, since pick starts below the sum of the weights.
        return DrawFrameOp;
    }

    void Change(Op op) {
        // Both picks are made for every operation, even one that uses neither, and each uses up a
        // random number if there is something to pick from.
        const int sprite = Pick(Live(false));
        const int group = Pick(Live(true));
        switch (op) {
            case MoveSprite:
                if (sprite >= 0) Move(sprite, nodes_[sprite].x + R(-30, 30), nodes_[sprite].y + R(-30, 30), R(0, 1));
                break;
            case MoveGroup:
                if (group >= 0) Move(group, nodes_[group].x + R(-20, 20), nodes_[group].y + R(-20, 20), R(0, 1));
                break;
            case MoveAll:
                // Live returns a copy of the indices. Each sprite gets its own small offset, which
                // produces many old and new rectangles in one frame.
                for (int n : Live(false)) Move(n, nodes_[n].x + R(-9, 9), nodes_[n].y + R(-9, 9), false);
                break;
            case ToggleSprite:
                if (sprite >= 0) Toggle(sprite);
                break;
            case ToggleGroup:
                if (group >= 0) Toggle(group);
                break;
            case CloseSprite:
                if (sprite >= 0) Close(sprite);
                break;
            case CloseGroup:
                if (group >= 0) Close(group);
                break;
            case NewSprite:
                AddSprite();
                break;
            case NewGroup:
                AddGroup();
                break;
            case ChangePixels: {
                Surface16& p = *pictures_[static_cast<size_t>(R(0, kPictures - 1))];
                const int32_t left = R(0, kPictureW - 1), top = R(0, kPictureH - 1);
                // Cut to the picture, yet never empty: left is at most 63, so the right edge is at
                // least one column further. All sprites sharing the picture are affected.
                const RECT r{left, top, std::min(kPictureW, left + R(1, 12)), std::min(kPictureH, top + R(1, 12))};
                p.Fill(&r, g_(), R(0, 1));
                break;
            }
            case NewFrame:
                if (sprite >= 0) {
                    Node& m = nodes_[sprite];
                    if (R(0, 3) == 0) {
                        // A null frame shows the whole picture, so the model stores the equivalent
                        // explicit frame for its own drawing.
                        m.frame = FrameOf(kPictureW, kPictureH);
                        m.s->SetFrame(nullptr);
                    } else {
                        m.frame = RandomFrame();
                        m.s->SetFrame(&m.frame);
                    }
                }
                break;
            case MoveCursor:
                // The pointer can lie up to 20 pixels past the right and bottom edges, where the
                // cursor is cut off or out of sight.
                InputState.CursorX = static_cast<int16_t>(R(0, kW + 20));
                InputState.CursorY = static_cast<int16_t>(R(0, kH + 20));
                break;
            case CursorShape:
                if (c_.cursor) {
                    // The copy in cursorFrame_ is also what DrawFrame draws into the expected
                    // picture, so both change together.
                    cursorFrame_ = CursorFrames[R(0, kCursorFrameCount - 1)];
                    screen_->cursor->SetFrame(&cursorFrame_);
                }
                break;
            case Burst:
                ReportMany();
                break;
            default:
                break;
        }
    }

    // More small rectangles than the list holds reach the main screen, as
    // from many closing items; redrawing them must change nothing. In a list
    // of rectangles that fills it: the fold is seen as the count going down.
    void ReportMany() {
        for (int i = 0; i < kBurst; ++i) {
            const int32_t x = R(-10, kW), y = R(-10, kH);
            const RECT r{x, y, x + R(1, 8), y + R(1, 8)};
            // In mode 1 a fold takes the count from 500 to 1. In mode 0 the one union entry
            // remains, so the count does not fall and folds stays 0.
            const int32_t before = screen_->list->count;
            screen_->HandleMessage(NodeMessage::AddDirtyRect, reinterpret_cast<intptr_t>(&r), 0);
            if (screen_->list->count < before) ++folds;
        }
    }

    void Toggle(int n) {
        Node& m = nodes_[n];
        m.shown = !m.shown;
        // The two pointer types have no common type for the conditional without the casts to their
        // base.
        SceneNode* node = m.group ? static_cast<SceneNode*>(m.g) : static_cast<SceneNode*>(m.s);
        if (m.shown)
            node->Show();
        else
            node->Hide();
    }

    // Draws the children in order, later ones over earlier ones, with (ox, oy) as the parent's
    // position on the screen. A sprite at (1, 1) with hotspot (0, 0) in a group at (20, 30) lands
    // at (21, 31). A hidden group is passed over together with everything in it.
    void DrawModelTree(std::vector<uint16_t>& out, const std::vector<int>& children, int32_t ox, int32_t oy) {
        for (int n : children) {
            const Node& m = nodes_[n];
            if (!m.shown) continue;
            if (m.group) {
                DrawModelTree(out, m.children, ox + m.x, oy + m.y);
                continue;
            }
            DrawModel(out, kW, kH, *pictures_[m.picture], m.frame, ox + m.x - m.frame.hotspotX,
                      oy + m.y - m.frame.hotspotY, m.skipFlagged);
        }
    }

    std::string DrawFrame(int step) {
        // Read before the frame runs, because the frame itself moves the countdown on.
        const bool presents = screen_->skipCountdown == 0;
        world_.Frame(*screen_);
        // A skipped frame clears areas without redrawing them, so its back buffer is not
        // comparable to the model.
        if (!presents) return "";
        std::vector<uint16_t> want(static_cast<size_t>(kW) * kH, kCleared);
        DrawModelTree(want, top_, 0, 0);
        // The cursor comes last because it lies above the whole tree. Its flagged pixels are
        // skipped.
        if (c_.cursor)
            DrawModel(want, kW, kH, *cursorPicture_, cursorFrame_, InputState.CursorX - cursorFrame_.hotspotX,
                      InputState.CursorY - cursorFrame_.hotspotY, true);
        // The back buffer is compared first, so a drawing error is not reported as a presenting
        // error.
        const std::string back = FirstDifference(ScreenWorld::BackPixels(*screen_), want, kW);
        if (!back.empty()) return "step " + std::to_string(step) + ": back buffer " + back;
        const std::string shown = world_.WindowMismatch(*screen_);
        if (!shown.empty()) return "step " + std::to_string(step) + ": " + shown;
        return "";
    }

    ScreenWorld& world_;
    Config c_;
    std::mt19937 g_;
    // Declared before screen_ and so destroyed after it: the sprites in the tree were built with
    // plain pointers to these pictures.
    std::vector<std::unique_ptr<Surface16>> pictures_;
    std::unique_ptr<Surface16> cursorPicture_;
    SpriteFrame cursorFrame_;
    NodeOwner<MainScreen> screen_;
    std::vector<Node> nodes_;
    std::vector<int> top_;  // the main screen's children
};

class Oracle : public ScreenWorld {};

}  // namespace

TEST_F(Oracle, EveryPresentedFrameEqualsARedrawFromScratch) {
    for (int32_t skip : {0, 1, 3}) {
        for (bool cursor : {false, true}) {
            for (int32_t listMode : {0, 1}) {
                int folds = 0;
                for (uint32_t seed : {1u, 2u}) {
                    // The seed depends on skip but not on the cursor or the list mode: seed 2 with
                    // skip 3 gives 15841 for all four combinations.
                    const Config c{skip, cursor, listMode, seed * 7919u + static_cast<uint32_t>(skip)};
                    SCOPED_TRACE(Describe(c));
                    // The input state is global and still holds the pointer of the previous run,
                    // which would make a run depend on the ones before it.
                    InputState.CursorX = InputState.CursorY = 0;
                    Sequence run(*this, c);
                    EXPECT_EQ(run.Play(), "");
                    folds += run.folds;
                }
                // Without a fold the mode 1 runs would pass without testing it. The count is
                // summed over both seeds, because contained rectangles are dropped without filling
                // the list and one run alone may not get there.
                if (listMode == 1) {
                    EXPECT_GT(folds, 0) << "a full list was folded";
                }
            }
        }
    }
}
