/*
 * Checks how a set of draw flags is turned into a slot, and what a slot returns when it draws, has
 * nothing to do or refuses. A result of 1 covers both drawing and having nothing visible to draw,
 * while 0 is a refusal. The refusal tests paint a destination, save its pixels, make the call and
 * compare, so the return value and the untouched pixels are checked together. The environment
 * tests share one process-wide GraphicsEnv, so those that need a fresh state reset its work
 * surface or destroy the instance first.
 */
#include <gtest/gtest.h>

#include "draw/raster/GraphicsEnv.h"
#include "draw/raster/RasterOps.h"
#include "foundation/ExceptionHandle.h"
#include "host/ProgramDirectory.h"
#include "raster/RasterTestUtil.h"

namespace {

// The table fixes the precedence between flags that occur together, and the sweep after it checks
// the range of the result. The sweep steps by 0x10, which leaves the low four bits zero, where the
// blend mode is passed, and so visits 0x80000 / 0x10 = 32768 flag sets.
TEST(Dispatch, SlotSelection) {
    struct Case {
        uint32_t flags;
        int slot;
    };
    // Several rows differ by one flag to show which one decides. With DrawColor, DrawSourceAlpha
    // and DrawBlur the slot is SlotColorBlurredMask; adding DrawDestAlpha gives
    // SlotColorMaskComposite, and dropping DrawBlur gives SlotColorMask. Transition wins over
    // blur, and either alpha flag wins over DrawChannels when DrawColor is absent.
    const Case cases[] = {
        {0, SlotCopy},
        {DrawOpacity, SlotBlend},
        {DrawBilinear | DrawMirrorX, SlotBlend},
        {DrawColor | DrawDestAlpha | DrawSourceAlpha | DrawBlur, SlotColorMaskComposite},
        {DrawColor | DrawBlur | DrawSourceAlpha, SlotColorBlurredMask},
        {DrawColor | DrawSourceAlpha, SlotColorMask},
        {DrawColor | DrawDestAlpha, SlotFillComposite},
        {DrawColor | DrawChannels, SlotFillChannels},
        {DrawColor, SlotFillBlend},
        {0x40, SlotBlend},
        {DrawTransition | DrawBlur | DrawSourceAlpha, SlotTransition},
        {DrawBlur | DrawDestAlpha, SlotBlur},
        {DrawDestAlpha | DrawSourceAlpha, SlotCompositeAlpha},
        {DrawSourceAlpha | DrawChannels, SlotBlendAlpha},
        {DrawDestAlpha | DrawChannels, SlotComposite},
        {DrawChannels, SlotCopyChannels},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectRasterSlot(c.flags), c.slot) << std::hex << c.flags;
    // The filters and the plain fill are never picked.
    for (uint32_t flags = 0; flags < 0x80000; flags += 0x10)
        ASSERT_TRUE(SelectRasterSlot(flags) != SlotFill && SelectRasterSlot(flags) < SlotGrayscale);
}

struct Refusal {
    const char* what;
    int slot;
    uint32_t flags;
    int32_t opacity;
    // The top byte is the colour's alpha, so 0x00FFFFFF is fully transparent. Transition rows pass
    // their level here instead, as in 100.
    uint32_t color;
    // True passes the 8-bit picture as the source, false the 32-bit one, so a row can offer a slot
    // the depth it does not take.
    bool mask;
    int result;
};

// Results, and that a refusal (and opacity 0) leaves every pixel alone.
TEST(Dispatch, RefusalTable) {
    // Opacity 0 is a valid request that changes nothing and returns 1, while -1, 256 and 300 are
    // out of range and return 0. The fill and colour mask rows with mode 7 use alpha 0x80, because
    // a transparent colour could end the call early with 1 and hide the refusal.
    const Refusal cases[] = {
        {"blend opacity 0", SlotBlend, DrawOpacity, 0, 0, false, 1},
        {"blend opacity 256", SlotBlend, DrawOpacity, 256, 0, false, 0},
        {"blend opacity -1", SlotBlend, DrawOpacity, -1, 0, false, 0},
        {"blend mode 7", SlotBlend, 7, 0, 0, false, 0},
        {"blend alpha opacity 0", SlotBlendAlpha, DrawSourceAlpha | DrawOpacity, 0, 0, false, 1},
        {"blend alpha opacity 256", SlotBlendAlpha, DrawSourceAlpha | DrawOpacity, 256, 0, false, 0},
        {"blend alpha mode 7", SlotBlendAlpha, DrawSourceAlpha | 7, 0, 0, false, 0},
        {"fill blend mode 7", SlotFillBlend, DrawColor | 7, 0, 0x80FFFFFF, false, 0},
        {"fill blend transparent", SlotFillBlend, DrawColor, 0, 0x00FFFFFF, false, 1},
        {"colour mask mode 7", SlotColorMask, DrawColor | DrawSourceAlpha | 7, 0, 0x80FFFFFF, true, 0},
        {"colour mask of a 32-bit source", SlotColorMask, DrawColor | DrawSourceAlpha, 0, 0x80FFFFFF, false, 0},
        {"composite mode 1", SlotComposite, DrawDestAlpha | 1, 0, 0, false, 0},
        {"composite opacity 0", SlotComposite, DrawDestAlpha | DrawOpacity, 0, 0, false, 1},
        {"composite alpha opacity 300", SlotCompositeAlpha, DrawDestAlpha | DrawSourceAlpha | DrawOpacity, 300, 0,
         false, 0},
        {"composite of a mask", SlotComposite, DrawDestAlpha, 0, 0, true, 0},
        {"fill composite mode 2", SlotFillComposite, DrawColor | DrawDestAlpha | 2, 0, 0xFF000000, false, 0},
        {"mask composite of 32 bits", SlotColorMaskComposite, 0x8E0, 0, 0xFF000000, false, 0},
        {"mask composite transparent colour", SlotColorMaskComposite, 0x8E0, 0, 0x00FFFFFF, true, 1},
        {"blur mode 3", SlotBlur, DrawBlur | 3, 0, 0, false, 0},
        {"blur opacity 0", SlotBlur, DrawBlur | DrawOpacity, 0, 0, false, 1},
        {"blur of a mask", SlotBlur, DrawBlur, 0, 0, true, 0},
        {"transition mode 7", SlotTransition, DrawTransition | 7, 0, 100, false, 0},
        {"transition of a mask", SlotTransition, DrawTransition, 0, 100, true, 0},
        {"transition opacity 256", SlotTransition, DrawTransition | DrawOpacity, 256, 100, false, 0},
    };
    for (const Refusal& c : cases) {
        // Fresh pictures for each row keep one case from affecting the next. All three have the
        // same size, so null rectangles never ask for stretching.
        PixelImage d(4, 2, 32), s(4, 2, 32), m(4, 2, 8);
        rt::Paint32(d.Buffer(), 1, rt::AlphaClass::Random);
        rt::Paint32(s.Buffer(), 2, rt::AlphaClass::Random);
        rt::Paint8(m.Buffer(), 3);
        const auto before = rt::Pixels32(d.Buffer());
        DrawParams p{};
        p.flags = c.flags;
        p.opacity = c.opacity;
        p.color = c.color;
        p.blurRadius = 1;
        const int result =
            RasterOps32::Instance().Call(c.slot, d.Buffer(), nullptr, c.mask ? &m.Buffer() : &s.Buffer(), nullptr, &p);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(rt::Pixels32(d.Buffer()), before) << c.what;
    }
}

// The 8-bit set must answer 0 for these slots by number, and also when the filters are called
// directly, since those take a rectangle and a point instead of the common slot arguments.
TEST(Dispatch, EightBitUnsupportedSlots) {
    PixelImage d(4, 2, 8), s(4, 2, 8);
    rt::Paint8(d.Buffer(), 4);
    const auto before = rt::Pixels8(d.Buffer());
    const DrawParams p{DrawColor | DrawSourceAlpha, 0, 0xFFFFFFFF};
    for (int slot : {3, 5, 6, 7, 8, 9, 12, 13, 14}) {
        EXPECT_EQ(RasterOps8::Instance().Call(slot, d.Buffer(), nullptr, &s.Buffer(), nullptr, &p), 0) << slot;
    }
    const RECT r{0, 0, 4, 2};
    const POINT at{0, 0};
    EXPECT_EQ(RasterOps8::Instance().Grayscale(d.Buffer(), &r, s.Buffer(), &at, &p), 0);
    EXPECT_EQ(RasterOps8::Instance().GainOffset(d.Buffer(), &r, s.Buffer(), &at, &p), 0);
    EXPECT_EQ(RasterOps8::Instance().AdjustHls(d.Buffer(), &r, s.Buffer(), &at, &p), 0);
    EXPECT_EQ(RasterOps8::Instance().Invert(d.Buffer(), &r, s.Buffer(), &at, &p), 0);
    EXPECT_EQ(RasterOps::Unsupported(d.Buffer(), &r, &s.Buffer(), &r, &p), 0);
    EXPECT_EQ(RasterOps8::Instance().Call(SlotGrayscale, d.Buffer(), nullptr, &s.Buffer(), nullptr, &p), 0);
    const DrawParams blendMode7{7};
    EXPECT_EQ(RasterOps8::Instance().Blend(d.Buffer(), nullptr, &s.Buffer(), nullptr, &blendMode7), 0);
    // The colour has zero alpha, yet 0 is expected and not the 1 a transparent fill gives in the
    // 32-bit table.
    const DrawParams fillMode7{DrawColor | 7, 0, 0x00000000};
    EXPECT_EQ(RasterOps8::Instance().FillBlend(d.Buffer(), nullptr, nullptr, nullptr, &fillMode7), 0);
    EXPECT_EQ(rt::Pixels8(d.Buffer()), before);
    // Addresses are compared, so RasterOpsFor has to hand out the singletons themselves. The cast
    // gives both pointers the same type.
    EXPECT_EQ(&RasterOpsFor(8), static_cast<const RasterOps*>(&RasterOps8::Instance()));
    EXPECT_EQ(&RasterOpsFor(32), static_cast<const RasterOps*>(&RasterOps32::Instance()));
}

TEST(Dispatch, NothingVisibleIsDone) {
    PixelImage d(4, 4, 32), s(4, 4, 32);
    rt::Paint32(d.Buffer(), 1, rt::AlphaClass::Random);
    const auto before = rt::Pixels32(d.Buffer());
    const RECT clip{0, 0, 2, 2};
    d.Buffer().SetClip(&clip);
    // The clip ends at column and row 2, and this rectangle starts at 3, so their intersection is
    // empty.
    const RECT outside{3, 3, 4, 4};
    // The last value is the opacity. At 128 it is visible, so the result of 1 comes from the
    // clipping and not from the opacity 0 shortcut.
    const DrawParams p{DrawOpacity | DrawForceBlend, 0, 0x80FFFFFF, 0, 0, 0, nullptr, 1, 128};
    for (int slot : {SlotCopy, SlotBlend, SlotBlendAlpha, SlotFill, SlotFillBlend, SlotComposite, SlotBlur}) {
        EXPECT_EQ(RasterOps32::Instance().Call(slot, d.Buffer(), &outside, &s.Buffer(), &outside, &p), 1) << slot;
    }
    EXPECT_EQ(rt::Pixels32(d.Buffer()), before);
}

TEST(Dispatch, NullArgumentsMeanWholeBuffers) {
    PixelImage d(3, 2, 32);
    const DrawParams fill{0, 0, 0x12345678};
    ASSERT_EQ(RasterOps32::Instance().Fill(d.Buffer(), nullptr, nullptr, nullptr, &fill), 1);
    // (2, 1) is the last pixel of a 3 by 2 picture, so it only changes if the null rectangle
    // reached the far corner.
    EXPECT_EQ(d.Buffer().Pixel32(2, 1), 0x12345678u);
    PixelImage s = rt::Solid32(3, 2, 0xFF00FF00);
    ASSERT_EQ(RasterOps32::Instance().Copy(d.Buffer(), nullptr, &s.Buffer(), nullptr, nullptr), 1);
    EXPECT_EQ(d.Buffer().Pixel32(2, 1), 0xFF00FF00u);
    // An empty buffer draws nothing.
    PixelBuffer none;
    // The depth has to be 32, because the 32-bit set refuses other destinations with 0 and the
    // empty case would not be reached.
    none.bitCount = 32;
    EXPECT_EQ(RasterOps32::Instance().Copy(none, nullptr, &s.Buffer(), nullptr, nullptr), 1);
}

// A singleton handed a destination of the other depth refuses instead of
// writing pixels of the wrong size.
TEST(Dispatch, WrongDestinationDepthIsRefused) {
    PixelImage grey = rt::Solid8(8, 2, 0x11), colour = rt::Solid32(8, 2, 0x22222222);
    const DrawParams fill{0, 0, 0xFFFFFFFF};
    for (int slot = 0; slot < 15; ++slot) {
        EXPECT_EQ(RasterOps32::Instance().Call(slot, grey.Buffer(), nullptr, &grey.Buffer(), nullptr, &fill), 0)
            << slot;
        EXPECT_EQ(RasterOps8::Instance().Call(slot, colour.Buffer(), nullptr, &grey.Buffer(), nullptr, &fill), 0)
            << slot;
    }
    for (uint8_t b : rt::Pixels8(grey.Buffer())) ASSERT_EQ(b, 0x11);
    for (uint32_t p : rt::Pixels32(colour.Buffer())) ASSERT_EQ(p, 0x22222222u);
}

TEST(GraphicsEnvironment, FlagsAndForms) {
    GraphicsEnv* env = GraphicsEnv::Instance();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env, GraphicsEnv::Instance());
    EXPECT_EQ(env->mmxInUse, env->mmxPresent);
    EXPECT_EQ(env->use3DNow, env->has3DNow);
    // 3DNow! is never reported without MMX.
    if (!env->mmxPresent) {
        EXPECT_EQ(env->has3DNow, 0);
    }
    {
        // The override lasts until the end of its block, so each block tests one limit without
        // affecting the next.
        ScopedKernelForm plain(KernelForm::Plain);
        EXPECT_EQ(env->Form(), KernelForm::Plain);
        EXPECT_FALSE(env->Use3DNowKernels());
    }
    {
        ScopedKernelForm mmx(KernelForm::Mmx);
        // A form is an upper limit, not a command: asking for MMX on a processor without it yields
        // the plain form.
        EXPECT_EQ(env->Form(), env->mmxInUse ? KernelForm::Mmx : KernelForm::Plain);
    }
    // Both overrides have ended here, so the limit must be back at its widest value.
    EXPECT_EQ(KernelFormLimit(), KernelForm::Avx2);
    // The 3DNow! kernels run only where the processor reports 3DNow!.
    EXPECT_EQ(env->Use3DNowKernels(), env->use3DNow && Have3DNowKernels());
}

