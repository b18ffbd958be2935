#include "draw/display/WindowView.h"

#include <algorithm>
#include <utility>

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
        return 1;
    }
    if (!window_ || !window_->BeginPaint()) {
        backBuffer_->ReleaseDC();
        context->backBuffer = nullptr;
        return 0;
    }
    context->window = window_;
    context->releaseWindow = 1;
    return 1;
}

int WindowView::PaintRect(const RECT* rect, PaintContext* context) {
    DrawTo(*backBuffer_, 0, 0, rect);
    const PixelBuffer& strip = backBuffer_->Buffer();
    context->window->CopyPixels(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, strip.top,
                                strip.stride);
    return 1;
}

int WindowView::EndPaint(PaintContext* context) {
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
