/*
 * Cuts paired source and destination rectangles down to the part that can be drawn, and allocates
 * the pixel memory behind an image. The PixelBuffer clipping methods shift the destination by the
 * buffer's origin, then trim against its clip; the paired ones also trim against the source
 * bounds, vertical axis first. Results are written into the caller's rectangles, and a false
 * return means there is nothing to draw, with the rectangles possibly half changed.
 */
#include "draw/raster/PixelBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct GreyTable {
    uint32_t entries[256];
    GreyTable() {
        // The multiplication repeats the index in the three low bytes and leaves the top byte
        // zero: 0x80 becomes 0x808080.
        for (uint32_t i = 0; i < 256; ++i) entries[i] = i * 0x010101u;
    }
};

const GreyTable g_grey;

int32_t Min(int32_t a, int32_t b) {
    return a < b ? a : b;
}

// One axis of a 1:1 pair. d0/d1 are the destination edges, s0/s1 the source's
// as stored (s0 > s1 on a mirrored axis), [b0, b1) the source bounds and
// [c0, c1) the destination clip. Returns false when the axis is empty.
bool ClipBlitAxis(int32_t& d0, int32_t& d1, int32_t& s0, int32_t& s1, int32_t b0, int32_t b1, int32_t c0, int32_t c1) {
    // 64-bit edges keep the sums and differences of extreme 32-bit coordinates from overflowing.
    int64_t lo, hi;  // destination
    int64_t slo, shi;
    if (s0 <= s1) {
        lo = d0, hi = d1, slo = s0, shi = s1;
        // Whatever is cut from one side is cut from the other, which keeps the pairing. With
        // destination 0..10, source -3..7, b0 = 0 and c0 = 5, this line gives lo = 3, slo = 0 and
        // the next gives lo = 5, slo = 2.
        if (slo < b0) lo += b0 - slo, slo = b0;
        if (lo < c0) slo += c0 - lo, lo = c0;
        if (shi > b1) hi -= shi - b1, shi = b1;
        if (hi > c1) shi -= hi - c1, hi = c1;
    } else {
        // Destination's first column pairs with the source's last.
        lo = d0, hi = d1, slo = s1, shi = s0;
        // Mirrored, so excess at the source's high end costs destination pixels at the low end:
        // shi = 12 with b1 = 10 moves lo up by 2.
        if (shi > b1) lo += shi - b1, shi = b1;
        if (lo < c0) shi -= c0 - lo, lo = c0;
        if (slo < b0) hi -= b0 - slo, slo = b0;
        if (hi > c1) slo += hi - c1, hi = c1;
    }
    if (lo >= hi || slo >= shi) {
        d0 = d1 = static_cast<int32_t>(lo);
        return false;
    }
    d0 = static_cast<int32_t>(lo), d1 = static_cast<int32_t>(hi);
    // The source comes back in ascending order even when mirrored, so a caller that needs the
    // direction must note it before the call.
    s0 = static_cast<int32_t>(slo), s1 = static_cast<int32_t>(shi);
    return true;
}

