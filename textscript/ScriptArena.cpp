/*
 * Hands out aligned pieces of large heap blocks by moving one pointer forward. Pieces cannot be
 * freed singly; releasing the arena frees every block at once and runs no destructors.
 */
#include "textscript/ScriptArena.h"

#include <cstdint>
#include <new>

void* ScriptArena::Allocate(size_t size, size_t align) noexcept {
    // Rounds up to the alignment, which must be a power of two: with 16, an address ending in 0x09
    // moves to 0x10.
    uintptr_t p = (reinterpret_cast<uintptr_t>(next_) + (align - 1)) & ~(uintptr_t(align) - 1);
    if (next_ && p + size <= reinterpret_cast<uintptr_t>(end_)) {
        next_ = reinterpret_cast<unsigned char*>(p + size);
        return reinterpret_cast<void*>(p);
    }
    // A request larger than a quarter block gets a block of its own, so that
    // the rest of the current block is not wasted.
    size_t blockSize = size + align > kBlockSize / 4 ? size + align : kBlockSize;
    try {
        blocks_.reserve(blocks_.size() + 1);
        std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[blockSize]);
        if (!block) return nullptr;
        unsigned char* base = block.get();
        blocks_.push_back(std::move(block));
        reserved_ += blockSize;
        p = (reinterpret_cast<uintptr_t>(base) + (align - 1)) & ~(uintptr_t(align) - 1);
        // A block made for one large request leaves the current block in place for later small
        // ones.
        if (blockSize == kBlockSize) {
            next_ = reinterpret_cast<unsigned char*>(p + size);
            end_ = base + blockSize;
        }
        return reinterpret_cast<void*>(p);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ScriptArena::Release() noexcept {
    blocks_.clear();
    next_ = end_ = nullptr;
    reserved_ = 0;
}
