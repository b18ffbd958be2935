#pragma once
#include "draw/jit/CodeBuffer.h"

// The effect blitter of an 8-bit surface: refuses every request and never
// maps a buffer.
class NullBlitter final : public CodeBuffer {
public:
    int Blit(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) override;
};
