/*
 * Unpacks LZSS data, writing each output byte into a ring as well, from which later matches are
 * copied. Input, output and ring each have their own position, and input and output bounds are
 * tested before each access.
 */
#include "foundation/Lzss.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr size_t kRingSize = 4096;
constexpr size_t kMaxMatch = 18;
constexpr size_t kThreshold = 3;
}  // namespace

size_t DecodeLzss(void* out, size_t outSize, const void* in, size_t inSize) {
    auto* dst = static_cast<uint8_t*>(out);
    const auto* src = static_cast<const uint8_t*>(in);
    uint8_t ring[kRingSize];
    std::memset(ring, 0, sizeof ring);
    size_t r = kRingSize - kMaxMatch;
    size_t ip = 0;
    size_t op = 0;
    unsigned flags = 0;
    int itemsLeft = 0;
    while (op < outSize) {
        // One flag byte serves eight items, so the next is read only when its bits are used up.
        if (itemsLeft == 0) {
            if (ip >= inSize) break;
            flags = src[ip++];
            itemsLeft = 8;
        }
        const bool literal = flags & 1;
        flags >>= 1;
        --itemsLeft;
        if (literal) {
            if (ip >= inSize) break;
            uint8_t c = src[ip++];
            dst[op++] = c;
            ring[r] = c;
            r = (r + 1) & (kRingSize - 1);
        } else {
            if (ip + 2 > inSize) break;
            const uint8_t b1 = src[ip];
            const uint8_t b2 = src[ip + 1];
            ip += 2;
            // The high half of b2 gives position bits 8 to 11, the low half the length: bytes 0x34
            // 0x12 mean position 0x134 and length 2 + 3 = 5.
            const size_t position = b1 | ((b2 & 0xF0u) << 4);
            const size_t length = (b2 & 0x0Fu) + kThreshold;
            // Goes byte by byte because a match may read what it has just written: a position one
            // behind r repeats the last byte.
            for (size_t k = 0; k < length && op < outSize; ++k) {
                uint8_t c = ring[(position + k) & (kRingSize - 1)];
                dst[op++] = c;
                ring[r] = c;
                r = (r + 1) & (kRingSize - 1);
            }
        }
    }
    return op;
}