// One axis of a stretched pair; fills the step and the start fraction.
bool ClipStretchAxis(int32_t& d0, int32_t& d1, int32_t& s0, int32_t& s1, int32_t b0, int32_t b1, int32_t c0, int32_t c1,
                     uint64_t& step, uint32_t& fraction) {
    const bool mirrored = s0 > s1;
    int64_t slo = mirrored ? s1 : s0, shi = mirrored ? s0 : s1;
    int64_t lo = d0, hi = d1;
    const int64_t dsize = hi - lo, ssize = shi - slo;
    if (dsize <= 0 || ssize <= 0) return false;
    // The step comes from the unclipped sizes, so clipping does not change the scale. 100 source
    // pixels over 200 destination pixels give 0x80000000, half a pixel per step.
    step = (static_cast<uint64_t>(ssize) << 32) / static_cast<uint64_t>(dsize);
    fraction = 0;
    // The source edge paired with the destination's first edge, and the other.
    int64_t& first = mirrored ? shi : slo;
    int64_t& last = mirrored ? slo : shi;
    if (!mirrored) {
        // Source pixels outside the bounds are converted to destination pixels: 5 missing at a
        // scale of 200 to 100 skip 10.
        if (first < b0) lo += (b0 - first) * dsize / ssize, first = b0;
    } else {
        if (first > b1) lo += (first - b1) * dsize / ssize, first = b1;
    }
    if (lo < c0) {
        // Skipping 3 destination pixels at half a source pixel each gives position 1.5: the edge
        // moves by 1 and the fraction becomes 0x80000000.
        const uint64_t pos = static_cast<uint64_t>(c0 - lo) * step;
        const int64_t whole = static_cast<int64_t>(pos >> 32);
        if (!mirrored)
            first += whole;
        else
            first -= whole;
        fraction = static_cast<uint32_t>(pos);
        lo = c0;
    }
    if (!mirrored) {
        // The division rounds down, so one more pixel is dropped to keep the far end from sampling
        // past the bound: 3 source pixels too many at 200 to 100 remove 7.
        if (last > b1) hi -= (last - b1) * dsize / ssize + 1, last = b1;
    } else {
        if (last < b0) hi -= (b0 - last) * dsize / ssize + 1, last = b0;
    }
    if (hi > c1) {
        // Only whole source pixels are given up; a partly used one stays in the source span.
        const int64_t whole = static_cast<int64_t>((static_cast<uint64_t>(hi - c1) * step) >> 32);
        if (!mirrored)
            last -= whole;
        else
            last += whole;
        hi = c1;
    }
    slo = std::max<int64_t>(slo, b0);
    shi = std::min<int64_t>(shi, b1);
    if (lo >= hi || slo >= shi) return false;
    // The kernels walk forwards from the low source edge; never let the last
    // sample fall outside the bounds whatever the rounding above did.
    int64_t count = hi - lo;
    // Tests the source position of the last destination pixel. With slo = 0, no fraction, a
    // half-pixel step and b1 = 99, a count of 200 falls to 198, whose last sample is at 98.5.
    while (count > 0 && slo + static_cast<int64_t>((fraction + static_cast<uint64_t>(count - 1) * step) >> 32) >= b1)
        --count;
    if (count <= 0) return false;
    hi = lo + count;
    d0 = static_cast<int32_t>(lo), d1 = static_cast<int32_t>(hi);
    // The source is ascending here too, and s1 is not lowered along with count, so it may lie
    // beyond the last sample.
    s0 = static_cast<int32_t>(slo), s1 = static_cast<int32_t>(shi);
    return true;
}

}  // namespace

const uint32_t* GreyColorTable() {
    return g_grey.entries;
}

void PixelBuffer::SetClip(const RECT* rect) {
    if (!rect) {
        clip = Bounds();
        return;
    }
    // The rectangle is taken in buffer coordinates; unlike ClipRect, no origin is added.
    clip.left = std::max(rect->left, 0);
    clip.top = std::max(rect->top, 0);
    clip.right = Min(rect->right, width);
    clip.bottom = Min(rect->bottom, height);
    // A rectangle wholly outside becomes an empty clip instead of an inverted one: 120..150 on a
    // width of 100 ends as 120..120.
    if (clip.right < clip.left) clip.right = clip.left;
    if (clip.bottom < clip.top) clip.bottom = clip.top;
}

bool PixelBuffer::ClipRect(RECT* rect) const {
    // The result is written back in buffer coordinates even when empty, so passing it in again
    // would add the origin twice.
    RECT r{rect->left + originX, rect->top + originY, rect->right + originX, rect->bottom + originY};
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = Min(r.right, clip.right);
    r.bottom = Min(r.bottom, clip.bottom);
    *rect = r;
    return r.left < r.right && r.top < r.bottom;
}

bool PixelBuffer::ClipBlit(RECT* dst, RECT* src, const RECT* srcBounds) const {
    dst->left += originX, dst->right += originX;
    dst->top += originY, dst->bottom += originY;
    if (!ClipBlitAxis(dst->top, dst->bottom, src->top, src->bottom, srcBounds->top, srcBounds->bottom, clip.top,
                      clip.bottom))
        return false;
    return ClipBlitAxis(dst->left, dst->right, src->left, src->right, srcBounds->left, srcBounds->right, clip.left,
                        clip.right);
}

