#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "draw/surface/BitmapInfo.h"

// An owned block holding a packed DIB: header, colour table, bottom-up rows.
// The decoders hand their pictures over in one; an empty block is a failure.
class PackedDib {
public:
    PackedDib() = default;
    // Takes over a block from malloc of `size` bytes.
    PackedDib(void* block, size_t size) : data_(static_cast<uint8_t*>(block)), size_(block ? size : 0) {}
    ~PackedDib() { std::free(data_); }
    PackedDib(PackedDib&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    PackedDib& operator=(PackedDib&& other) noexcept {
        if (this != &other) {
            std::free(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    PackedDib(const PackedDib&) = delete;
    PackedDib& operator=(const PackedDib&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    BITMAPINFO* Info() const { return reinterpret_cast<BITMAPINFO*>(data_); }
    BITMAPINFOHEADER* Header() const { return reinterpret_cast<BITMAPINFOHEADER*>(data_); }
    // The pixel rows, right after the header and the colour table.
    uint8_t* Bits() const { return data_ ? data_ + Header()->biSize + DibPaletteBytes(data_) : nullptr; }
    // Gives the block up to the caller, who frees it with std::free.
    uint8_t* Release() {
        size_ = 0;
        return std::exchange(data_, nullptr);
    }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A zero-filled packed DIB with the header filled: the bit count rounded up to
// 1, 4, 8, 24 or 32, positive height (bottom-up), 72 dots per inch, room for
// the colour table of its bit count. Empty when a side is not in 1..16384.
PackedDib CreatePackedDib(int32_t width, int32_t height, int32_t bitCount);
