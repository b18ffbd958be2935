// The lookup tables entry by entry against their integer formulas, and the
// switch between the plain and the MMX kernels.
#include <gtest/gtest.h>

#include "Surface16TestUtil.h"
#include "draw/raster/GraphicsEnv.h"

namespace {

// Integer division in C++ rounds towards zero, so negative values are handled apart to round down:
// -1 gives -1, -32 gives -1 and -33 gives -2. Only the subtract formula passes negative values.
int FloorDiv32(int v) {
    return v >= 0 ? v / 32 : -((-v + 31) / 32);
}

TEST(PixelTables, EveryEntryFollowsItsFormula) {
    InitPixelTables();
    for (int level = 0; level <= 64; ++level) {
        for (int s = 0; s < 32; ++s) {
            for (int d = 0; d < 32; ++d) {
                // Up to level 32 the scaled source is added to the destination and capped at 31.
                // Above it the destination drops out and the source fades towards 31, which it
                // reaches at level 64 whatever it was.
                const int add = level <= 32 ? std::min(31, d + FloorDiv32(s * level))
                                            : FloorDiv32(31 * (level - 32) + s * (64 - level));
                ASSERT_EQ(AddTable[level][s][d], add) << "AddTable level " << level << " s " << s << " d " << d;
                // Only the add table is read beyond level 32; the formulas of the other two would
                // have no meaning there.
                if (level > 32) continue;
                ASSERT_EQ(BlendTable[level][s][d], FloorDiv32(s * level + d * (32 - level)))
                    << "BlendTable level " << level << " s " << s << " d " << d;
                // The difference is taken in 32nds before rounding down, so even a small source
                // takes off a whole step: level 1, s 1, d 5 gives 159 / 32 = 4.
                ASSERT_EQ(SubTable[level][s][d], std::max(0, FloorDiv32(32 * d - s * level)))
                    << "SubTable level " << level << " s " << s << " d " << d;
            }
        }
    }
    // These are all the 15-bit colours, without the flag. Each five-bit part moves to its own
    // ten-bit field, which leaves five spare bits above it: 0x1234 has blue 20, green 17 and red
    // 4, and becomes 20 + (17 << 10) + (4 << 20).
    for (uint32_t c = 0; c < 32768; ++c) {
        const uint32_t blue = c % 32, green = c / 32 % 32, red = c / 1024;
        ASSERT_EQ(SpreadTable[c], blue + (green << 10) + (red << 20)) << Hex(c);
    }
}

TEST(PixelTables, WorkedEntries) {
    InitPixelTables();
    struct Case {
        const char* table;
        int level, s, d, want;
    };
    // The wanted values are written out, so a mistake shared by the tables and the formulas above
    // still shows. Add at level 16 with s 31 and d 20 is 20 + 15 = 35, capped at 31; at level 48
    // with s 0 it is 496 / 32 = 15 for either d.
    const Case cases[] = {
        {"add", 16, 31, 20, 31}, {"add", 16, 10, 3, 8},    {"add", 48, 0, 0, 15},  {"add", 48, 0, 31, 15},
        {"add", 48, 31, 0, 31},  {"add", 64, 0, 0, 31},    {"add", 64, 17, 5, 31}, {"sub", 32, 5, 3, 0},
        {"sub", 32, 3, 5, 2},    {"sub", 1, 1, 0, 0},      {"sub", 1, 1, 5, 4},    {"blend", 0, 31, 7, 7},
        {"blend", 32, 9, 31, 9}, {"blend", 16, 31, 0, 15},
    };
    for (const Case& c : cases) {
        const std::string t = c.table;
        const int got = t == "add"   ? AddTable[c.level][c.s][c.d]
                        : t == "sub" ? SubTable[c.level][c.s][c.d]
                                     : BlendTable[c.level][c.s][c.d];
        EXPECT_EQ(got, c.want) << c.table << " level " << c.level << " s " << c.s << " d " << c.d;
    }
    EXPECT_EQ(SpreadTable[0x7FFF], 31u | 31u << 10 | 31u << 20);
    EXPECT_EQ(SpreadTable[0x0421], 1u | 1u << 10 | 1u << 20);
}

int NoMmx() {
    return 0;
}
int HasMmx() {
    return 1;
}

TEST(PixelMmxSwitch, FollowsTheProcessorTest) {
    InitPixelTables();
    EXPECT_EQ(MmxPresent, CpuHasMmx());
    EXPECT_EQ(MmxEnabled, MmxPresent);
    EXPECT_EQ(CpuHasMmx(), DetectMmx());
}

TEST(PixelMmxSwitch, WithoutMmxThePlainKernelsStay) {
    ScopedMmxProbe probe(NoMmx);
    EXPECT_EQ(MmxPresent, 0);
    EXPECT_EQ(MmxEnabled, 0);
    // Asking for MMX must have no effect while the processor test says there is none.
    SetPixelMmx(1);
    EXPECT_EQ(MmxEnabled, 0);

    // Blt and Fill take the plain forms.
    const uint32_t index = BlitFlags(PixelOp::Copy, FlagMode::Set);
    // The recorder sits in the plain entry and the MMX entry is null, so only the right choice of
    // table can count a call. Both entries are put back when the test ends.
    ScopedKernelEntry plain(PixelKernelTablePlain, index, RecordingKernel);
    ScopedKernelEntry mmx(PixelKernelTableMmx, index, nullptr);
    // The record is global and its count adds up, so it must be cleared before the blit.
    g_kernelCall = KernelCall();
    auto s = MakeSurface(4, 4), d = MakeSurface(4, 4);
    BlitParams p;
    p.flags = index;
    EXPECT_EQ(d->Blt(0, 0, s.get(), nullptr, nullptr, &p), 1);
    EXPECT_EQ(g_kernelCall.calls, 1);
}

TEST(PixelMmxSwitch, WithMmxTheSwitchChoosesTheTable) {
    ScopedMmxProbe probe(HasMmx);
    EXPECT_EQ(MmxEnabled, 1);
    const uint32_t index = BlitFlags(PixelOp::Xor, FlagMode::Clear);
    auto s = MakeSurface(4, 4), d = MakeSurface(4, 4);
    BlitParams p;
    p.flags = index;
    for (int32_t on : {0, 1}) {
        SetPixelMmx(on);
        EXPECT_EQ(MmxEnabled, on);
        // Both replacements live for one pass of the loop, so the real kernels are back before the
        // two tables swap roles.
        ScopedKernelEntry chosen(on ? PixelKernelTableMmx : PixelKernelTablePlain, index, RecordingKernel);
        ScopedKernelEntry other(on ? PixelKernelTablePlain : PixelKernelTableMmx, index, nullptr);
        g_kernelCall = KernelCall();
        EXPECT_EQ(d->Blt(0, 0, s.get(), nullptr, nullptr, &p), 1) << "mmx " << on;
        EXPECT_EQ(g_kernelCall.calls, 1) << "mmx " << on;
    }
}

}  // namespace
