#pragma once
#include <cstdint>

// The lookup tables shared by every 32-bit kernel, built once before main by a
// static initialiser (see PixelTables.cpp) and read-only afterwards.

// Entry i = i * 0x01010101 (the byte in all four bytes).
extern uint32_t SpreadByte[256];
// 768 zeros, 0..255, 768 x 255: ClampTable[768 + v] clamps v in -768..1023.
extern uint8_t ClampTable[1792];
constexpr int kClampBias = 768;
// Mix weights as four 16-bit lanes (blue, green, red, alpha): entry 0 is all
// zero, entry v >= 1 is (v + 1, v + 1, v + 1, 0). The low 16 bits are the
// weight w of the plain kernels.
extern uint64_t WeightLanes[256];
// As WeightLanes but entries 0, 1 and 2 are zero.
extern uint64_t WeightLanesCut[256];
// [i][j] = (i * j + 127) / 255.
extern uint8_t MulTable[256][256];
// [destination alpha][source alpha]: the source's share of a composite colour.
extern uint8_t OverWeightTable[256][256];
// [destination alpha][source alpha]: the alpha of source over destination.
extern uint8_t OverAlphaTable[256][256];

// Fills all seven tables (idempotent; the static initialiser calls it).
void BuildBlendTables();

// The weight w of a mix for v in 0..255 (0 for v = 0, else v + 1).
inline uint32_t MixWeight(uint32_t v) {
    return static_cast<uint32_t>(WeightLanes[v] & 0xFFFF);
}

// The grey value of a blue, green, red triple; the factors add up to 2^24.
inline uint32_t Luma(uint32_t blue, uint32_t green, uint32_t red) {
    return (blue * 0x1D4E5Eu + green * 0x962C23u + red * 0x4C857Fu) >> 24;
}

// The luma of the MMX kernels and the generated code.
inline uint32_t LumaMmx(uint32_t blue, uint32_t green, uint32_t red) {
    return (29 * blue + 150 * green + 77 * red) >> 8;
}
