#pragma once
#include <array>
#include <cstdint>

#include "render16/BlitParams.h"

// A row kernel of Surface16::Blt. It draws width x height pixels (both at
// least 1), row after row from the first; after each row but the last every
// pointer advances by its pitch in bytes (negative for bottom-up surfaces).
// rule and rulePitch are read only by the rule operations.
using PixelKernel = void (*)(uint16_t* dst, const uint16_t* src, const uint16_t* rule, int32_t width,
                             const BlitParams* params, int32_t dstPitch, int32_t srcPitch, int32_t rulePitch,
                             int32_t height);

// Indexed by the low byte of the flags a blit would use, FlagMode * 16 +
// PixelOp; the entries of operations that have no kernel are null. The plain
// table holds general-purpose kernels, the MMX table kernels that draw four
// pixels per step and leave the MMX state in use (the caller ends it).
constexpr uint32_t kPixelKernelCount = FlagMode::Count * PixelOp::Count;
// The flags' bits that index a table: the whole low byte, so flag modes 4 to
// 15 fall outside it.
constexpr uint32_t kPixelKernelIndexBits = 0xFF;
using PixelKernelTable = std::array<PixelKernel, kPixelKernelCount>;
extern PixelKernelTable PixelKernelTablePlain;
extern PixelKernelTable PixelKernelTableMmx;
