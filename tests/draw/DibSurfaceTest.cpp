/*
 * Checks the drawing surface in two ways: which raster operation a draw call is sent to and with
 * what rectangles, and what the surface itself does about creation, borrowed memory, clipping and
 * palettes. The dispatch tests install a recorder in place of the raster operations, draw, and
 * then read back the recorded calls, so no pixels are involved there. The recorder keeps its calls
 * until a test clears them, which must happen before each draw that is judged by its first entry.
 * The other tests look at pixels, return values or the rectangles that the clip helpers change in
 * place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/raster/RasterOps.h"
#include "draw/surface/DibSurface.h"
#include "tools/fixtures/PictureFixtures.h"

namespace {

// Records which slot the dispatch reached and with what.
class RecordingOps : public RasterOps {
public:
    // Rectangles and parameters are stored by value and the source buffer by address, so a test
    // can check that the very same buffer object was handed on.
    struct Call {
        int slot;
        RECT dst;
        const PixelBuffer* src;
        RECT src_rect;
        DrawParams params;  // a copy: the caller's block may live on its stack
    };
    // The overrides are const, so the list must be mutable for them to add to it.
    mutable std::vector<Call> calls;

// Defines an override that stores its slot number and arguments and reports success. Both
// rectangles are dereferenced without a check, so the surface has to fill in defaults for null
// ones before it dispatches; a null parameter block is recorded as a default one.
#define RECORD(name, slot)                                                                                            \
    int name(PixelBuffer&, const RECT* d, const PixelBuffer* s, const RECT* sr, const DrawParams* p) const override { \
        calls.push_back({slot, *d, s, *sr, p ? *p : DrawParams{}});                                                   \
        return 1;                                                                                                     \
    }
    // The numbers must agree with the Slot constants the tests compare against; a reordering there
    // has to be repeated here.
    RECORD(Blur, 0)
    RECORD(CopyChannels, 1)
    RECORD(Copy, 2)
    RECORD(Transition, 3)
    RECORD(Blend, 4)
    RECORD(BlendAlpha, 5)
    RECORD(Composite, 6)
    RECORD(CompositeAlpha, 7)
    RECORD(ColorBlurredMask, 8)
    RECORD(FillChannels, 9)
    RECORD(Fill, 10)
    RECORD(FillBlend, 11)
    RECORD(ColorMask, 12)
    RECORD(FillComposite, 13)
    RECORD(ColorMaskComposite, 14)
#undef RECORD
};

// Stands in for an effect blitter: counts its calls and keeps the last two rectangles, drawing
// nothing.
class RecordingBlitter : public CodeBuffer {
public:
    int Blit(PixelBuffer&, const RECT* d, const PixelBuffer*, const RECT* s, const DrawParams*) override {
        ++calls;
        lastSrc = *s;
        lastDst = *d;
        return 1;
    }
    int calls = 0;
    RECT lastSrc{}, lastDst{};
};

// Compares edge by edge without normalising, so a mirrored {3, 0, 1, 2} differs from {1, 0, 3, 2}.
// The mirror tests depend on that.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Sets the flags alone; the other parameters keep their defaults, so a test's outcome hangs on the
// flags.
DrawParams Block(uint32_t flags) {
    DrawParams p;
    p.flags = flags;
    return p;
}

TEST(DibSurfaceDispatchTest, FlagsPickTheRasterSlot) {
    struct Case {
        const char* name;
        bool hasBlock;
        uint32_t flags;
        int slot;
    };
    // Several cases carry extra flags to fix the order of precedence. Colour is decided first, and
    // within it destination plus source alpha beats blur, blur beats source alpha, and destination
    // alpha beats channels. Without colour the order is transition, blur, the alpha flags, then
    // channels. DrawColor needs all its bits: 0x40 alone falls through to the plain blend.
    const Case cases[] = {
        {"no block", false, 0, SlotCopy},
        {"zero block", true, 0, SlotCopy},
        {"opacity alone (even 255)", true, DrawOpacity, SlotBlend},
        {"blend mode", true, BlendAdd, SlotBlend},
        {"bilinear", true, DrawBilinear, SlotBlend},
        {"force blend", true, DrawForceBlend, SlotBlend},
        {"colour + dest + source alpha", true, DrawColor | DrawDestAlpha | DrawSourceAlpha | DrawBlur,
         SlotColorMaskComposite},
        {"colour + blur", true, DrawColor | DrawBlur | DrawSourceAlpha, SlotColorBlurredMask},
        {"colour + source alpha", true, DrawColor | DrawSourceAlpha, SlotColorMask},
        {"colour + dest alpha", true, DrawColor | DrawDestAlpha | DrawChannels, SlotFillComposite},
        {"colour + channels", true, DrawColor | DrawChannels, SlotFillChannels},
        {"colour", true, DrawColor, SlotFillBlend},
        {"one colour bit is no colour", true, 0x40, SlotBlend},
        {"transition", true, DrawTransition | DrawBlur | DrawSourceAlpha, SlotTransition},
        {"blur", true, DrawBlur | DrawSourceAlpha, SlotBlur},
        {"dest + source alpha", true, DrawDestAlpha | DrawSourceAlpha, SlotCompositeAlpha},
        {"source alpha", true, DrawSourceAlpha | DrawChannels, SlotBlendAlpha},
        {"dest alpha", true, DrawDestAlpha | DrawChannels, SlotComposite},
        {"channels", true, DrawChannels, SlotCopyChannels},
    };
    DibSurface dst(32), src(32);
    ASSERT_TRUE(dst.Create(8, 8));
    ASSERT_TRUE(src.Create(4, 4));
    RecordingOps ops;
    dst.SetRasterOps(&ops);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ops.calls.clear();
        const DrawParams block = Block(c.flags);
        // Null rectangles stand for the whole destination and the whole source, which the recorded
        // 8 x 8 and 4 x 4 rectangles confirm.
        EXPECT_EQ(dst.Draw(nullptr, &src, nullptr, c.hasBlock ? &block : nullptr), 1);
        ASSERT_EQ(ops.calls.size(), 1u);
        EXPECT_EQ(ops.calls[0].slot, c.slot);
        // The parentheses around RECT keep the macro from splitting its argument at the commas
        // inside the braces.
        EXPECT_TRUE(ops.calls[0].dst == (RECT{0, 0, 8, 8}));
        EXPECT_EQ(ops.calls[0].src, &src.Buffer());
        EXPECT_TRUE(ops.calls[0].src_rect == (RECT{0, 0, 4, 4}));
    }
}

TEST(DibSurfaceDispatchTest, MirrorFlagsSwapTheSourceEdges) {
    DibSurface dst(32), src(32);
    ASSERT_TRUE(dst.Create(8, 8));
    ASSERT_TRUE(src.Create(4, 4));
    RecordingOps ops;
    dst.SetRasterOps(&ops);
    const RECT part{1, 0, 3, 2};
    DrawParams x = Block(DrawMirrorX), y = Block(DrawMirrorY), both = Block(DrawMirrorX | DrawMirrorY);
    dst.Draw(nullptr, &src, &part, &x);
    dst.Draw(nullptr, &src, &part, &y);
    dst.Draw(nullptr, &src, &part, &both);
    ASSERT_EQ(ops.calls.size(), 3u);
    // Mirroring is passed on as swapped edges: X exchanges left and right, Y exchanges top and
    // bottom, and the area covered stays the same.
    EXPECT_TRUE(ops.calls[0].src_rect == (RECT{3, 0, 1, 2}));
    EXPECT_TRUE(ops.calls[1].src_rect == (RECT{1, 2, 3, 0}));
    EXPECT_TRUE(ops.calls[2].src_rect == (RECT{3, 2, 1, 0}));
    // A mirror flag on its own rules out the plain copy and goes to the blend slot.
    EXPECT_EQ(ops.calls[0].slot, SlotBlend);
}

TEST(DibSurfaceDispatchTest, WithoutSourceTheDestinationStandsIn) {
    DibSurface dst(32);
    ASSERT_TRUE(dst.Create(8, 8));
    RecordingOps ops;
    dst.SetRasterOps(&ops);
    const RECT r{1, 2, 5, 6};
    const DrawParams colour = Block(DrawColor);
    dst.Draw(&r, nullptr, nullptr, &colour);
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0].src, &dst.Buffer());
    // With no source, the destination's own buffer and rectangle are passed, so the operation
    // still receives valid arguments.
    EXPECT_TRUE(ops.calls[0].src_rect == r);

    ops.calls.clear();
    EXPECT_EQ(dst.Fill(nullptr, 0x80112233), 1);
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0].slot, SlotFill);
    EXPECT_EQ(ops.calls[0].params.color, 0x80112233u);
    EXPECT_TRUE(ops.calls[0].dst == (RECT{0, 0, 8, 8}));
    ops.calls.clear();
    dst.FillRect(2, 3, 4, 5, 1);
    // FillRect takes a position and a size: 2 + 4 and 3 + 5 give the right and bottom edges 6 and
    // 8.
    EXPECT_TRUE(ops.calls[0].dst == (RECT{2, 3, 6, 8}));
}

TEST(DibSurfaceDispatchTest, EffectsGoToTheEffectBlitterAndAreRefusedOnEightBits) {
    DibSurface grey(8), colour(32), src(32);
    ASSERT_TRUE(grey.Create(4, 4));
    ASSERT_TRUE(colour.Create(4, 4));
    ASSERT_TRUE(src.Create(4, 4));
    RecordingOps ops;
    grey.SetRasterOps(&ops);
    colour.SetRasterOps(&ops);
    // Opacity and mirroring are set as well, to show that the effect flag decides the route before
    // the raster slots are considered.
    const DrawParams effect = Block(DrawEffect | DrawOpacity | DrawMirrorX);
    EXPECT_EQ(grey.Draw(nullptr, &src, nullptr, &effect), 0);
    // A 32-bit surface's own blitter draws effects without the raster operations.
    EXPECT_EQ(colour.Draw(nullptr, &src, nullptr, &effect), 1);
    EXPECT_TRUE(ops.calls.empty());

    auto blitter = std::make_unique<RecordingBlitter>();
    // The surface takes ownership of the blitter, so this plain pointer is for looking only and
    // holds as long as the surface keeps that blitter.
    RecordingBlitter* seen = blitter.get();
    colour.SetEffectBlitter(std::move(blitter));
    EXPECT_EQ(colour.Draw(nullptr, &src, nullptr, &effect), 1);
    EXPECT_EQ(seen->calls, 1);
    EXPECT_TRUE(seen->lastSrc == (RECT{4, 0, 0, 4}));  // mirrored before the hand-over
    EXPECT_TRUE(ops.calls.empty());
}

TEST(DibSurfaceDispatchTest, DrawAtSizesTheDestinationFromTheSource) {
    DibSurface dst(32), src(32);
    ASSERT_TRUE(dst.Create(8, 8));
    ASSERT_TRUE(src.Create(3, 2));
    RecordingOps ops;
    dst.SetRasterOps(&ops);
    // Without a source there is no size to take, so the call fails before reaching the raster
    // operations.
    EXPECT_EQ(dst.DrawAt(1, 1, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(ops.calls.empty());
    dst.DrawAt(1, 1, &src, nullptr, nullptr);
    // The size comes from the distance between the edges, so swapped edges still give 2 x 2 and a
    // destination of {4, 5, 6, 7}.
    const RECT mirrored{3, 0, 1, 2};
    dst.DrawAt(4, 5, &src, &mirrored, nullptr);
    ASSERT_EQ(ops.calls.size(), 2u);
    EXPECT_TRUE(ops.calls[0].dst == (RECT{1, 1, 4, 3}));
    EXPECT_TRUE(ops.calls[1].dst == (RECT{4, 5, 6, 7}));
}

TEST(DibSurfaceTest, CreateMakesABottomUpDibWithTheGreyPalette) {
    DibSurface grey(8);
    ASSERT_EQ(grey.Create(5, 3), 1);
    const DibView& v = grey.View();
    EXPECT_EQ(v.Header().biHeight, 3);
    // Five 8-bit pixels are padded to 8 bytes. Rows are stored bottom first, so the stride from
    // one row down to the next is -8 and the top row starts 2 * 8 = 16 bytes into the pixels.
    EXPECT_EQ(v.Stride(), -8);
    EXPECT_EQ(v.TopRow(), v.Pixels() + 16);
    EXPECT_EQ(ColorTable(v.Info())[200].rgbGreen, 200);
    EXPECT_EQ(grey.Buffer().colorTable[7], 0x070707u);
    EXPECT_TRUE(grey.Clip() == (RECT{0, 0, 5, 3}));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.Pixels()) % 64, 0u);
    EXPECT_EQ(grey.Create(5, 3), 0);  // once per surface

    // An unsupported depth of 42 is turned into 32 by the constructor instead of failing.
    DibSurface odd(42);
    EXPECT_EQ(odd.BitCount(), 32);
}

TEST(DibSurfaceTest, FailedCreationLeavesNothingToFreeTwice) {
    // A height of 2^30 at four bytes per pixel needs 2^32 bytes, which would be zero in 32-bit
    // arithmetic; the other sizes are zero, negative or too wide.
    for (auto size : {std::pair{0, 4}, std::pair{4, -1}, std::pair{16385, 1}, std::pair{1, 1 << 30}}) {
        auto surface = std::make_unique<DibSurface>(32);
        EXPECT_EQ(surface->Create(size.first, size.second), 0);
        EXPECT_FALSE(surface->HasPixels());
        EXPECT_EQ(surface->GetDC(), nullptr);
        surface.reset();  // under AddressSanitizer: no double free
    }
    DibSurface s(32);
    EXPECT_EQ(s.Create(0, 0), 0);
    EXPECT_EQ(s.Create(2, 2), 1);  // a refused size leaves the surface usable
}

TEST(DibSurfaceTest, CreateFromDibConvertsEitherRowOrder) {
    const std::vector<std::vector<uint8_t>> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    // A negative height marks rows stored top first. The same picture must come out for both
    // signs, so one set of expected pixels serves both.
    for (int32_t height : {2, -2}) {
        SCOPED_TRACE(height);
        fixtures::TestDib dib = fixtures::MakeDib(24, 2, height, rows);
        DibSurface s(32);
        ASSERT_EQ(s.CreateFromDib(dib.Info(), dib.Size()), 1);
        EXPECT_EQ(s.Width(), 2);
        EXPECT_EQ(s.Height(), 2);
        // The bytes 1, 2, 3 are blue, green, red, which reads as 0x030201; the 24-bit source has
        // no alpha, so the top byte becomes 0xFF.
        EXPECT_EQ(s.Buffer().Pixel32(0, 0), 0xFF030201u);
        EXPECT_EQ(s.Buffer().Pixel32(1, 1), 0xFF0C0B0Au);
    }
    // Separate pixels, checked against their size.
    fixtures::TestDib dib = fixtures::MakeDib(24, 2, 2, rows);
    DibSurface ok(32), cut(32);
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need 16 bytes. A size of 15 is
    // refused and leaves the surface without pixels.
    EXPECT_EQ(ok.CreateFromDib(dib.Info(), 40, dib.block.data() + 40, 16), 1);
    EXPECT_EQ(cut.CreateFromDib(dib.Info(), 40, dib.block.data() + 40, 15), 0);
    EXPECT_FALSE(cut.HasPixels());
    // A damaged header is refused before anything is made.
    reinterpret_cast<BITMAPINFOHEADER*>(dib.block.data())->biBitCount = 7;
    DibSurface bad(32);
    EXPECT_EQ(bad.CreateFromDib(dib.Info(), dib.Size()), 0);
    EXPECT_FALSE(bad.HasPixels());
}

TEST(DibSurfaceTest, CreateFromViewCopiesThePaletteOfIndexedPictures) {
    fixtures::TestDib dib = fixtures::MakeDib(8, 2, 1, {{0, 1}}, {0x102030, 0x405060});
    DibView view;
    ASSERT_TRUE(view.Attach(dib.Info(), dib.Size()));
    DibSurface grey(8), colour(32);
    ASSERT_EQ(grey.CreateFromView(view), 1);
    EXPECT_EQ(grey.Buffer().Pixel8(1, 0), 1);
    EXPECT_EQ(grey.Buffer().colorTable[1], 0x405060u);
    EXPECT_EQ(grey.Buffer().colorTable[2], 0x020202u);  // the rest of the grey table stays
    // A 32-bit surface resolves the indices through the view's table while converting. It has no
    // table of its own, so copying a palette into it reports failure.
    ASSERT_EQ(colour.CreateFromView(view), 1);
    EXPECT_EQ(colour.Buffer().Pixel32(0, 0), 0xFF102030u);
    EXPECT_EQ(colour.CopyPalette(view), 0);
}

TEST(DibSurfaceTest, BorrowedPixelsAreDrawnIntoInPlace) {
    // Top-down rows with a gap at each row's end, as a window's image has.
    constexpr int32_t kW = 5, kH = 3, kStride = 6 * 4;
    std::vector<uint32_t> memory(kStride / 4 * kH, 0x11111111u);
    auto* top = reinterpret_cast<uint8_t*>(memory.data());

    DibSurface grey(8), own(32), surface(32);
    ASSERT_EQ(own.Create(2, 2), 1);
    // Borrowing is refused on an 8-bit surface, on one that already made its own pixels, and for a
    // stride of 16 bytes where 5 pixels need 20.
    EXPECT_EQ(grey.Borrow(top, kStride, kW, kH), 0);
    EXPECT_EQ(own.Borrow(top, kStride, kW, kH), 0);
    EXPECT_EQ(surface.Borrow(top, kW * 4 - 4, kW, kH), 0);  // rows shorter than the width
    ASSERT_EQ(surface.Borrow(top, kStride, kW, kH), 1);
    EXPECT_EQ(surface.Width(), kW);
    EXPECT_EQ(surface.Height(), kH);

    const RECT part{1, 1, 4, 3};
    ASSERT_EQ(surface.Fill(&part, 0xFF00FF00u), 1);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kStride / 4; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1;
            EXPECT_EQ(memory[static_cast<size_t>(y * kStride / 4 + x)], inside ? 0xFF00FF00u : 0x11111111u)
                << x << ", " << y;
        }

    // Null leaves it without pixels: drawing touches nothing.
    ASSERT_EQ(surface.Borrow(nullptr, 0, 0, 0), 1);
    EXPECT_EQ(surface.Width(), 0);
    surface.Fill(nullptr, 0xFFFFFFFFu);
    EXPECT_EQ(memory[0], 0x11111111u);
}

// GetDC hands out the same buffer on repeated calls and adds to a count. ReleaseDC returns how
// many uses remain, and at zero it stays at zero, also before the surface has pixels.
TEST(DibSurfaceTest, DrawingContextIsUseCounted) {
    DibSurface s(32);
    EXPECT_EQ(s.ReleaseDC(), 0);
    ASSERT_TRUE(s.Create(2, 2));
    EXPECT_EQ(s.ReleaseDC(), 0);
    PixelBuffer* a = s.GetDC();
    PixelBuffer* b = s.GetDC();
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(s.ReleaseDC(), 1);
    EXPECT_EQ(s.ReleaseDC(), 0);
    EXPECT_EQ(s.ReleaseDC(), 0);
}

TEST(DibSurfaceTest, ClipAndClipHelpers) {
    DibSurface s(32);
    ASSERT_TRUE(s.Create(10, 8));
    // A clip larger than the surface is cut down to it, so the clip cannot let drawing reach
    // outside the pixels.
    const RECT big{-5, -5, 100, 100};
    s.SetClip(&big);
    EXPECT_TRUE(s.Clip() == (RECT{0, 0, 10, 8}));
    const RECT part{2, 2, 6, 5};
    s.SetClip(&part);
    RECT outside{7, 0, 9, 2};
    EXPECT_FALSE(s.ClipRect(&outside));
    // The origin shifts the rectangle and not the clip: {0, 0, 2, 2} moves to {3, 1, 5, 3}, and
    // the clip's top at 2 cuts it to {3, 2, 5, 3}.
    s.SetOrigin(3, 1);
    RECT moved{0, 0, 2, 2};
    EXPECT_TRUE(s.ClipRect(&moved));
    EXPECT_TRUE(moved == (RECT{3, 2, 5, 3}));
    s.SetClip(nullptr);
    s.SetOrigin(0, 0);

    // Mirrored 1:1: a source partly left of the surface shows its existing
    // part at the destination edge that corresponds to it.
    RECT dst{0, 0, 4, 1}, src{2, 0, -2, 1};  // mirrored columns 1, 0, -1, -2
    const RECT bounds{0, 0, 4, 4};
    ASSERT_TRUE(s.ClipBlit(&dst, &src, &bounds));
    // Columns 1 and 0 exist and belong to the first two destination pixels. The source comes back
    // with its edges in rising order, so the mirroring can no longer be read from it.
    EXPECT_TRUE(dst == (RECT{0, 0, 2, 1}));
    EXPECT_TRUE(src == (RECT{0, 0, 2, 1}));

    // Stretched 2 -> 4 pixels with the first destination column clipped away:
    // the first shown pixel starts half-way into source column 0.
    const RECT clip{1, 0, 10, 8};
    s.SetClip(&clip);
    RECT sdst{0, 0, 4, 1}, ssrc{0, 0, 2, 1};
    StretchStep step;
    ASSERT_TRUE(s.ClipStretchBlit(&sdst, &ssrc, &bounds, &step));
    // Steps are fixed-point numbers with 32 fraction bits: 2 source pixels over 4 destination
    // pixels is 0.5, or 2^31. One clipped column moves the start by that half.
    EXPECT_EQ(step.xStep, uint64_t{1} << 31);
    EXPECT_EQ(step.xFraction, 0x80000000u);
    EXPECT_EQ(sdst.left, 1);
    EXPECT_EQ(ssrc.left, 0);
}

// Stretched pairs cut at the source's bounds and at the clip, on plain and
// mirrored axes: a mirrored axis pairs the destination's first edge with the
// source's last, a source edge beyond the bounds moves the destination by
// d x destination size / source size (one more at the far edge), and a clip
// moves the source by whole steps and leaves the rest as the start fraction.
TEST(DibSurfaceTest, StretchClippingTable) {
    struct Case {
        const char* name;
        RECT clip, dst, src;
        RECT wantDst, wantSrc;
        uint32_t xFraction, yFraction;
    } cases[] = {
        {"source left of the bounds", {0, 0, 10, 8}, {0, 0, 8, 1}, {-2, 0, 2, 1}, {4, 0, 8, 1}, {0, 0, 2, 1}, 0, 0},
        {"source right of the bounds", {0, 0, 10, 8}, {0, 0, 8, 1}, {2, 0, 6, 1}, {0, 0, 3, 1}, {2, 0, 4, 1}, 0, 0},
        {"clip on the right", {0, 0, 5, 8}, {0, 0, 8, 1}, {0, 0, 4, 1}, {0, 0, 5, 1}, {0, 0, 3, 1}, 0, 0},
        {"mirrored, clip on the left",
         {1, 0, 10, 8},
         {0, 0, 4, 1},
         {2, 0, 0, 1},
         {1, 0, 4, 1},
         {0, 0, 2, 1},
         0x80000000u,
         0},
        {"mirrored, last edge left of the bounds",
         {0, 0, 10, 8},
         {0, 0, 8, 1},
         {2, 0, -2, 1},
         {0, 0, 3, 1},
         {0, 0, 2, 1},
         0,
         0},
        {"mirrored, first edge right of the bounds",
         {0, 0, 10, 8},
         {0, 0, 8, 1},
         {6, 0, 2, 1},
         {4, 0, 8, 1},
         {2, 0, 4, 1},
         0,
         0},
        {"source above the bounds", {0, 0, 10, 8}, {0, 0, 1, 8}, {0, -2, 1, 2}, {0, 4, 1, 8}, {0, 0, 1, 2}, 0, 0},
        {"clip at the top", {0, 3, 10, 8}, {0, 0, 1, 4}, {0, 0, 1, 2}, {0, 3, 1, 4}, {0, 1, 1, 2}, 0, 0x80000000u},
    };
    DibSurface s(32);
    ASSERT_TRUE(s.Create(10, 8));
    const RECT bounds{0, 0, 4, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.SetClip(&c.clip);
        // The helper changes both rectangles in place, so it is given copies and the table stays
        // as written.
        RECT dst = c.dst, src = c.src;
        StretchStep step;
        ASSERT_TRUE(s.ClipStretchBlit(&dst, &src, &bounds, &step));
        EXPECT_TRUE(dst == c.wantDst) << dst.left << "," << dst.top << "," << dst.right << "," << dst.bottom;
        EXPECT_TRUE(src == c.wantSrc) << src.left << "," << src.top << "," << src.right << "," << src.bottom;
        EXPECT_EQ(step.xFraction, c.xFraction);
        EXPECT_EQ(step.yFraction, c.yFraction);
    }
}

TEST(DibSurfaceTest, MirroredSourcePartlyOutsideShowsAtTheMatchingEdge) {
    DibSurface src(32), dst(32);
    ASSERT_TRUE(src.Create(4, 1));
    ASSERT_TRUE(dst.Create(4, 1));
    // Each column holds its number plus one, so a pixel tells which column it came from: 2 means
    // column 1.
    for (int32_t x = 0; x < 4; ++x) src.Buffer().Pixel32(x, 0) = 0xFF000000u | static_cast<uint32_t>(x + 1);
    dst.Fill(nullptr, 0xFFFFFFFF);
    // Columns -2..1 mirrored: destination x shows source column 1 - x.
    const RECT from{-2, 0, 2, 1};
    const RECT to{0, 0, 4, 1};
    DrawParams mirror;
    mirror.flags = DrawMirrorX;
    EXPECT_EQ(dst.Draw(&to, &src, &from, &mirror), 1);
    EXPECT_EQ(dst.Buffer().Pixel32(0, 0), 0xFF000002u);
    EXPECT_EQ(dst.Buffer().Pixel32(1, 0), 0xFF000001u);
    // Destination columns 2 and 3 would show source columns -1 and -2, which do not exist, so the
    // white fill remains.
    EXPECT_EQ(dst.Buffer().Pixel32(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dst.Buffer().Pixel32(3, 0), 0xFFFFFFFFu);
}

TEST(DibSurfaceTest, FontAndAntialiasAreKept) {
    DibSurface s(32);
    // This address points to no font; the test relies on SetFont storing the pointer without
    // following it. Both setters return the previous value, which lets a caller restore it.
    auto* font = reinterpret_cast<TextFont*>(0x1000);
    EXPECT_EQ(s.SetFont(font), nullptr);
    EXPECT_EQ(s.SetFont(nullptr), font);
    EXPECT_EQ(s.SetAntialias(1), 0);
    EXPECT_EQ(s.SetAntialias(0), 1);
}

}  // namespace
