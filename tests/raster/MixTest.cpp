/*
 * Compares the plain and MMX pixel mixes with a reference worked out in ordinary integers, then
 * pins the end weights. The MMX path runs through Unpack, MixLanes and Pack, and needs _mm_empty
 * before floating-point code runs again.
 */
#include <gtest/gtest.h>

#include "draw/raster/PixelMath.h"

namespace {

// Rounds towards minus infinity, where C++ division truncates towards zero: -1 gives -1, not 0, so
// a falling channel takes the same floor as a rising one.
int FloorDiv256(int v) {
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

// The mix rule over every destination, source and weight, in both forms, with
// neighbouring channels moving in opposite directions.
TEST(Mix, ExhaustiveBothForms) {
    for (int v = 0; v < 256; ++v) {
        const uint32_t w = MixWeight(v);
        const __m64 lanes = pixel::Lanes(WeightLanes[v]);
        for (int d = 0; d < 256; ++d) {
            for (int s = 0; s < 256; ++s) {
                const uint32_t up = d + FloorDiv256((s - d) * static_cast<int>(w));
                const uint32_t down = s + FloorDiv256((d - s) * static_cast<int>(w));
                const uint32_t D = 0x5A000000u | (d << 16) | (s << 8) | d;
                const uint32_t S = 0xA5000000u | (s << 16) | (d << 8) | s;
                const uint32_t expected = 0x5A000000u | (up << 16) | (down << 8) | up;
                const uint32_t plain = pixel::Mix(D, S, w);
                const uint32_t mmx = pixel::Pack(pixel::MixLanes(pixel::Unpack(D), pixel::Unpack(S), lanes));
                if (plain != expected || mmx != expected) {
                    // FAIL leaves the function, so the MMX state has to be cleared here as well.
                    _mm_empty();
                    FAIL() << "d=" << d << " s=" << s << " v=" << v << " plain=" << std::hex << plain << " mmx=" << mmx
                           << " expected=" << expected;
                }
            }
        }
    }
    _mm_empty();
}

TEST(Mix, Endpoints) {
    EXPECT_EQ(pixel::Mix(0x11223344, 0xFFAABBCC, MixWeight(255)), 0x11AABBCCu);
    EXPECT_EQ(pixel::Mix(0x11223344, 0xFFAABBCC, MixWeight(0)), 0x11223344u);
    EXPECT_EQ(MixWeight(1), 2u);
}

}  // namespace
