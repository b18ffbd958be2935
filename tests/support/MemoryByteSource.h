// A byte source over bytes already in memory, for harnesses and benchmarks
// that must read a stream without a file. The bytes outlive the source.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/ByteSource.h"

class MemoryByteSource : public RefCounted<ByteSource> {
public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    // Open and Close only move back to the start.
    int Open(const char*) override {
        position_ = 0;
        return 1;
    }
    int Close() override {
        position_ = 0;
        return 1;
    }
    size_t Read(void* destination, size_t n) override {
        if (position_ >= bytes_.size()) return 0;
        const size_t got = std::min(n, bytes_.size() - position_);
        std::memcpy(destination, bytes_.data() + position_, got);
        position_ += got;
        return got;
    }
    int64_t Seek(int64_t offset, int origin) override {
        const auto size = static_cast<int64_t>(bytes_.size());
        const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(position_) : size;
        if (origin < 0 || origin > 2 || offset > size || offset < -size || base + offset < 0 || base + offset > size)
            return -1;
        position_ = static_cast<size_t>(base + offset);
        return base + offset;
    }
    int64_t Tell() override { return static_cast<int64_t>(position_); }
    uint64_t GetSize() override { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};
