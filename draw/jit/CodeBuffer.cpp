/*
 * Maps the memory for generated code on first use and switches it between writable and executable.
 * The order is Lock, MakeWritable, write the code, MakeExecutable, run it, Unlock; the lock also
 * guards the flag that records the current protection. The fault setting and the notice flag are
 * atomics shared by all buffers.
 */
#include "draw/jit/CodeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "draw/jit/JitBlitter.h"
#include "draw/jit/NullBlitter.h"

namespace {

std::atomic<int> g_fault{0};
std::atomic<bool> g_refusalSaid{false};

size_t MappingSize() {
    const long page = sysconf(_SC_PAGESIZE);
    const size_t unit = page > 0 ? static_cast<size_t>(page) : 4096;
    // Rounds up to whole pages: 2048 bytes with 4096-byte pages map 4096.
    return (CodeBuffer::kCapacity + unit - 1) / unit * unit;
}

}  // namespace

void SetCodeMemoryFault(CodeMemoryFault fault) {
    g_fault.store(static_cast<int>(fault));
    g_refusalSaid.store(false);
}

CodeMemoryFault GetCodeMemoryFault() {
    return static_cast<CodeMemoryFault>(g_fault.load());
}

CodeBuffer::~CodeBuffer() {
    if (buffer_) munmap(buffer_, mapped_);
}

uint8_t* CodeBuffer::Lock() {
    lock_.lock();
    // A failed mapping leaves buffer_ null, so the next Lock tries again.
    if (!buffer_ && GetCodeMemoryFault() != CodeMemoryFault::NoMemory) {
        const size_t size = MappingSize();
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            buffer_ = static_cast<uint8_t*>(p);
            mapped_ = size;
            executable_ = false;
        }
    }
    return buffer_;
}

void CodeBuffer::Unlock() {
    lock_.unlock();
}

bool CodeBuffer::MakeWritable() {
    if (!buffer_) return false;
    if (!executable_) return true;
    if (mprotect(buffer_, mapped_, PROT_READ | PROT_WRITE) != 0) return false;
    executable_ = false;
    return true;
}

bool CodeBuffer::MakeExecutable() {
    if (!buffer_) return false;
    if (executable_) return true;
    if (GetCodeMemoryFault() == CodeMemoryFault::NoExecute) return false;
    // Processors whose instruction cache does not follow data writes could otherwise run stale
    // instructions.
    __builtin___clear_cache(reinterpret_cast<char*>(buffer_), reinterpret_cast<char*>(buffer_ + kCapacity));
    if (mprotect(buffer_, mapped_, PROT_READ | PROT_EXEC) != 0) return false;
    executable_ = true;
    return true;
}

bool CodeBuffer::ClaimRefusalNotice() {
    // The exchange reads and sets in one step, so of two threads refused together just one gets
    // true.
    return !g_refusalSaid.exchange(true);
}

std::unique_ptr<CodeBuffer> CreateEffectBlitter(int32_t bitCount) {
    if (bitCount == 8) return std::make_unique<NullBlitter>();
    return std::make_unique<JitBlitter>();
}