TEST(GraphicsEnvironment, WorkSurfaceGrows) {
    GraphicsEnv* env = GraphicsEnv::Instance();
    // An earlier test may have left a larger surface behind, which would make the exact sizes
    // below fail.
    env->workSurface.reset();
    PixelBuffer* first = env->WorkSurface(200, 40);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bitCount, 8);
    EXPECT_EQ(first->width, 200);
    EXPECT_EQ(first->height, 40);
    // The palette is a grey ramp: entry 200 is 0xC8 in each of the three colour bytes.
    EXPECT_EQ(first->colorTable[200], 0x00C8C8C8u);
    // A request that fits both axes gets the existing surface back, still at its old size.
    EXPECT_EQ(env->WorkSurface(100, 20), first);
    // A wider request grows it to the larger of both sizes on each axis, so
    // alternating requests stop reallocating.
    PixelBuffer* wider = env->WorkSurface(300, 10);
    ASSERT_NE(wider, nullptr);
    // The surface was 200 by 40 and the request 300 by 10, so the result is 300 by 40, and both
    // requests fit it from now on.
    EXPECT_EQ(wider->width, 300);
    EXPECT_EQ(wider->height, 40);
    EXPECT_EQ(env->WorkSurface(200, 40), wider);
    EXPECT_EQ(env->WorkSurface(300, 10), wider);
}

// Pointers obtained before DestroyInstance must not be used afterwards, so the instance is fetched
// again. The new one has no work surface until WorkSurface is first called.
TEST(GraphicsEnvironment, DestroyAndRecreate) {
    GraphicsEnv::DestroyInstance();
    GraphicsEnv* env = GraphicsEnv::Instance();
    ASSERT_NE(env, nullptr);
    EXPECT_FALSE(env->workSurface);
    ASSERT_FALSE(env->programDir.empty());
    const char last = env->programDir.back();
    EXPECT_TRUE(last == '/' || last == '\\');
}

// A slash is added only when the path ends in neither kind of separator, so file names can be
// appended directly. An empty path becomes "/".
TEST(GraphicsEnvironment, ProgramDirSeparator) {
    EXPECT_EQ(ProgramDirOf("/opt/game"), "/opt/game/");
    EXPECT_EQ(ProgramDirOf("/opt/game/"), "/opt/game/");
    EXPECT_EQ(ProgramDirOf("C:\\game\\"), "C:\\game\\");
    EXPECT_EQ(ProgramDirOf(""), "/");
}

}  // namespace
