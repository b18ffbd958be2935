#include "draw/CodeBuffer.h"

std::unique_ptr<CodeBuffer> CreateEffectBlitter(int32_t /*bitCount*/) {
    // No generated blitter yet: effects are refused on every surface.
    return std::make_unique<NullBlitter>();
}
