#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of the screen as it shows now, windows on top included.
struct ScreenPixels {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, rows from the top

    bool Empty() const { return pixels.empty(); }
    // The pixel at screen coordinates (x, y) inside the rectangle.
    uint32_t At(int sx, int sy) const {
        return pixels[static_cast<size_t>(sy - y) * static_cast<size_t>(width) + static_cast<size_t>(sx - x)];
    }
};
// Empty when the display cannot be read.
ScreenPixels CaptureScreen(int x, int y, int width, int height);

// Where a window lies on the screen (its inside, without a frame); false
// when there is no such window.
bool WindowPlace(unsigned long window, int& x, int& y, int& width, int& height);
