#pragma once
#include <cstdint>

#include "draw/JitBlitArgs.h"

// The effect loop of JitBlitter as portable C++: the same steps in the same
// order with the same lane arithmetic as the generated code, so both give the
// same pixels. Configure resolves a cache key's flags into the pixel step and
// the walk once; Run then draws a clipped request described by the block.
class ComposedRoutine {
public:
    using PixelStep = uint32_t (*)(const uint16_t* sourceLanes, uint32_t v, uint32_t destination,
                                   const JitBlitArgs& args);

    void Configure(uint32_t flags, bool stretched, bool mirroredX);
    void Run(JitBlitArgs& args) const;

    // The steps of EmitPixelStep for one pixel: source lanes (blue, green,
    // red, alpha), v (the source alpha read at the load with DrawSourceAlpha,
    // else the opacity) and the destination pixel give the stored pixel.
    static PixelStep StepFor(uint32_t flags);

private:
    enum class Walk { OneToOne, Nearest, Bilinear };
    PixelStep step_ = nullptr;
    Walk walk_ = Walk::OneToOne;
    bool mirroredX_ = false;
    bool sourceAlpha_ = false;
    bool weightFromMul_ = false;  // v = MulTable[opacity][source alpha] at the load
};
