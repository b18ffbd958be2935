#pragma once
#include <cstddef>
#include <memory>
#include <vector>

// Bump allocator for the compiled form of a script: command nodes, their
// arguments, expressions and texts are made once by the compiler and live
// exactly as long as their group, so they are released all together. Blocks
// carry no per-allocation header, which keeps a compiled script small.
class ScriptArena {
public:
    static constexpr size_t kBlockSize = 64 * 1024;

    ScriptArena() = default;
    ScriptArena(const ScriptArena&) = delete;
    ScriptArena& operator=(const ScriptArena&) = delete;

    // Null when the memory cannot be had.
    void* Allocate(size_t size, size_t align = alignof(std::max_align_t)) noexcept;

    // Bytes taken from the heap for blocks.
    size_t Reserved() const { return reserved_; }

    void Release() noexcept;

private:
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
    size_t reserved_ = 0;
};
