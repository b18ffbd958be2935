#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "draw/jit/CodeBuffer.h"
#include "draw/jit/ComposedRoutine.h"
#include "draw/jit/JitBlitArgs.h"
#include "draw/jit/X64Emitter.h"

// The effect blitter of a 32-bit surface. For the flags of a request it
// composes one loop (load, grey, tint, blend mode or compositing, channel
// mask, store, advance) as x86-64 code in its buffer and runs it; the code is
// kept and reused while the cache key (effective flags, stretched, mirrored in
// x) stays the same. Where the system refuses executable memory the same loop
// runs as ComposedRoutine, its portable twin.
class JitBlitter final : public CodeBuffer {
public:
    int Blit(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) override;

    // Write the 1:1 and the stretched loop for effective flags; the byte count,
    // or 0 when the code does not fit in capacity bytes. The code is a function
    // void(JitBlitArgs*) of the System V convention.
    static size_t Generate(uint8_t* buffer, size_t capacity, uint32_t flags, bool mirroredX);
    static size_t GenerateStretched(uint8_t* buffer, size_t capacity, uint32_t flags, bool mirroredX);
    // The per-pixel steps: source lanes in xmm0, v in edx (the source alpha
    // with DrawSourceAlpha, already through MulTable unless DrawDestAlpha;
    // else the opacity), destination at [rdi]; stores the pixel.
    static void EmitPixelStep(x64::Emitter& e, uint32_t flags);
    // jnz to target: 0x0F 0x85 and target - (cursor + 6); returns the cursor
    // past the six bytes.
    static uint8_t* EmitBranch(uint8_t* cursor, const uint8_t* target);

    // How many loops this blitter has composed (for tests and statistics).
    int Generations() const { return generations_.load(); }
    // False once the system refused executable memory (the composed routine
    // runs instead), or on processors this generator does not know.
    bool RunsGeneratedCode() const { return !composedOnly_.load(); }

private:
    uint32_t keyFlags_ = 0;  // no request has flags 0: DrawEffect is always set
    int keyStretched_ = 0;
    int keyMirroredX_ = 0;
    bool codeReady_ = false;  // the buffer holds the key's code and is executable
    std::atomic<int> generations_{0};
    std::atomic<bool> composedOnly_ {
#if defined(__x86_64__)
        false
#else
        true
#endif
    };
    ComposedRoutine composed_;
};
