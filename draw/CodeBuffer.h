#pragma once
#include <cstdint>
#include <memory>

#include "draw/DrawParams.h"
#include "draw/Geometry.h"
#include "draw/PixelBuffer.h"

// The effect blitter every surface owns: DrawEffect requests go to it. The
// arguments are those of a raster operation; 1 done, 0 not supported.
class CodeBuffer {
public:
    virtual ~CodeBuffer() = default;
    virtual int Blit(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) = 0;
};

// Refuses every request, touching nothing.
class NullBlitter final : public CodeBuffer {
public:
    int Blit(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) override { return 0; }
};

// The effect blitter of a new surface of the bit count. 8-bit surfaces always
// get a NullBlitter; 32-bit surfaces the generated blitter where one exists,
// else a NullBlitter too.
std::unique_ptr<CodeBuffer> CreateEffectBlitter(int32_t bitCount);
