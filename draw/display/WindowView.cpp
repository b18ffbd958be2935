#include "draw/display/WindowView.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "draw/raster/RectMath.h"

namespace {

// The strip is as wide as the game's 800-pixel frame, so a row of tiles is one
// block, and four tile rows tall: each node is drawn in few long kernel calls
// while the strip (100 KB) stays in the processor's cache.
constexpr int32_t kStripWidth = 800;
constexpr int32_t kStripHeight = 32;

}  // namespace

WindowView::WindowView() {
    EnableTiles(1);
}

WindowView::~WindowView() {
    Detach();
}

DisplayNode* WindowView::SetParent(DisplayNode*) {
    return nullptr;
}

int WindowView::Draw(DibSurface& target, const RECT* visible) {
    if (visible_) {
        if (background_ >> 24) target.Fill(visible, background_);
    } else {
        target.Fill(visible, hiddenColor_);
    }
    return 1;
}

int WindowView::SetTileSize(int32_t w, int32_t h) {
    if (!DisplayRoot::SetTileSize(w, h)) return 0;
    return CreateBackBuffer();
}

int WindowView::CreateBackBuffer() {
    // Whole tiles, at least one.
    const int32_t height = std::max(tileHeight_, kStripHeight - kStripHeight % tileHeight_);
    if (backBuffer_ && backBuffer_->Height() == height && backBuffer_->Width() % tileWidth_ == 0) return 1;
    backBuffer_.reset();
    auto buffer = std::make_unique<DibSurface>(32);
    if (!buffer->Create(std::max(tileWidth_, kStripWidth - kStripWidth % tileWidth_), height)) return 0;
    backBuffer_ = std::move(buffer);
    return 1;
}

int WindowView::Attach(host::FrameSurface* window) {
    if (!window || window_ || !window->SetListener(this)) return 0;
    CreateBackBuffer();
    window_ = window;
    return SetSize(window->ClientWidth(), window->ClientHeight());
}

host::FrameSurface* WindowView::Detach() {
    host::FrameSurface* window = std::exchange(window_, nullptr);
    if (window) window->SetListener(nullptr);
    backBuffer_.reset();
    return window;
}

int WindowView::SetCursorPos(int32_t x, int32_t y) {
    if (!window_) return 0;
    return window_->SetCursorPos(x, y) ? 1 : 0;
}

uint32_t WindowView::SetBackgroundColor(uint32_t argb) {
    const uint32_t previous = std::exchange(background_, argb);
    Invalidate(nullptr);
    return previous;
}

int WindowView::RenderFrame(host::FrameSurface* window, int full) {
    if (!window && !window_) return 0;
    if (!backBuffer_) return 0;
    PaintContext context;
    context.window = window;
    return Render(backBuffer_->Width(), backBuffer_->Height(), &context, full);
}

int WindowView::BeginPaint(PaintContext* context) {
    context->backBuffer = backBuffer_ ? backBuffer_->GetDC() : nullptr;
    if (!context->backBuffer) return 0;
    if (context->window) {
        context->releaseWindow = 0;
    } else {
        if (!window_ || !window_->BeginPaint()) {
            backBuffer_->ReleaseDC();
            context->backBuffer = nullptr;
            return 0;
        }
        context->window = window_;
        context->releaseWindow = 1;
    }
    const host::FramePixels image = context->window->Pixels();
    if (image.top && windowImage_.Borrow(image.top, image.stride, image.width, image.height))
        context->windowImage = &windowImage_;
    return 1;
}

bool WindowView::PaintsOver(const DibSurface& target, const RECT& block) const {
    // The background (or the hidden colour) is a plain store over all of it.
    if (!visible_ || (background_ >> 24)) return true;
    return LastHidingChild(target, x_ + offsetX_, y_ + offsetY_, block) >= 0;
}

void WindowView::CatchUpStrip(const PaintContext& context) {
    if (drawnInPlace_.empty()) return;
    // The blocks of one repaint do not overlap, so the image still holds each
    // of them. Each strip pixel comes from the last block that covered it: the
    // blocks are taken last first, each row of the strip past the columns that
    // later ones took. One strip's worth of pixels at most.
    PixelBuffer& strip = backBuffer_->Buffer();
    const PixelBuffer& image = context.windowImage->Buffer();
    stripColumns_.assign(static_cast<size_t>(strip.height), 0);
    for (auto it = drawnInPlace_.rbegin(); it != drawnInPlace_.rend(); ++it) {
        const int32_t w = std::min(it->right - it->left, strip.width);
        const int32_t h = std::min(it->bottom - it->top, strip.height);
        for (int32_t v = 0; v < h; ++v) {
            int32_t& taken = stripColumns_[static_cast<size_t>(v)];
            if (taken >= w) continue;
            std::memcpy(strip.Row32(v) + taken, image.Row32(it->top + v) + it->left + taken,
                        static_cast<size_t>(w - taken) * 4);
            taken = w;
        }
    }
    drawnInPlace_.clear();
}

int WindowView::PaintRect(const RECT* rect, PaintContext* context) {
    const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (DibSurface* image = context->windowImage) {
        const RECT inside{0, 0, image->Width(), image->Height()};
        if (RectContains(inside, *rect) && PaintsOver(*image, *rect)) {
            DrawTo(*image, rect->left, rect->top, rect);
            context->window->PixelsDrawn(rect->left, rect->top, w, h);
            drawnInPlace_.push_back(*rect);
            return 1;
        }
        CatchUpStrip(*context);
    }
    // What the strip held before may show through: the block goes through it.
    DrawTo(*backBuffer_, 0, 0, rect);
    const PixelBuffer& strip = backBuffer_->Buffer();
    context->window->CopyPixels(rect->left, rect->top, w, h, strip.top, strip.stride);
    return 1;
}

int WindowView::EndPaint(PaintContext* context) {
    if (context->windowImage) {
        CatchUpStrip(*context);
        context->windowImage->Borrow(nullptr, 0, 0, 0);
        context->windowImage = nullptr;
    }
    if (context->releaseWindow) context->window->EndPaint();
    context->releaseWindow = 0;
    return backBuffer_ ? backBuffer_->ReleaseDC() : 0;
}

void WindowView::OnFrameSize(int32_t width, int32_t height) {
    SetSize(width, height);
}

void WindowView::OnFrameDestroyed() {
    Detach();
}
