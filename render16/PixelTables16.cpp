/*
 * Computes the lookup tables of the pixel kernels and keeps the two flags that choose between
 * plain and MMX code. BuildPixelTables fills the tables first and then asks the probe, or
 * CpuHasMmx when none is set. It has to run before the first blit that reads a table, since the
 * arrays start out all zero.
 */
#include "render16/PixelTables16.h"

#include "draw/raster/GraphicsEnv.h"

uint8_t BlendTable[kBlendLevels][kChannelValues][kChannelValues];
uint8_t AddTable[kAddLevels][kChannelValues][kChannelValues];
uint8_t SubTable[kBlendLevels][kChannelValues][kChannelValues];
uint32_t SpreadTable[kColourCount];
int32_t MmxPresent = 0;
int32_t MmxEnabled = 0;

namespace {

int (*g_mmxProbe)() = nullptr;

// Every value below is a multiple of 1/32 and far from the limits of a
// double, so the truncation is exact and gives the integer formulas.
uint8_t ToEntry(double v) {
    // The cast rounds toward zero rather than down, which differs only below 0, where the clamp
    // gives 0 anyway.
    int e = static_cast<int>(v);
    if (e < 0) e = 0;
    if (e > kMaxChannel) e = kMaxChannel;
    return static_cast<uint8_t>(e);
}

}  // namespace

int CpuHasMmx() {
    return DetectMmx();
}

void SetMmxProbe(int (*probe)()) {
    g_mmxProbe = probe;
}

void BuildPixelTables() {
    for (int level = 0; level < kBlendLevels; ++level) {
        const double f = level * (1.0 / kFullLevel);
        for (int s = 0; s < kChannelValues; ++s)
            for (int d = 0; d < kChannelValues; ++d) BlendTable[level][s][d] = ToEntry(s * f + d * (1.0 - f));
    }
    for (int level = 0; level < kAddLevels; ++level) {
        const double f = level * (1.0 / kFullLevel);
        for (int s = 0; s < kChannelValues; ++s) {
            for (int d = 0; d < kChannelValues; ++d) {
                // Above 32 the level blends the source toward white instead.
                const double v = level <= kFullLevel ? d + s * f : kMaxChannel * (f - 1.0) + s * (2.0 - f);
                // At level 48 f is 1.5, so source 10 gives 31 * 0.5 + 10 * 0.5 = 20.5, stored as
                // 20.
                AddTable[level][s][d] = ToEntry(v);
            }
        }
    }
    for (int level = 0; level < kBlendLevels; ++level) {
        const double f = level * (1.0 / kFullLevel);
        for (int s = 0; s < kChannelValues; ++s)
            for (int d = 0; d < kChannelValues; ++d) SubTable[level][s][d] = ToEntry(d - s * f);
    }
    for (uint32_t c = 0; c < static_cast<uint32_t>(kColourCount); ++c)
        SpreadTable[c] = (c & 0x1F) | ((c >> 5) & 0x1F) << 10 | ((c >> 10) & 0x1F) << 20;
    MmxPresent = g_mmxProbe ? g_mmxProbe() : CpuHasMmx();
    // A rebuild discards an earlier SetPixelMmx choice.
    MmxEnabled = MmxPresent;
}

void InitPixelTables() {
    BuildPixelTables();
}

void SetPixelMmx(int32_t on) {
    if (MmxPresent) MmxEnabled = on;
}

// The initialisers save both flags before BuildPixelTables overwrites them.
ScopedMmxProbe::ScopedMmxProbe(int (*probe)()) : present_(MmxPresent), enabled_(MmxEnabled) {
    SetMmxProbe(probe);
    BuildPixelTables();
}

// The flags are put back directly; the table contents do not depend on the probe, so no rebuild is
// needed.
ScopedMmxProbe::~ScopedMmxProbe() {
    SetMmxProbe(nullptr);
    MmxPresent = present_;
    MmxEnabled = enabled_;
}
