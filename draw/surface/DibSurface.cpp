/*
 * Gives a picture its memory and sends drawing calls to the routines for its bit count. Create
 * allocates header and pixels and describes them twice: view_ for conversions between DIB formats,
 * buffer_ for the raster operations. Borrow fills in buffer_ alone, so the conversions and GetDC,
 * which test pixels_, refuse a borrowed image while drawing still reaches it. A surface gets
 * pixels of its own once; after that Create and Borrow both return 0.
 */
#include "draw/surface/DibSurface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "draw/raster/RasterOps.h"

namespace {

// Rows start on cache lines when the stride allows it; 64 bytes suits every
// vector width the kernels use.
constexpr size_t kPixelAlignment = 64;

}  // namespace

void DibSurface::AlignedFree::operator()(uint8_t* p) const {
    std::free(p);
}

// The members after bitCount_ are built from it and not from the argument, so a request for 16
// gets the 32-bit operations and blitter; this relies on bitCount_ being declared before them.
DibSurface::DibSurface(int32_t bitCount)
    : bitCount_(bitCount == 8 ? 8 : 32),
      rasterOps_(&RasterOpsFor(bitCount_)),
      effectBlitter_(CreateEffectBlitter(bitCount_)) {
    buffer_.bitCount = bitCount_;
}

// pixels_ goes before view_, in reverse order of declaration; view_ then frees the header it owns
// without touching the pixels.
DibSurface::~DibSurface() = default;

