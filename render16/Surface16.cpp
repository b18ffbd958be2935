/*
 * Owns the 16-bit pixels the renderer draws into and carries out blits and fills on them. Blt cuts
 * the request to source, clip and bounds, prepares a private copy of the blit block and runs the
 * kernel its flags select. Fill cuts its rectangle in the same spirit and writes one value. Both
 * add the area they touched to dirty, which grows until the owner empties it.
 */
#include "render16/Surface16.h"

#include <mmintrin.h>

#include <algorithm>

#include "draw/raster/PixelBuffer.h"
#include "draw/raster/RectMath.h"
#include "render16/FillPixels16.h"
#include "render16/KernelForms.h"
#include "render16/PixelKernel.h"
#include "render16/PixelTables16.h"

namespace {

// The highest level an operation's kernels are built for; Blt lowers larger
// ones to it. The rule operations confine their weights themselves, and the
// table-free operations do not read the level.
constexpr uint8_t kAnyLevel = 255;

// BlendTable and SubTable end at level 32, so a larger level would index past them; a level of 200
// for a blend becomes 32.
constexpr uint8_t LevelLimit(uint32_t op) {
    switch (op) {
        case PixelOp::Brightness:
            return kWhiteLevel;
        case PixelOp::Copy:
        case PixelOp::Xor:
        case PixelOp::AndMask:
        case PixelOp::RuleSoft:
        case PixelOp::RuleHard:
            return kAnyLevel;
        default:
            return kFullLevel;
    }
}

constexpr bool IsRuleOp(uint32_t op) {
    return op == PixelOp::RuleSoft || op == PixelOp::RuleHard;
}

RECT WholeOf(const DibSection16& s) {
    return RECT{0, 0, s.Width(), s.Height()};
}

bool Contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

Surface16::Surface16() = default;

Surface16::~Surface16() = default;

int Surface16::Init(int32_t width, int32_t height, int32_t depth) {
    // Emptied before the attempt, so a failed creation leaves no old bounds behind.
    bounds = kEmptyRect;
    if (!DibSection16::Create(width, height, depth)) return 0;
    bounds = WholeOf(*this);
    return 1;
}

int Surface16::AddRef() {
    return ++refCount;
}

int Surface16::Release() {
    if (refCount == 0) return 0;
    if (--refCount > 0) return refCount;
    // The caller must not touch the surface after a Release that returns 0.
    delete this;
    return 0;
}

void Surface16::AddDirtyRect(const RECT* rect) {
    if (!rect) {
        dirty = WholeOf(*this);
        return;
    }
    // The bounds cut keeps dirty inside the pixels even when the caller's rectangle reaches beyond
    // them.
    dirty = RectIntersect(RectUnion(dirty, *rect), bounds);
    if (RectEmpty(dirty)) dirty = kEmptyRect;
}

int Surface16::Blt(int32_t x, int32_t y, Surface16* source, const RECT* sourceRect, const RECT* clipRect,
                   const BlitParams* params) {
    if (!source || !HasPixels() || !source->HasPixels()) return 0;

    // The source rectangle is cut to the source first, moving the
    // destination with it. In 64 bits: the corners given may lie anywhere.
    const RECT given = sourceRect ? *sourceRect : WholeOf(*source);
    int64_t left = given.left, top = given.top, dx = x, dy = y;
    // A left edge of -5 with x = 10 becomes left 0 and dx 15, so the remaining pixels stay where
    // they would have been.
    if (left < 0) dx -= left, left = 0;
    if (top < 0) dy -= top, top = 0;
    const int64_t right = std::min<int64_t>(given.right, source->Width());
    const int64_t bottom = std::min<int64_t>(given.bottom, source->Height());
    if (right <= left || bottom <= top) return 1;
    const RECT area = clipRect ? RectIntersect(*clipRect, bounds) : bounds;
    if (RectEmpty(area)) return 1;
    // A destination that misses the area may not even fit 32 bits; one that
    // meets it does, since neither side is longer than a surface.
    if (dx >= area.right || dy >= area.bottom || dx + (right - left) <= area.left || dy + (bottom - top) <= area.top)
        return 1;
    RECT d{static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dx + (right - left)),
           static_cast<int32_t>(dy + (bottom - top))};
    RECT s{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
           static_cast<int32_t>(bottom)};
    // Trims both rectangles in step, so that d and s keep the same size and the kernel can use one
    // width and height.
    if (!ClipBlitRects(&d, &s, &area, nullptr)) return 1;

    // The caller's block stays unchanged while the mask, flags and level are adjusted below.
    BlitParams work = params ? *params : BlitParams{};
    // All bits set inverts the rule value in each of the four lanes: 5 becomes 26 once masked to
    // five bits.
    work.ruleXor = (work.flags & BlitFlag::InvertRule) ? ~uint64_t{0} : 0;
    work.flags &= ~BlitFlag::InvertRule;
    // With bit 15 set in the mask, an AND with it cannot clear a pixel's flag.
    work.andMask |= kFlagBit;
    const uint32_t op = work.flags & PixelOp::Mask;
    work.level = std::min(work.level, LevelLimit(op));

    const uint16_t* rule = nullptr;
    int32_t rulePitch = 0;
    if (IsRuleOp(op)) {
        Surface16* r = work.rule;
        // The rule image is read at the source's coordinates, so it must cover s; s is already
        // clipped, so only the visible part counts.
        if (!r || !r->HasPixels() || !Contains(WholeOf(*r), s)) return 0;
        rule = r->PixelAddress(s.left, s.top);
        rulePitch = r->Pitch();
    }

    const uint32_t index = work.flags & kPixelKernelIndexBits;
    const bool mmx = MmxEnabled != 0;
    // The index bits can form a number past the end of the table, hence the range test before the
    // lookup.
    const PixelKernel kernel =
        index < kPixelKernelCount ? (mmx ? PixelKernelTableMmx : PixelKernelTablePlain)[index] : nullptr;
    if (!kernel) return 0;
    kernel(PixelAddress(d.left, d.top), source->PixelAddress(s.left, s.top), rule, d.right - d.left, &work, Pitch(),
           source->Pitch(), rulePitch, d.bottom - d.top);
    // MMX registers share the floating-point register state, which has to be released before later
    // x87 code runs.
    if (mmx) _mm_empty();
    // Only the clipped destination is marked, not the rectangle the caller asked for.
    AddDirtyRect(&d);
    return 1;
}

void Surface16::Fill(const RECT* rect, uint32_t colour, int32_t opaque) {
    if (!HasPixels()) return;
    const RECT r = rect ? RectIntersect(*rect, bounds) : bounds;
    if (RectEmpty(r)) return;
    // Colour 0x1234 is stored as 0x1234 when opaque and as 0x9234 otherwise.
    const uint32_t value = opaque ? colour & kColourBits : (colour | kFlagBit) & 0xFFFF;
    uint16_t* first = PixelAddress(r.left, r.top);
    if (MmxEnabled) {
        FillPixels16Mmx(first, r.right - r.left, Pitch(), value, r.bottom - r.top);
        _mm_empty();
    } else {
        FillPixels16(first, r.right - r.left, Pitch(), value, r.bottom - r.top);
    }
    AddDirtyRect(&r);
}