bool PixelBuffer::ClipStretchBlit(RECT* dst, RECT* src, const RECT* srcBounds, StretchStep* step) const {
    dst->left += originX, dst->right += originX;
    dst->top += originY, dst->bottom += originY;
    *step = StretchStep{};
    // Only the source may be mirrored; a reversed destination is refused.
    if (dst->left >= dst->right || dst->top >= dst->bottom || src->left == src->right || src->top == src->bottom)
        return false;
    if (!ClipStretchAxis(dst->top, dst->bottom, src->top, src->bottom, srcBounds->top, srcBounds->bottom, clip.top,
                         clip.bottom, step->yStep, step->yFraction))
        return false;
    return ClipStretchAxis(dst->left, dst->right, src->left, src->right, srcBounds->left, srcBounds->right, clip.left,
                           clip.right, step->xStep, step->xFraction);
}

PixelImage::PixelImage(int32_t width, int32_t height, int32_t bitCount, bool bottomUp) {
    // A refused size or depth returns before anything is allocated or set in the buffer.
    if (width < 0 || height < 0 || (bitCount != 8 && bitCount != 32)) return;
    // Rows are padded to a multiple of four bytes, so an 8-bit row of 5 pixels takes 8.
    const size_t rowBytes = ((static_cast<size_t>(width) * (bitCount / 8)) + 3) & ~static_cast<size_t>(3);
    const size_t bytes = rowBytes * static_cast<size_t>(height);
    // At least one byte is allocated, so an image without area still has a non-null pointer; the
    // trailing parentheses zero the memory.
    pixels_.reset(new uint8_t[bytes ? bytes : 1]());
    buffer_.width = width;
    buffer_.height = height;
    buffer_.bitCount = bitCount;
    const ptrdiff_t stride = static_cast<ptrdiff_t>(rowBytes);
    if (bottomUp && height > 0) {
        // The top row is stored last and the negative stride walks back through memory: with 3
        // rows of 8 bytes, top is at byte 16 and the bottom row at 0.
        buffer_.top = pixels_.get() + (height - 1) * stride;
        buffer_.stride = -stride;
    } else {
        buffer_.top = pixels_.get();
        buffer_.stride = stride;
    }
    if (bitCount == 8) {
        // Each 8-bit image gets its own copy, so changing its colours leaves the shared grey table
        // alone.
        colors_.reset(new uint32_t[256]);
        std::memcpy(colors_.get(), GreyColorTable(), 256 * sizeof(uint32_t));
        buffer_.colorTable = colors_.get();
    }
    // Has to follow the size assignments, because a null rectangle opens the clip to Bounds().
    buffer_.SetClip(nullptr);
}

// Both rectangles are first cut to the smaller size, then trimmed together, keeping their top left
// corners paired. Either clip may be null. No origin is added and mirroring is not supported: a
// reversed source has a negative size and yields false.
bool ClipBlitRects(RECT* dst, RECT* src, const RECT* dstClip, const RECT* srcClip) {
    // Vertical first, then horizontal, each in three steps.
    const int32_t h = Min(dst->bottom - dst->top, src->bottom - src->top);
    dst->bottom = dst->top + h;
    src->bottom = src->top + h;
    if (dstClip) {
        if (dst->top < dstClip->top) src->top += dstClip->top - dst->top, dst->top = dstClip->top;
        if (dst->bottom > dstClip->bottom) src->bottom -= dst->bottom - dstClip->bottom, dst->bottom = dstClip->bottom;
    }
    if (srcClip) {
        if (src->top < srcClip->top) dst->top += srcClip->top - src->top, src->top = srcClip->top;
        if (src->bottom > srcClip->bottom) dst->bottom -= src->bottom - srcClip->bottom, src->bottom = srcClip->bottom;
    }
    // On this return the horizontal edges are still untouched.
    if (dst->top >= dst->bottom) return false;
    const int32_t w = Min(dst->right - dst->left, src->right - src->left);
    dst->right = dst->left + w;
    src->right = src->left + w;
    if (dstClip) {
        if (dst->left < dstClip->left) src->left += dstClip->left - dst->left, dst->left = dstClip->left;
        if (dst->right > dstClip->right) src->right -= dst->right - dstClip->right, dst->right = dstClip->right;
    }
    if (srcClip) {
        // Trimming to the source clip only shrinks the pair further, so the destination stays
        // inside the clip applied before.
        if (src->left < srcClip->left) dst->left += srcClip->left - src->left, src->left = srcClip->left;
        if (src->right > srcClip->right) dst->right -= src->right - srcClip->right, src->right = srcClip->right;
    }
    return dst->left < dst->right;
}
