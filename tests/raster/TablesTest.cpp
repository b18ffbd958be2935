/*
 * Guards the pixel lookup tables in three ways. A hash over each table's bytes pins its contents,
 * hand-picked entries show values a reader can check, and the two composite tables are recomputed
 * for all 65,536 index pairs. The hashes tell only that something changed, so the other two tests
 * help to find out what.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "draw/raster/PixelTables.h"

namespace {

// 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. It sees
// raw memory, so entries wider than a byte are hashed in the machine's byte order. No bytes give
// the starting value.
uint64_t Fnv1a(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

TEST(PixelTables, ChecksumsAreFrozen) {
    struct Case {
        const char* name;
        const void* data;
        size_t size;
        uint64_t expected;
    };
    const Case cases[] = {
        {"SpreadByte", SpreadByte, sizeof SpreadByte, 0x2A4934183164C725ull},
        {"ClampTable", ClampTable, sizeof ClampTable, 0xA6BA0D7E05AB0925ull},
        {"WeightLanes", WeightLanes, sizeof WeightLanes, 0xA1E85E2375A15AEFull},
        {"WeightLanesCut", WeightLanesCut, sizeof WeightLanesCut, 0x398C44A687E7F402ull},
        {"MulTable", MulTable, sizeof MulTable, 0x1CC09B6F9711C88Bull},
        {"OverWeightTable", OverWeightTable, sizeof OverWeightTable, 0x894ADCF07B0FEC5Eull},
        {"OverAlphaTable", OverAlphaTable, sizeof OverAlphaTable, 0x69A1247D0B6E7651ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fnv1a(c.data, c.size), c.expected) << c.name;
    }
}

// The examples the tables are defined by.
TEST(PixelTables, ValueExamples) {
    struct Case {
        const char* what;
        int actual;
        int expected;
    };
    // MulTable rounds to nearest: 128 * 128 / 255 = 64.25 gives 64, and 1 * 128 / 255 = 0.502
    // gives 1. ClampTable is read at value + 768, so its ends 0 and 1791 stand for -768 and 1023.
    const Case cases[] = {
        {"MulTable[255][255]", MulTable[255][255], 255},
        {"MulTable[0][77]", MulTable[0][77], 0},
        {"MulTable[128][128]", MulTable[128][128], 64},
        {"MulTable[1][128]", MulTable[1][128], 1},
        {"OverWeightTable[0][0]", OverWeightTable[0][0], 255},
        {"OverWeightTable[0][77]", OverWeightTable[0][77], 255},
        {"OverWeightTable[1][0]", OverWeightTable[1][0], 0},
        {"OverWeightTable[255][0]", OverWeightTable[255][0], 0},
        {"OverWeightTable[255][128]", OverWeightTable[255][128], 128},
        {"OverWeightTable[0][255]", OverWeightTable[0][255], 255},
        {"OverWeightTable[255][255]", OverWeightTable[255][255], 255},
        {"OverWeightTable[21][255] (rounded down)", OverWeightTable[21][255], 254},
        {"OverAlphaTable[0][77]", OverAlphaTable[0][77], 77},
        {"OverAlphaTable[255][3]", OverAlphaTable[255][3], 255},
        {"ClampTable[768 - 5]", ClampTable[768 - 5], 0},
        {"ClampTable[768 + 300]", ClampTable[768 + 300], 255},
        {"ClampTable[768 + 77]", ClampTable[768 + 77], 77},
        {"ClampTable[0]", ClampTable[0], 0},
        {"ClampTable[1791]", ClampTable[1791], 255},
        {"SpreadByte[0x5A]", static_cast<int>(SpreadByte[0x5A] == 0x5A5A5A5Au), 1},
        {"MixWeight(0)", static_cast<int>(MixWeight(0)), 0},
        {"MixWeight(1)", static_cast<int>(MixWeight(1)), 2},
        {"MixWeight(255)", static_cast<int>(MixWeight(255)), 256},
        {"WeightLanes[7] alpha lane", static_cast<int>(WeightLanes[7] >> 48), 0},
        {"WeightLanes[7] red lane", static_cast<int>((WeightLanes[7] >> 32) & 0xFFFF), 8},
        {"WeightLanesCut[2]", static_cast<int>(WeightLanesCut[2] != 0), 0},
        {"WeightLanesCut[3]", static_cast<int>(WeightLanesCut[3] & 0xFFFF), 4},
        {"Luma(255, 255, 255)", static_cast<int>(Luma(255, 255, 255)), 255},
        {"Luma(0, 0, 255)", static_cast<int>(Luma(0, 0, 255)), 76},
        {"Luma(255, 0, 0)", static_cast<int>(Luma(255, 0, 0)), 29},
        {"LumaMmx(255, 0, 0)", static_cast<int>(LumaMmx(255, 0, 0)), 28},
        {"LumaMmx(0, 0, 255)", static_cast<int>(LumaMmx(0, 0, 255)), 76},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The composite tables against their formulas everywhere.
TEST(PixelTables, CompositeTablesFollowTheirRules) {
    for (int d = 0; d < 256; ++d) {
        for (int s = 0; s < 256; ++s) {
            // The division truncates after the multiplication: d = 128, s = 128 gives 128 + 16256
            // / 255 = 191. ASSERT stops at the first wrong pair instead of reporting thousands.
            ASSERT_EQ(OverAlphaTable[d][s], std::min(255, d + s * (255 - d) / 255)) << d << "," << s;
            // With d = 0 and s = 0 the share below would be 0 / 0, so this row is checked apart.
            if (d == 0) {
                ASSERT_EQ(OverWeightTable[d][s], 255);
            } else {
                // Within one of the exact share (only rounding may differ).
                const double exact = 255.0 * s / (s + d - s * d / 255.0);
                // For d = 21, s = 255 the exact share is 255 and the table holds 254, hence the
                // tolerance of one.
                ASSERT_NEAR(OverWeightTable[d][s], std::min(255.0, exact), 1.0) << d << "," << s;
            }
        }
    }
}

}  // namespace
