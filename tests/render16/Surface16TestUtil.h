#pragma once
// Surfaces made and read back for the 16-bit renderer's tests.
#include <gtest/gtest.h>
#include <mmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/raster/RectMath.h"
#include "render16/PixelKernel.h"
#include "render16/PixelTables16.h"
#include "render16/Surface16.h"

// A surface of w x h pixels, bottom-up (the back buffer's order) or top-down.
inline std::unique_ptr<Surface16> MakeSurface(int32_t w, int32_t h, bool bottomUp = true) {
    auto s = std::make_unique<Surface16>();
    EXPECT_EQ(s->Init(w, bottomUp ? h : -h, 16), 1);
    return s;
}

// The pixels row by row from the top.
inline std::vector<uint16_t> PixelsOf(const Surface16& s) {
    const int32_t w = s.Width(), h = s.Height();
    std::vector<uint16_t> out(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) std::memcpy(&out[static_cast<size_t>(y) * w], s.PixelAddress(0, y), w * 2u);
    return out;
}

inline uint16_t& At(Surface16& s, int32_t x, int32_t y) {
    return *s.PixelAddress(x, y);
}

// Every pixel random, all 16 bits.
inline void PaintRandom(Surface16& s, std::mt19937& g) {
    const int32_t w = s.Width(), h = s.Height();
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* row = s.PixelAddress(0, y);
        for (int32_t x = 0; x < w; ++x) row[x] = static_cast<uint16_t>(g());
    }
}

inline std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%04x", v);
    return b;
}

inline std::string RectText(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// The first pixel where two surfaces' pixels differ, or "" when none does.
inline std::string FirstDifference(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want, int32_t width) {
    if (got.size() != want.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            return "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ") is " + Hex(got[i]) +
                   ", not " + Hex(want[i]);
        }
    }
    return "";
}

// The kernel forms a test runs: plain always, MMX where the processor has it.
inline std::vector<int32_t> FormsToRun() {
    InitPixelTables();
    return MmxPresent ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0};
}

// Puts a kernel into one entry of a table for the life of the object.
class ScopedKernelEntry {
public:
    ScopedKernelEntry(PixelKernelTable& table, uint32_t index, PixelKernel kernel)
        : table_(table), index_(index), saved_(table[index]) {
        table_[index_] = kernel;
    }
    ~ScopedKernelEntry() { table_[index_] = saved_; }
    ScopedKernelEntry(const ScopedKernelEntry&) = delete;
    ScopedKernelEntry& operator=(const ScopedKernelEntry&) = delete;

private:
    PixelKernelTable& table_;
    uint32_t index_;
    PixelKernel saved_;
};

// What a kernel planted by a test was called with.
struct KernelCall {
    int calls = 0;
    uint16_t* dst = nullptr;
    const uint16_t* src = nullptr;
    const uint16_t* rule = nullptr;
    int32_t width = 0, height = 0, dstPitch = 0, srcPitch = 0, rulePitch = 0;
    BlitParams params;
};
inline KernelCall g_kernelCall;

inline void RecordingKernel(uint16_t* dst, const uint16_t* src, const uint16_t* rule, int32_t width,
                            const BlitParams* params, int32_t dstPitch, int32_t srcPitch, int32_t rulePitch,
                            int32_t height) {
    KernelCall& c = g_kernelCall;
    ++c.calls;
    c.dst = dst, c.src = src, c.rule = rule;
    c.width = width, c.height = height;
    c.dstPitch = dstPitch, c.srcPitch = srcPitch, c.rulePitch = rulePitch;
    c.params = *params;
}