int DibSurface::Create(int32_t w, int32_t h) {
    if (pixels_ || w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return 0;
    const size_t tableBytes = bitCount_ == 8 ? 256 * sizeof(RGBQUAD) : 0;
    const size_t headerBytes = sizeof(BITMAPINFOHEADER) + tableBytes;
    const size_t rowBytes = DibRowBytes(w, bitCount_);
    const size_t pixelBytes = rowBytes * static_cast<size_t>(h);

    auto* header = static_cast<BITMAPINFO*>(std::calloc(1, headerBytes));
    if (!header) return 0;
    header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header->bmiHeader.biWidth = w;
    header->bmiHeader.biHeight = h;  // bottom-up
    header->bmiHeader.biPlanes = 1;
    header->bmiHeader.biBitCount = static_cast<uint16_t>(bitCount_);
    header->bmiHeader.biCompression = BI_RGB;
    if (bitCount_ == 8) {
        RGBQUAD* table = ColorTable(header);
        for (int i = 0; i < 256; ++i) {
            const uint8_t v = static_cast<uint8_t>(i);
            table[i] = RGBQUAD{v, v, v, 0};
        }
    }
    // aligned_alloc wants a size that is a multiple of the alignment: a 3 x 3 8-bit picture has 12
    // pixel bytes and gets (12 + 63) / 64 * 64 = 64.
    const size_t allocBytes = (pixelBytes + kPixelAlignment - 1) / kPixelAlignment * kPixelAlignment;
    uint8_t* pixels = static_cast<uint8_t*>(std::aligned_alloc(kPixelAlignment, allocBytes));
    if (!pixels) {
        // The header goes, and nothing keeps a pointer to it.
        std::free(header);
        return 0;
    }
    std::memset(pixels, 0, allocBytes);
    if (!view_.Attach(header, headerBytes, pixels, pixelBytes)) {
        std::free(pixels);
        std::free(header);
        return 0;
    }
    // Ownership passes only after Attach has succeeded: Attach begins by clearing the flag, and
    // the failure path above frees the header itself.
    view_.SetOwnsHeader(true);
    pixels_.reset(pixels);

    // Bottom-up rows put the top row last in memory, so the stride is negative: a 3 x 2 32-bit
    // surface starts at byte 12 with stride -12.
    buffer_.top = view_.TopRow();
    buffer_.stride = view_.Stride();
    buffer_.width = w;
    buffer_.height = h;
    buffer_.bitCount = bitCount_;
    // The 8-bit palette is the header's own table (B, G, R, 0 = 0x00RRGGBB).
    buffer_.colorTable = bitCount_ == 8 ? reinterpret_cast<uint32_t*>(ColorTable(header)) : nullptr;
    buffer_.SetClip(nullptr);
    return 1;
}

int DibSurface::Borrow(uint8_t* top, ptrdiff_t stride, int32_t w, int32_t h) {
    if (pixels_ || bitCount_ != 32) return 0;
    // The stride may be negative, for bottom-up images, so its size is compared.
    if (top && (w <= 0 || h <= 0 || std::abs(stride) < ptrdiff_t{4} * w)) return 0;
    buffer_.top = top;
    buffer_.stride = top ? stride : 0;
    buffer_.width = top ? w : 0;
    buffer_.height = top ? h : 0;
    buffer_.originX = buffer_.originY = 0;
    buffer_.SetClip(nullptr);
    return 1;
}

int DibSurface::CreateFromDib(const BITMAPINFO* info, size_t infoSize, const void* pixels, size_t pixelSize) {
    DibView source;
    if (!source.Attach(info, infoSize, pixels, pixels ? pixelSize : 0)) return 0;
    // The view's height is positive for top-down bitmaps too.
    if (!Create(source.Width(), source.Height())) return 0;
    // On a 0 here the surface keeps the zeroed pixels from Create, so it cannot be created again.
    return CopyView(0, 0, source, nullptr);
}

int DibSurface::CreateFromView(const DibView& view) {
    if (!view.Attached() || !Create(view.Width(), view.Height())) return 0;
    if (!CopyView(0, 0, view, nullptr)) return 0;
    // The result is ignored because a 32-bit surface has no table to fill, which is no failure.
    CopyPalette(view);
    return 1;
}

int DibSurface::CopyDib(int32_t x, int32_t y, const BITMAPINFO* info, size_t infoSize, const void* pixels,
                        size_t pixelSize, const RECT* sourceRect) {
    DibView source;
    if (!source.Attach(info, infoSize, pixels, pixels ? pixelSize : 0)) return 0;
    return CopyView(x, y, source, sourceRect);
}

int DibSurface::CopyView(int32_t x, int32_t y, const DibView& view, const RECT* sourceRect) {
    if (!pixels_) return 0;
    return view_.ConvertFrom(x, y, view, sourceRect);
}

int DibSurface::CopyPalette(const DibView& view) {
    if (!pixels_ || !view.Attached() || bitCount_ > 8 || view.BitCount() > 8) return 0;
    const int count = std::min(view.Colors(), 256);
    // Entries past the view's count keep their old colours: a 16-colour view replaces entries 0 to
    // 15 only.
    std::memcpy(ColorTable(view_.Info()), ColorTable(view.Info()), static_cast<size_t>(count) * sizeof(RGBQUAD));
    return 1;
}

PixelBuffer* DibSurface::GetDC() {
    if (!pixels_) return nullptr;
    dcOpen_ = true;
    ++dcUses_;
    return &buffer_;
}

int DibSurface::ReleaseDC() {
    if (!dcOpen_) return 0;
    if (--dcUses_ <= 0) {
        dcUses_ = 0;
        dcOpen_ = false;
    }
    return dcUses_;
}

void DibSurface::ResolveRect(RECT* out, const RECT* rect) const {
    *out = rect ? *rect : RECT{0, 0, buffer_.width, buffer_.height};
}

int DibSurface::Draw(const RECT* dstRect, DibSurface* source, const RECT* sourceRect, const DrawParams* params) {
    RECT dst;
    ResolveRect(&dst, dstRect);
    // Without a source the destination stands in for it, rectangle and all.
    PixelBuffer* src = &buffer_;
    RECT srcRect = dst;
    if (source) {
        src = &source->buffer_;
        source->ResolveRect(&srcRect, sourceRect);
    }
    if (!params || params->flags == 0) return rasterOps_->Copy(buffer_, &dst, src, &srcRect, params);
    // Reversed source edges stand for mirroring: 0..10 becomes 10..0 while the destination stays
    // put.
    if (params->flags & DrawMirrorX) std::swap(srcRect.left, srcRect.right);
    if (params->flags & DrawMirrorY) std::swap(srcRect.top, srcRect.bottom);
    // The effect flag wins over whatever slot the other flags would select.
    if (params->flags & DrawEffect) return effectBlitter_->Blit(buffer_, &dst, src, &srcRect, params);
    return rasterOps_->Call(SelectRasterSlot(params->flags), buffer_, &dst, src, &srcRect, params);
}

int DibSurface::DrawAt(int32_t x, int32_t y, DibSurface* source, const RECT* sourceRect, const DrawParams* params) {
    RECT src;
    if (sourceRect)
        src = *sourceRect;
    else if (source)
        source->ResolveRect(&src, nullptr);
    else
        return 0;
    // Edges may come in reversed, so the size is taken without sign; the source goes to Draw as
    // given, reversal included.
    const RECT dst{x, y, x + std::abs(src.right - src.left), y + std::abs(src.bottom - src.top)};
    return Draw(&dst, source, &src, params);
}

int DibSurface::Fill(const RECT* rect, uint32_t argb) {
    RECT dst;
    ResolveRect(&dst, rect);
    DrawParams block;
    block.color = argb;
    return rasterOps_->Fill(buffer_, &dst, &buffer_, &dst, &block);
}

int DibSurface::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
    const RECT r{x, y, x + w, y + h};
    return Fill(&r, argb);
}

TextFont* DibSurface::SetFont(TextFont* font) {
    return std::exchange(font_, font);
}

int DibSurface::SetAntialias(int on) {
    return std::exchange(antialias_, on);
}

const RasterOps* DibSurface::SetRasterOps(const RasterOps* ops) {
    return std::exchange(rasterOps_, ops);
}

// The caller becomes the owner of the blitter handed back.
std::unique_ptr<CodeBuffer> DibSurface::SetEffectBlitter(std::unique_ptr<CodeBuffer> blitter) {
    return std::exchange(effectBlitter_, std::move(blitter));
}
