#pragma once
#include <cstdint>

// Writes the low 16 bits of value into width pixels of each of height rows,
// the first row at dst, each next one pitch bytes further (pitch may be
// negative). The plain form stores two pixels per 32-bit write.
void FillPixels16(uint16_t* dst, int32_t width, int32_t pitch, uint32_t value, int32_t height);
// The same with four pixels per 64-bit write; leaves the MMX state in use.
void FillPixels16Mmx(uint16_t* dst, int32_t width, int32_t pitch, uint32_t value, int32_t height);
