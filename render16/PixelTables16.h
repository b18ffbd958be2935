#pragma once
#include <cstdint>

// The lookup tables of the 16-bit table operations and the switch between
// the plain and the MMX kernels. Built once at start-up by InitPixelTables,
// read-only afterwards.

constexpr int kChannelValues = 32;  // a 5-bit channel
constexpr int kMaxChannel = kChannelValues - 1;
constexpr int kBlendLevels = 33;       // levels 0..32
constexpr int kAddLevels = 65;         // levels 0..64: 33..64 lighten toward white
constexpr int kColourCount = 1 << 15;  // 15-bit colours
constexpr int kFullLevel = 32;         // the source counts whole; Brightness leaves it unchanged
constexpr int kWhiteLevel = 64;        // Brightness gives white

// [level][source channel][destination channel].
// BlendTable: floor((s * level + d * (32 - level)) / 32).
extern uint8_t BlendTable[kBlendLevels][kChannelValues][kChannelValues];
// AddTable: min(31, d + floor(s * level / 32)) for levels 0..32;
// floor((31 * (level - 32) + s * (64 - level)) / 32) for 33..64, whatever d.
extern uint8_t AddTable[kAddLevels][kChannelValues][kChannelValues];
// SubTable: max(0, floor((32 * d - s * level) / 32)).
extern uint8_t SubTable[kBlendLevels][kChannelValues][kChannelValues];
// Per 15-bit colour its channels spread into 10-bit groups: blue at bit 0,
// green at bit 10, red at bit 20.
extern uint32_t SpreadTable[kColourCount];

// The processor has MMX (set by BuildPixelTables).
extern int32_t MmxPresent;
// Blt and Fill use the MMX kernels; changed only by SetPixelMmx.
extern int32_t MmxEnabled;

// Fills the four tables, then MmxPresent and MmxEnabled from the processor test.
void BuildPixelTables();
// The start-up entry.
void InitPixelTables();
// Selects the MMX kernels (on != 0) or the plain ones; without MMX the plain
// ones stay.
void SetPixelMmx(int32_t on);
// 1 when the processor has MMX.
int CpuHasMmx();

// Test seam: the processor test BuildPixelTables asks (null: CpuHasMmx).
void SetMmxProbe(int (*probe)());

// Tests: acts as a processor with or without MMX, then restores the probe,
// the tables' flags and the selection.
class ScopedMmxProbe {
public:
    explicit ScopedMmxProbe(int (*probe)());
    ~ScopedMmxProbe();
    ScopedMmxProbe(const ScopedMmxProbe&) = delete;
    ScopedMmxProbe& operator=(const ScopedMmxProbe&) = delete;

private:
    int32_t present_, enabled_;
};

// Tests and benchmarks: SetPixelMmx (on) for the life of the object.
class ScopedPixelMmx {
public:
    explicit ScopedPixelMmx(int32_t on) : saved_(MmxEnabled) { SetPixelMmx(on); }
    ~ScopedPixelMmx() { MmxEnabled = saved_; }
    ScopedPixelMmx(const ScopedPixelMmx&) = delete;
    ScopedPixelMmx& operator=(const ScopedPixelMmx&) = delete;

private:
    int32_t saved_;
};
