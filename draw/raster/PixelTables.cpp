// This file is compiled with -ffp-contract=off (draw/CMakeLists.txt): the
// composite weights below must come out of plain double multiplications and
// divisions in the order written, never fused, or a few dozen entries change.
#include "draw/raster/PixelTables.h"

#include <cstdlib>

#include "draw/raster/GraphicsEnv.h"

alignas(64) uint32_t SpreadByte[256];
alignas(64) uint8_t ClampTable[1792];
alignas(64) uint64_t WeightLanes[256];
alignas(64) uint64_t WeightLanesCut[256];
alignas(64) uint8_t MulTable[256][256];
alignas(64) uint8_t OverWeightTable[256][256];
alignas(64) uint8_t OverAlphaTable[256][256];

namespace {

uint64_t Lanes(uint64_t w) {
    return w | (w << 16) | (w << 32);
}

// The source's share of the colour when a source of alpha s is laid over a
// destination of alpha d. Written in the literal order
//   255 * (s/d) / (s/d + 1 - s * (1/255))
// with 1/255 held as a double constant, and truncated. Other orders that are
// equal in exact arithmetic round differently for some pairs; this order is
// the one the frozen checksum in the tests records.
uint8_t OverWeight(int d, int s) {
    if (d == 0) return 255;
    constexpr double kInv255 = 1.0 / 255.0;
    const double q = static_cast<double>(s) / static_cast<double>(d);
    const double share = 255.0 * q / (q + 1.0 - static_cast<double>(s) * kInv255);
    const int value = static_cast<int>(share);
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

}  // namespace

void BuildBlendTables() {
    for (uint32_t i = 0; i < 256; ++i) SpreadByte[i] = i * 0x01010101u;

    for (int i = 0; i < 1792; ++i) {
        const int v = i - kClampBias;
        ClampTable[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }

    for (uint64_t v = 0; v < 256; ++v) {
        WeightLanes[v] = v == 0 ? 0 : Lanes(v + 1);
        WeightLanesCut[v] = v < 3 ? 0 : Lanes(v + 1);
    }

    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) MulTable[i][j] = static_cast<uint8_t>((i * j + 127) / 255);

    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s) OverWeightTable[d][s] = OverWeight(d, s);

    for (int d = 0; d < 256; ++d) {
        for (int s = 0; s < 256; ++s) {
            const int a = d + s * (255 - d) / 255;
            OverAlphaTable[d][s] = static_cast<uint8_t>(a > 255 ? 255 : a);
        }
    }
}

namespace {

void DestroyGraphicsAtExit() {
    GraphicsEnv::DestroyInstance();
}

// Builds the tables before main runs and arranges for the graphics
// environment to go away at exit. The graphics lock itself is constant
// initialised, so it exists before any static initialiser runs.
struct BlendTablesInit {
    BlendTablesInit() {
        GraphicsLock();
        BuildBlendTables();
        std::atexit(DestroyGraphicsAtExit);
    }
};

BlendTablesInit g_blendTablesInit;

}  // namespace
