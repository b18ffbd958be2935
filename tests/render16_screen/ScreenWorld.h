#pragma once
// A headless window, a display device on it and the matrix stack, for the
// main screen's tests; pictures and a plain model of what a frame must show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/raster/RectMath.h"
#include "foundation/InputState.h"
#include "host/headless/HeadlessDisplay.h"
#include "platform/DirectDrawManager.h"
#include "platform/Window.h"
#include "render16/DrawContext.h"
#include "render16/MainScreen.h"
#include "render16/PixelTables16.h"
#include "render16/ScreenGroup.h"
#include "render16/ScreenSprite.h"
#include "render16/Surface16TestUtil.h"
#include "scene/MatrixStack.h"

inline constexpr int32_t kScreenW = 800;
inline constexpr int32_t kScreenH = 600;
// What a cleared pixel of the back buffer holds: black with the flag set.
inline constexpr uint16_t kCleared = 0x8000;

inline bool operator==(const RECT& a, const RECT& b) {
    return RectEqual(a, b);
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << RectText(r);
}

// The back buffer's pixel as the window shows it: 5-bit channels widened to
// 8 bits with their top bits repeated, opaque.
inline uint32_t WindowColour(uint16_t p) {
    auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
    return 0xFF000000u | widen((p >> 10) & 0x1F) << 16 | widen((p >> 5) & 0x1F) << 8 | widen(p & 0x1F);
}

class ScreenWorld : public ::testing::Test {
protected:
    void SetUp() override {
        InitPixelTables();
        AllocMatrixStack(kMatrixStackEntries);
        CurrentMatrix = Matrix4::Identity();
        window = display.CreateWindow({"screen", {0, 0, kScreenW, kScreenH}, nullptr});
        device.hwnd = window;
        savedNoCursor = NoSoftwareCursor;
        InputState.CursorX = InputState.CursorY = 0;
    }
    void TearDown() override {
        FreeMatrixStack();
        CurrentMatrix = Matrix4::Identity();
        NoSoftwareCursor = savedNoCursor;
        InputState.CursorX = InputState.CursorY = 0;
    }

public:
    // A main screen with its 800 x 600 back buffer (or the size given).
    NodeOwner<MainScreen> MakeScreen(Surface16* cursorPicture = nullptr, int32_t w = kScreenW, int32_t h = kScreenH) {
        NodeOwner<MainScreen> s(new MainScreen(cursorPicture, nullptr));
        EXPECT_EQ(s->Init(w, h, 16), 1);
        return s;
    }
    // A frame of the renderer on the headless window.
    void Frame(MainScreen& s) {
        DrawContext context{&device, nullptr};
        s.Draw(&context);
    }
    // The next frame redraws the whole back buffer.
    void RedrawAll(MainScreen& s) {
        const RECT all = s.bounds;
        s.HandleMessage(NodeMessage::AddDirtyRect, reinterpret_cast<intptr_t>(&all), 0);
    }
    uint16_t Back(MainScreen& s, int32_t x, int32_t y) { return *s.PixelAddress(x, y); }
    uint32_t Shown(int32_t x, int32_t y) { return display.frameSurface.Pixel(x, y); }

    // The back buffer's pixels row by row from the top.
    static std::vector<uint16_t> BackPixels(MainScreen& s) {
        const int32_t w = s.Surface16::Width(), h = s.Surface16::Height();
        std::vector<uint16_t> out(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y) std::memcpy(&out[static_cast<size_t>(y) * w], s.PixelAddress(0, y), 2 * w);
        return out;
    }
    // "" when the window shows the back buffer converted, else the first
    // pixel that differs.
    std::string WindowMismatch(MainScreen& s) {
        const int32_t w = s.Surface16::Width(), h = s.Surface16::Height();
        const std::vector<uint32_t>& image = display.frameSurface.Image();
        for (int32_t y = 0; y < h; ++y) {
            const uint16_t* row = s.PixelAddress(0, y);
            const uint32_t* shown = &image[static_cast<size_t>(y) * kScreenW];
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t want = WindowColour(row[x]);
                if (shown[x] != want)
                    return "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(shown[x]) +
                           ", not " + Hex(want);
            }
        }
        return "";
    }

    host::HeadlessDisplay display;
    host::ScopedDisplay scopedDisplay{&display};
    DirectDrawManager device{16};
    host::WindowId window = 0;
    int savedNoCursor = 1;
};

// A picture of w x h pixels, each the given colour or, with a generator,
// random with the flag clear (so that every key mode draws it).
inline std::unique_ptr<Surface16> Picture(int32_t w, int32_t h, uint16_t colour) {
    auto s = MakeSurface(w, h);
    s->Fill(nullptr, colour, 1);
    s->dirty = kEmptyRect;
    return s;
}
inline std::unique_ptr<Surface16> RandomPicture(int32_t w, int32_t h, std::mt19937& g) {
    auto s = MakeSurface(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) At(*s, x, y) = static_cast<uint16_t>(g() & 0x7FFF);
    return s;
}

// A frame of w x h showing the source rectangle from (sx, sy), hotspot (hx, hy).
inline SpriteFrame FrameOf(int16_t w, int16_t h, int32_t sx = 0, int32_t sy = 0, int16_t hx = 0, int16_t hy = 0) {
    SpriteFrame f;
    f.width = w;
    f.height = h;
    f.hotspotX = hx;
    f.hotspotY = hy;
    f.source = RECT{sx, sy, sx + w, sy + h};
    return f;
}

// Draws a frame of a picture the way a sprite must appear: its top-left at
// (left, top), cut to the frame's size, to the picture and to the target;
// with skipFlagged, flagged picture pixels leave the target as it was.
inline void DrawModel(std::vector<uint16_t>& target, int32_t tw, int32_t th, const Surface16& picture,
                      const SpriteFrame& f, int32_t left, int32_t top, bool skipFlagged) {
    for (int32_t y = 0; y < f.height; ++y) {
        for (int32_t x = 0; x < f.width; ++x) {
            const int32_t dx = left + x, dy = top + y;
            const int32_t sx = f.source.left + x, sy = f.source.top + y;
            if (dx < 0 || dy < 0 || dx >= tw || dy >= th) continue;
            if (sx >= f.source.right || sy >= f.source.bottom) continue;
            if (sx < 0 || sy < 0 || sx >= picture.Width() || sy >= picture.Height()) continue;
            const uint16_t p = *picture.PixelAddress(sx, sy);
            if (skipFlagged && (p & 0x8000)) continue;
            target[static_cast<size_t>(dy) * tw + dx] = p;
        }
    }
}
