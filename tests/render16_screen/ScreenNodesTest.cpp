/*
 * Builds small trees of groups and sprites under a main screen, applies one change and checks what
 * is reported, drawn and shown. A change marks a sprite dirty, CollectDirty gathers its old and
 * new rectangles, drawing fills the back buffer, and CommitDirty makes the new rectangle the drawn
 * one. The tests follow that order, mostly through Frame and in places by sending the messages
 * themselves. Others cover hit testing, reference counts, the software cursor, clipping and
 * painting the window. Display, window and input state are shared through the fixture, so several
 * tests take a count before the step they measure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ScreenWorld.h"
#include "render16/DirtyRectList.h"

namespace {

// The tree of most cases: the main screen, a group at (0, 0) and in it one
// sprite of a 32 x 32 picture.
struct Tree {
    // Plain pointers into objects the running test owns, valid for one case.
    MainScreen* screen;
    ScreenGroup* group;
    Surface16* picture;
};

using MakeSprite = std::function<ScreenSprite*(Tree&)>;
using Act = std::function<void(Tree&, ScreenSprite*)>;

// A sprite of a 16 x 16 frame at (x, y) in the group.
MakeSprite SpriteAt(float x, float y, SpriteFrame frame = FrameOf(16, 16)) {
    // Everything is captured by value, so the table can keep the maker after SpriteAt has
    // returned. The group takes the sprite as its child; the returned pointer lets the case change
    // it and read its fields.
    return [=](Tree& t) {
        auto* s = new ScreenSprite(t.picture, &frame, 0);
        s->SetPosition(x, y);
        t.group->AddChild(s);
        return s;
    };
}

// Everything the tree reports in one collect: what reached the main screen's
// own list (closing items), then what a list of mode 1 collected; empty
// entries left out.
std::vector<RECT> Reported(MainScreen& screen) {
    // Collecting works out each sprite's next rectangle but commits nothing, so the caller can
    // still send CommitDirty afterwards.
    std::vector<RECT> out;
    for (int32_t i = 0; i < screen.list->count; ++i)
        if (!RectEmpty(screen.list->rects[i])) out.push_back(screen.list->rects[i]);
    // Mode 1 keeps the rectangles apart, where mode 0 would return their union. The capacity of
    // 600 is far above what these trees report, so no fold hides an entry.
    DirtyRectList capture(600);
    capture.Reset(1);
    // The surface is cast to Surface16* before it becomes an integer. The receiver gets a bare
    // address, and in a class with several bases the address of one base can differ from that of
    // the whole object.
    screen.HandleMessage(NodeMessage::CollectDirty, reinterpret_cast<intptr_t>(static_cast<Surface16*>(&screen)),
                         reinterpret_cast<intptr_t>(&capture));
    for (int32_t i = 0; i < capture.count; ++i)
        if (!RectEmpty(capture.rects[i])) out.push_back(capture.rects[i]);
    return out;
}

class ScreenNodes : public ScreenWorld {};

}  // namespace

// What the items of the tree report after one change, starting from a tree
// whose every rectangle was committed by a drawn frame.
TEST_F(ScreenNodes, WhatAChangeReports) {
    // setup builds the sprite before the first frame, act makes the change after it, and reported
    // is compared in order, the old rectangle before the new one.
    struct Case {
        const char* name;
        MakeSprite setup;
        Act act;
        std::vector<RECT> reported;
        // Hiding the sprite itself empties this rectangle. Hiding its group does not, so that case
        // still expects (10, 10, 26, 26).
        RECT drawnAfter;  // the sprite's drawn rectangle after the commit (any empty one for none)
    };
    const RECT none = kEmptyRect;
    // Setting a position reports the sprite even if it is the same position, as in the hotspot
    // case. Old and new rectangle are then equal, and the mode 1 list keeps one of them.
    const Case cases[] = {
        {"a move reports the old and the new rectangle",
         SpriteAt(10, 10),
         [](Tree&, ScreenSprite* s) { s->SetPosition(30, 10); },
         {{10, 10, 26, 26}, {30, 10, 46, 26}},
         {30, 10, 46, 26}},
        {"an integer move goes through the virtual position",
         SpriteAt(10, 10),
         [](Tree&, ScreenSprite* s) {
             // Two pixels to the right, so the rectangles overlap, but neither contains the other
             // and both stay in the list.
             s->SetPositionInt(POINT{12, 10});
         },
         {{10, 10, 26, 26}, {12, 10, 28, 26}},
         {12, 10, 28, 26}},
        {"only the changed source pixels, at the sprite's place",
         SpriteAt(100, 50),
         [](Tree& t, ScreenSprite*) {
             // The sprite shows the picture from (0, 0) at (100, 50), so (4, 4, 8, 8) becomes
             // (104, 54, 108, 58). The rest of the sprite is not reported.
             const RECT r{4, 4, 8, 8};
             t.picture->Fill(&r, 0x7FFF, 1);
         },
         {{104, 54, 108, 58}},
         {100, 50, 116, 66}},
        {"source pixels outside the frame report nothing",
         SpriteAt(100, 50),
         [](Tree& t, ScreenSprite*) {
             // The frame ends at column 16 and the change starts at column 20, so the two do not
             // meet.
             const RECT r{20, 0, 32, 32};
             t.picture->AddDirtyRect(&r);
         },
         {},
         {100, 50, 116, 66}},
        {"source pixels of a frame from (16, 16) move with it",
         SpriteAt(100, 50, FrameOf(16, 16, 16, 16)),
         [](Tree& t, ScreenSprite*) {
             // Cut to the frame (16, 16)-(32, 32) this leaves (16, 16, 18, 20). Less the frame's
             // corner and plus the sprite's place, that is (100, 50, 102, 54).
             const RECT r{0, 0, 18, 20};
             t.picture->AddDirtyRect(&r);
         },
         {{100, 50, 102, 54}},
         {100, 50, 116, 66}},
        {"source pixels and a move redraw both whole rectangles",
         SpriteAt(10, 10),
         [](Tree& t, ScreenSprite* s) {
             // The changed pixel gets no entry of its own, because the sprite's whole rectangles
             // cover it.
             const RECT r{0, 0, 1, 1};
             t.picture->AddDirtyRect(&r);
             s->SetPosition(10, 40);
         },
         {{10, 10, 26, 26}, {10, 40, 26, 56}},
         {10, 40, 26, 56}},
        {"hiding reports only the old rectangle",
         SpriteAt(10, 10),
         [](Tree&, ScreenSprite* s) { s->Hide(); },
         {{10, 10, 26, 26}},
         none},
        {"a hidden sprite that moves reports nothing new",
         [](Tree& t) {
             // Hidden before the first frame, the sprite has not been drawn anywhere, so there is
             // no old rectangle to report either.
             ScreenSprite* s = SpriteAt(10, 10)(t);
             s->Hide();
             return s;
         },
         [](Tree&, ScreenSprite* s) { s->SetPosition(60, 60); },
         {},
         none},
        {"showing reports the new rectangle",
         [](Tree& t) {
             // Nothing was drawn before the change, so showing the sprite yields the new rectangle
             // alone.
             ScreenSprite* s = SpriteAt(10, 10)(t);
             s->Hide();
             return s;
         },
         [](Tree&, ScreenSprite* s) { s->Show(); },
         {{10, 10, 26, 26}},
         {10, 10, 26, 26}},
        {"a new frame redraws both whole rectangles",
         SpriteAt(10, 10),
         [](Tree&, ScreenSprite* s) {
             // The size stays 16 x 16, but the hotspot (4, 4) shifts the frame from (10, 10) to
             // (6, 6).
             const SpriteFrame f = FrameOf(16, 16, 0, 0, 4, 4);
             s->SetFrame(&f);
         },
         {{10, 10, 26, 26}, {6, 6, 22, 22}},
         {6, 6, 22, 22}},
        {"a null frame shows the whole picture",
         SpriteAt(10, 10),
         [](Tree&, ScreenSprite* s) { s->SetFrame(nullptr); },
         {{10, 10, 42, 42}},
         {10, 10, 42, 42}},
        {"a frame of width 0 never covers anything",
         SpriteAt(10, 10, FrameOf(0, 16)),
         [](Tree&, ScreenSprite* s) {
             // Three changes in a row, each of which would report a sprite with some area. A width
             // of 0 makes every rectangle empty, so nothing comes out.
             s->SetPosition(50, 50);
             s->Hide();
             s->Show();
         },
         {},
         none},
        {"the hotspot (8, 8) places the frame",
         SpriteAt(100, 100, FrameOf(16, 16, 0, 0, 8, 8)),
         [](Tree&, ScreenSprite* s) { s->SetPosition(100, 100); },
         {{92, 92, 108, 108}},
         {92, 92, 108, 108}},
        {"moving the group moves its sprites",
         SpriteAt(10, 10),
         [](Tree& t, ScreenSprite*) { t.group->SetPosition(5, 7); },
         {{10, 10, 26, 26}, {15, 17, 31, 33}},
         {15, 17, 31, 33}},
        {"hiding the group redraws its sprites' area",
         SpriteAt(10, 10),
         [](Tree& t, ScreenSprite*) { t.group->Hide(); },
         {{10, 10, 26, 26}},
         {10, 10, 26, 26}},
        {"nested groups add up their positions",
         [](Tree& t) {
             // The positions add up to x = 20 + 3 + 1 = 24 and y = 30 + 4 + 1 = 35. The null frame
             // takes the whole 32 x 32 picture, which gives (24, 35, 56, 67) before the move.
             t.group->SetPosition(20, 30);
             auto* inner = new ScreenGroup;
             inner->SetPosition(3, 4);
             t.group->AddChild(inner);
             auto* s = new ScreenSprite(t.picture, nullptr, 0);
             s->SetPosition(1, 1);
             inner->AddChild(s);
             return s;
         },
         [](Tree&, ScreenSprite* s) { s->SetPosition(2, 1); },
         {{24, 35, 56, 67}, {25, 35, 57, 67}},
         {25, 35, 57, 67}},
        {"closing reports the old rectangle up the groups to the main screen",
         SpriteAt(10, 10),
         [](Tree&, ScreenSprite* s) { s->Destroy(); },
         {{10, 10, 26, 26}},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = MakeScreen();
        auto picture = Picture(32, 32, 0x001F);
        auto* group = new ScreenGroup;
        screen->AddChild(group);
        Tree t{screen.get(), group, picture.get()};
        ScreenSprite* s = c.setup(t);
        // Draws and commits the starting state, so what is reported later comes from act alone.
        Frame(*screen);
        ASSERT_EQ(s->dirty, 0u);
        // Recognised by the word in the case's name, so renaming that case, or using the word in
        // another, changes which checks run.
        const bool closes = std::string(c.name).find("closing") != std::string::npos;
        c.act(t, s);
        EXPECT_EQ(Reported(*screen), c.reported);
        // The sprite is destroyed by now and its fields must not be read.
        if (closes) continue;
        // Follows the collect inside Reported, which worked out the rectangle that is committed
        // here.
        screen->HandleMessage(NodeMessage::CommitDirty, 0, 0);
        // An undrawn sprite may hold any empty rectangle, so emptiness is tested and not equality
        // with one particular value.
        if (RectEmpty(c.drawnAfter))
            EXPECT_TRUE(RectEmpty(s->drawn)) << s->drawn;
        else
            EXPECT_EQ(s->drawn, c.drawnAfter);
        EXPECT_EQ(s->dirty, 0u);
        EXPECT_TRUE(RectEmpty(picture->dirty)) << "the commit empties the source's dirty rectangle";
    }
}

// The move of the first case in a frame of mode 0: one rectangle, cleared and
// redrawn once, is what the window receives.
TEST_F(ScreenNodes, AMoveIsRedrawnAndPresentedAsOneUnion) {
    auto screen = MakeScreen();
    auto picture = Picture(16, 16, 0x001F);
    auto* s = new ScreenSprite(picture.get(), nullptr, 0);
    s->SetPosition(10, 10);
    screen->AddChild(s);
    Frame(*screen);
    // Counted after the first frame, so its own redraw is not mistaken for that of the move.
    const size_t redrawsBefore = display.frameSurface.redraws.size();
    s->SetPosition(30, 10);
    Frame(*screen);
    // Exactly one redraw, and it must exist before back() is called on the list.
    ASSERT_EQ(display.frameSurface.redraws.size(), redrawsBefore + 1);
    const host::HostRect r = display.frameSurface.redraws.back();
    EXPECT_EQ((RECT{r.left, r.top, r.right, r.bottom}), (RECT{10, 10, 46, 26}));
    EXPECT_EQ(Back(*screen, 10, 10), kCleared);
    // Column 29 is the last one left of the new place, row 25 the last of the sprite: the gap
    // between the two places is cleared along with the old one.
    EXPECT_EQ(Back(*screen, 29, 25), kCleared);
    EXPECT_EQ(Back(*screen, 30, 10), 0x001F);
    // The bottom-right pixel of the new place, as right and bottom edges are exclusive.
    EXPECT_EQ(Back(*screen, 45, 25), 0x001F);
    EXPECT_EQ(Shown(10, 10), WindowColour(kCleared));
    EXPECT_EQ(Shown(45, 25), WindowColour(0x001F));
}

// skipReload 3: the tree is drawn and the window updated in one frame of
// four; the frames between only clear what was collected.
TEST_F(ScreenNodes, SkipReloadThreeDrawsOneFrameInFour) {
    auto screen = MakeScreen();
    screen->skipReload = 3;
    auto picture = Picture(16, 16, 0x03E0);
    auto* s = new ScreenSprite(picture.get(), nullptr, 0);
    screen->AddChild(s);
    RedrawAll(*screen);
    for (int frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame);
        // The step of 20 is larger than the sprite's 16 columns, so each new place is clear of the
        // one before and the pixel read below has not been covered by an earlier position.
        const int32_t x = 20 * frame;
        s->SetPosition(static_cast<float>(x), 100);
        const int32_t paints = display.frameSurface.paints;
        // Read before the frame, to compare with afterwards when the frame is skipped.
        const uint32_t shownBefore = Shown(x, 100);
        const bool drawn = frame % 4 == 0;
        // The countdown before frames 0 to 4 is 0, 3, 2, 1, 0, so frames 0, 4 and 8 are drawn.
        EXPECT_EQ(screen->skipCountdown, drawn ? 0 : 4 - frame % 4);
        Frame(*screen);
        EXPECT_EQ(display.frameSurface.paints, paints + (drawn ? 1 : 0));
        // In a skipped frame the sprite's new place is cleared but the sprite is not put there.
        EXPECT_EQ(Back(*screen, x, 100), drawn ? 0x03E0 : kCleared);
        if (drawn)
            EXPECT_EQ(WindowMismatch(*screen), "");
        else
            EXPECT_EQ(Shown(x, 100), shownBefore) << "the window keeps the last drawn frame";
        // The sprite stays dirty through the skipped frames, so the next drawn one still knows
        // that it has to be redrawn.
        EXPECT_EQ(s->dirty != 0, !drawn) << "a skipped frame commits nothing";
    }
}

TEST_F(ScreenNodes, HitTest) {
    // point goes in as screen coordinates. On a hit the message rewrites it to coordinates within
    // the frame; on a miss it stays as it was, which after checks.
    struct Case {
        const char* name;
        POINT point;
        bool shown, hasSurface;
        int result;
        POINT after;
    };
    const Case cases[] = {
        {"the sprite's position", {100, 100}, true, true, 1, {8, 8}},
        {"the top-left pixel", {92, 92}, true, true, 1, {0, 0}},
        {"the bottom-right pixel", {107, 107}, true, true, 1, {15, 15}},
        {"left of the frame", {91, 100}, true, true, 0, {91, 100}},
        {"right of the frame", {108, 100}, true, true, 0, {108, 100}},
        {"below the frame", {100, 108}, true, true, 0, {100, 108}},
        {"a hidden sprite", {100, 100}, false, true, 0, {100, 100}},
        {"a sprite without a surface", {100, 100}, true, false, 0, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = MakeScreen();
        auto picture = Picture(16, 16, 1);
        auto* group = new ScreenGroup;
        screen->AddChild(group);
        // With the hotspot (8, 8) at (100, 100) the frame covers columns and rows 92 to 107. The
        // point (100, 100) therefore becomes (8, 8), and 108 is already outside.
        const SpriteFrame f = FrameOf(16, 16, 0, 0, 8, 8);
        auto* s = new ScreenSprite(c.hasSurface ? picture.get() : nullptr, &f, 0);
        s->SetPosition(100, 100);
        group->AddChild(s);
        if (!c.shown) s->Hide();
        // A copy, because the message writes into it.
        POINT p = c.point;
        // Both halves of this value are non-zero, so a result written as 32 bits would leave half
        // of it behind. It also shows that a miss writes null and does not just leave the slot
        // alone.
        auto* stale = reinterpret_cast<SceneNode*>(uintptr_t{0xDEADBEEF12345678});
        SceneNode* hit = stale;
        EXPECT_EQ(screen->HandleMessage(NodeMessage::HitTest, reinterpret_cast<intptr_t>(&p),
                                        reinterpret_cast<intptr_t>(&hit)),
                  c.result);
        EXPECT_EQ(hit, c.result ? static_cast<SceneNode*>(s) : nullptr) << "the slot holds the whole pointer";
        EXPECT_EQ(p.x, c.after.x);
        EXPECT_EQ(p.y, c.after.y);
    }
}

// Release while another owner holds the surface only takes the main screen
// out of the tree; closing its parent is the same release.
TEST_F(ScreenNodes, ReleaseWhileAnotherReferenceRemains) {
    NodeOwner<TransformGroup> root(new TransformGroup);
    // Taken out of its owner, so the test accounts for the references itself, starting from one.
    MainScreen* screen = MakeScreen().release();
    root->AddChild(screen);
    EXPECT_EQ(screen->AddRef(), 2);
    // The count falls from 2 to 1 and the screen leaves its parent, although the object lives on.
    EXPECT_EQ(screen->Release(), 1);
    EXPECT_EQ(root->FirstChild(), nullptr);
    EXPECT_EQ(screen->GetParent(), nullptr);
    EXPECT_EQ(screen->Surface16::Width(), kScreenW) << "still alive";

    root->AddChild(screen);
    // A second reference for the test, so the screen survives the destruction of its parent and
    // its count can still be read.
    screen->AddRef();
    root.release()->Destroy();
    EXPECT_EQ(screen->refCount, 1) << "destroying the parent released one reference";
    EXPECT_EQ(screen->GetParent(), nullptr);
    Surface16* asSurface = screen;
    // Called through the surface base, it must count down the same single counter. That was the
    // last reference, so screen is not used afterwards.
    EXPECT_EQ(asSurface->Release(), 0) << "the surface's Release is the main screen's";
}

TEST_F(ScreenNodes, ConstructionWithAndWithoutACursor) {
    // Set to the opposite value first, so the 1 below is known to come from building a screen
    // without a cursor.
    NoSoftwareCursor = 0;
    auto plain = MakeScreen();
    EXPECT_EQ(NoSoftwareCursor, 1);
    EXPECT_EQ(plain->cursor, nullptr);
    EXPECT_EQ(plain->Surface16::Width(), kScreenW);
    EXPECT_EQ(plain->Surface16::Height(), kScreenH);
    // 800 pixels of 2 bytes each. The negative sign means that each next row lies at a lower
    // address.
    EXPECT_EQ(plain->Pitch(), -1600);
    EXPECT_EQ(plain->list->capacity, 500);
    EXPECT_EQ(plain->listMode, 0);
    EXPECT_EQ(plain->skipReload, 0);
    EXPECT_EQ(plain->skipCountdown, 0);

    auto picture = Picture(128, 16, 1);
    auto withCursor = MakeScreen(picture.get());
    EXPECT_EQ(NoSoftwareCursor, 0);
    ASSERT_NE(withCursor->cursor, nullptr);
    EXPECT_EQ(withCursor->cursor->GetParent(), nullptr) << "the cursor is no node's child";
    // Key byte 0x01 in bits 16-23: a copy that skips flagged pixels, not the
    // brightness operation that the value 1 would be.
    EXPECT_EQ(withCursor->cursor->blit.flags, 0x10000u);
    EXPECT_EQ(withCursor->cursor->blit.level, 32);
}

// The cursor draws on top of the tree where the input cursor is; flagged
// pixels of its picture are not drawn, and a frame reaching past the picture
// draws what exists.
TEST_F(ScreenNodes, TheSoftwareCursor) {
    // 120 columns, while the frame set below runs from 112 to 128: its first 8 columns have pixels
    // and the other 8 lie past the picture.
    auto cursorPicture = Picture(120, 16, 0x7C00);
    // Column 1 and row 1 of the frame, which appears on the screen at (193, 193).
    At(*cursorPicture, 113, 1) |= 0x8000;
    auto screen = MakeScreen(cursorPicture.get());
    screen->cursor->SetFrame(&CursorFrames[2]);  // (112, 0)-(128, 16), hotspot (8, 8)
    auto back = Picture(64, 64, 0x001F);
    // Covers (180, 180) to (244, 244) and so lies behind the whole cursor. Wherever the cursor
    // draws nothing, this blue must show.
    auto* s = new ScreenSprite(back.get(), nullptr, 0);
    s->SetPosition(180, 180);
    screen->AddChild(s);
    InputState.CursorX = InputState.CursorY = 200;
    RedrawAll(*screen);
    Frame(*screen);

    EXPECT_EQ(Back(*screen, 192, 192), 0x7C00) << "the frame's top-left at the cursor less the hotspot";
    // Picture column 119, the last that exists, in the bottom row of the frame.
    EXPECT_EQ(Back(*screen, 199, 207), 0x7C00);
    EXPECT_EQ(Back(*screen, 193, 193), 0x001F) << "a flagged cursor pixel leaves the tree's";
    EXPECT_EQ(Back(*screen, 200, 200), 0x001F) << "columns past the picture draw nothing";
    EXPECT_EQ(WindowMismatch(*screen), "");

    // Nothing changed and the cursor stayed: nothing to draw or present.
    const int32_t paints = display.frameSurface.paints;
    Frame(*screen);
    EXPECT_EQ(display.frameSurface.paints, paints);

    // Only x changes, so the frame's corner moves to (292, 192). That is right of the blue sprite,
    // where nothing but the cursor is drawn.
    InputState.CursorX = 300;
    Frame(*screen);
    EXPECT_EQ(Back(*screen, 192, 192), 0x001F) << "the old place shows the tree again";
    EXPECT_EQ(Back(*screen, 292, 192), 0x7C00);
    EXPECT_EQ(screen->lastCursorX, 300);
    EXPECT_EQ(WindowMismatch(*screen), "");

    // A new shape shows at the next frame, though nothing else changed.
    screen->cursor->SetFrame(&CursorFrames[0]);  // (0, 0)-(16, 16), hotspot (0, 0)
    Frame(*screen);
    // The new shape has hotspot (0, 0) and starts at (300, 200), so the old corner is no longer
    // covered and goes back to the cleared colour.
    EXPECT_EQ(Back(*screen, 292, 192), kCleared) << "the cross is gone";
    EXPECT_EQ(Back(*screen, 300, 200), 0x7C00) << "the arrow's corner is at the pointer";
    EXPECT_EQ(WindowMismatch(*screen), "");
}

// A cursor is drawn in the first frame even when nothing else is.
TEST_F(ScreenNodes, TheCursorAppearsWithoutAnythingElseToDraw) {
    auto cursorPicture = Picture(128, 16, 0x7C00);
    auto screen = MakeScreen(cursorPicture.get());
    screen->cursor->SetFrame(&CursorFrames[0]);
    Frame(*screen);
    // With the pointer at (0, 0), this is the bottom-right pixel of the 16 x 16 shape.
    EXPECT_EQ(Back(*screen, 15, 15), 0x7C00);
    EXPECT_EQ(Shown(15, 15), WindowColour(0x7C00));
}

TEST_F(ScreenNodes, ASpriteDrawsNothingThroughAClipNeverSet) {
    auto target = MakeSurface(64, 64);
    auto picture = Picture(8, 8, 0x1234);
    // The sprite has no parent here, so the test owns it and sends it the messages directly.
    NodeOwner<ScreenSprite> s(new ScreenSprite(picture.get(), nullptr, 0));
    s->SetPosition(4, 4);
    DirtyRectList list(4);
    // Works out the sprite's next rectangle, checked below, before anything is drawn.
    s->HandleMessage(NodeMessage::CollectDirty, reinterpret_cast<intptr_t>(target.get()),
                     reinterpret_cast<intptr_t>(&list));
    ASSERT_EQ(s->next, (RECT{4, 4, 12, 12}));
    DrawContext context{nullptr, target.get()};
    s->Draw(&context);
    EXPECT_EQ(At(*target, 4, 4), 0);
    // What was not drawn must not be reported as changed on the target either.
    EXPECT_TRUE(RectEmpty(target->dirty));
    // The sprite lies at (4, 4, 12, 12), so (4, 4, 8, 8) remains of it within this clip. The same
    // collected rectangle serves for the second Draw.
    target->clip = RECT{0, 0, 8, 8};
    s->Draw(&context);
    EXPECT_EQ(At(*target, 7, 7), 0x1234);
    EXPECT_EQ(At(*target, 8, 8), 0) << "cut to the clip";
    EXPECT_EQ(target->dirty, (RECT{4, 4, 8, 8}));
}

// PaintWindow copies the rectangle, cut to the back buffer and to the
// client area.
TEST_F(ScreenNodes, PaintWindowCopiesOnlyWhatExists) {
    struct Case {
        // The size of the back buffer. The window's client area stays at kScreenW x kScreenH.
        int32_t w, h;
        RECT asked;
        RECT copied;
    };
    // The 100 x 50 case is cut by the back buffer, the 1000 x 700 one by the client area. In the
    // last case the rectangle starts at column 900, right of both, and nothing is left.
    const Case cases[] = {
        {800, 600, {-10, -20, 900, 700}, {0, 0, 800, 600}}, {800, 600, {100, 50, 120, 53}, {100, 50, 120, 53}},
        {100, 50, {0, 0, 800, 600}, {0, 0, 100, 50}},       {1000, 700, {0, 0, 1000, 700}, {0, 0, 800, 600}},
        {800, 600, {900, 0, 1000, 10}, kEmptyRect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RectText(c.asked));
        auto screen = MakeScreen(nullptr, c.w, c.h);
        screen->Fill(nullptr, 0x7FFF, 1);
        // The display records copies and redraws across the whole test, so each case starts from
        // empty lists.
        display.frameSurface.copies.clear();
        display.frameSurface.redraws.clear();
        RECT r = c.asked;
        EXPECT_EQ(screen->HandleMessage(NodeMessage::PaintWindow, reinterpret_cast<intptr_t>(&r),
                                        static_cast<intptr_t>(window)),
                  1);
        // A request that misses the picture still returns 1, but it must not cause a redraw.
        if (RectEmpty(c.copied)) {
            EXPECT_TRUE(display.frameSurface.redraws.empty());
            continue;
        }
        ASSERT_EQ(display.frameSurface.redraws.size(), 1u);
        const host::HostRect got = display.frameSurface.redraws[0];
        EXPECT_EQ((RECT{got.left, got.top, got.right, got.bottom}), c.copied);
        // The picture may arrive in several copies. Each one has to stay within the smaller of
        // back buffer and client area.
        for (const host::HostRect& copy : display.frameSurface.copies) {
            EXPECT_GE(copy.left, 0);
            EXPECT_LE(copy.right, std::min(c.w, kScreenW));
            EXPECT_LE(copy.bottom, std::min(c.h, kScreenH));
        }
        // The last pixel of the copied area shows that the copy reached its far corner.
        EXPECT_EQ(Shown(c.copied.right - 1, c.copied.bottom - 1), WindowColour(0x7FFF));
        EXPECT_EQ(screen->DcUses(), 0) << "the context is given back";
    }
}

// The main window's paint goes to the main screen through the hook.
TEST(MainScreenPaint, TheMainWindowPaintsThroughTheHook) {
    // This test does not use the fixture, so it sets up the pixel tables, the display and the
    // window system itself, before the window is created.
    InitPixelTables();
    host::HeadlessDisplay display;
    host::ScopedDisplay scoped(&display);
    InitWindowSystem(nullptr);
    auto* window = new MainWindow;
    window->Create(nullptr, "screen", {0, 0, kScreenW, kScreenH}, nullptr, 0);
    DirectDrawManager device(16);
    device.hwnd = window->hwnd;
    {
        // The inner block destroys the screen while the window system is still running.
        NodeOwner<MainScreen> screen(new MainScreen(nullptr, nullptr));
        screen->Init(kScreenW, kScreenH, 16);
        screen->Fill(nullptr, 0x03E0, 1);
        window->display = &device;
        window->screen = screen.get();
        SetMainScreenPaint(PaintMainScreen);
        // Goes through the window's own message handling and not straight to the screen, so the
        // hook and the window's two pointers must be in place first.
        DispatchMessage({window->hwnd, host::MsgPaint, 0, 0});
        // The bottom-right pixel of the client area: the paint covered the window to its far
        // corner.
        EXPECT_EQ(display.frameSurface.Pixel(799, 599), WindowColour(0x03E0));
        EXPECT_EQ(display.frameSurface.paints, 1);
        // The hook and both pointers are taken back before the screen is destroyed at the end of
        // the block, so a later paint cannot reach it.
        SetMainScreenPaint(nullptr);
        window->screen = nullptr;
        window->display = nullptr;
    }
    ShutdownWindowSystem();
}
