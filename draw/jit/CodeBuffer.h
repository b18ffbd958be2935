#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "draw/raster/DrawParams.h"
#include "draw/raster/Geometry.h"
#include "draw/raster/PixelBuffer.h"

// Test switch for the executable memory of the code buffers: NoMemory makes
// every new mapping fail, NoExecute makes the switch to executable fail (as a
// system that forbids generated code would).
enum class CodeMemoryFault : int { None = 0, NoMemory = 1, NoExecute = 2 };
void SetCodeMemoryFault(CodeMemoryFault fault);
CodeMemoryFault GetCodeMemoryFault();

class ScopedCodeMemoryFault {
public:
    explicit ScopedCodeMemoryFault(CodeMemoryFault fault) : saved_(GetCodeMemoryFault()) { SetCodeMemoryFault(fault); }
    ~ScopedCodeMemoryFault() { SetCodeMemoryFault(saved_); }
    ScopedCodeMemoryFault(const ScopedCodeMemoryFault&) = delete;
    ScopedCodeMemoryFault& operator=(const ScopedCodeMemoryFault&) = delete;

private:
    CodeMemoryFault saved_;
};

// The effect blitter of a surface: owns a buffer for generated code and the
// lock that keeps the buffer from being rewritten while its code runs. The
// buffer is mapped on first use and is writable or executable, never both.
class CodeBuffer {
public:
    static constexpr size_t kCapacity = 2048;

    virtual ~CodeBuffer();
    CodeBuffer(const CodeBuffer&) = delete;
    CodeBuffer& operator=(const CodeBuffer&) = delete;

    // Draws an effect request: (destination, destination rectangle before the
    // origin or null, source or null (= the destination), source rectangle
    // (mirrored axes have right < left or bottom < top) or null, block).
    // 1 done (also when nothing was visible), 0 refused.
    virtual int Blit(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) = 0;

protected:
    CodeBuffer() = default;

    // Enters the lock and, on first use, maps kCapacity bytes readable and
    // writable. Returns the buffer, or null when no memory could be had; the
    // lock is held either way until Unlock.
    uint8_t* Lock();
    void Unlock();

    // Switches the buffer (mapped, lock held) to writable or to executable.
    // False when the system refuses; the buffer is then left as it was.
    bool MakeWritable();
    bool MakeExecutable();
    bool Executable() const { return executable_; }

    // True for the first caller in the process (again after each
    // SetCodeMemoryFault): a refusal of executable memory is said once.
    static bool ClaimRefusalNotice();

private:
    std::mutex lock_;
    uint8_t* buffer_ = nullptr;
    size_t mapped_ = 0;
    bool executable_ = false;
};

// The effect blitter of a new surface of the bit count: a NullBlitter for 8
// bits, a JitBlitter otherwise.
std::unique_ptr<CodeBuffer> CreateEffectBlitter(int32_t bitCount);
