#pragma once
#include <cstdint>

#include "draw/jit/JitBlitArgs.h"

// The effect loop of JitBlitter as portable C++: the same steps in the same
// order with the same lane arithmetic as the generated code, so both give the
// same pixels. Configure resolves a cache key's flags into the pixel step and
// the walk once; Run then draws a clipped request described by the block.
class ComposedRoutine {
public:
    // The steps of EmitPixelStep over a run of samples (each a pixel; a
    // bilinear sample packs losslessly, its lanes being bytes) and as many
    // destination pixels.
    using RowStep = void (*)(const uint32_t* samples, uint8_t* dst, int32_t count, const JitBlitArgs& args);

    void Configure(uint32_t flags, bool stretched, bool mirroredX);
    void Run(JitBlitArgs& args) const;

    static RowStep StepFor(uint32_t flags);

private:
    enum class Walk { OneToOne, Nearest, Bilinear };
    RowStep step_ = nullptr;
    Walk walk_ = Walk::OneToOne;
    bool mirroredX_ = false;
    bool sourceAlpha_ = false;
};
