/*
 * Types strings and record lists through a SurfaceTextWriter and checks how long the typing takes,
 * where the cursor ends and which style is left. Time is simulated: a wait runs the frame step
 * handler, which advances the headless clock by 16 ms, so delays can be checked as exact frame
 * counts. Input bits and the skip flag are global state that cuts those waits short, and the
 * fixture resets them around a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "draw/fonts/GlyphCache.h"
#include "draw/text/TextWriter.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "host/headless/HeadlessClock.h"
#include "support/FakeFonts.h"

namespace {

using testing_support::FakeRasterizer;

// Gives the abstract writer a surface of its own and logs its change notices, a null rectangle as
// all -1. The base is constructed before state, so the surface can be created only in the
// constructor body.
class TestWriter : public SurfaceTextWriter {
public:
    TestWriter(int32_t w, int32_t h) : SurfaceTextWriter(w, h) {
        state.Create(w, h);
        state.SetAntialias(1);
    }
    int32_t Width() override { return state.Width(); }
    int32_t Height() override { return state.Height(); }
    void Hide() override {}
    void Show() override {}
    uint32_t RunClickWait(int, int) override { return 0; }

    DibSurface state{32};
    std::vector<RECT> changed;

protected:
    DibSurface& TextSurface() override { return state; }
    void TextChanged(const RECT* rect) override { changed.push_back(rect ? *rect : RECT{-1, -1, -1, -1}); }
};

// The writer is declared last, so the fake rasterizer and the clock are in place when it is built
// and outlive it. TearDown clears the skip flag source because a test may have pointed it at a
// local variable.
class TypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlyphCache::Instance().Clear();
        InputState = InputStateWords{};
    }
    void TearDown() override {
        InputState = InputStateWords{};
        SetTypingSkipFlagSource(nullptr);
    }

    FakeRasterizer fake;
    host::ScopedFontRasterizer scoped{&fake};
    host::HeadlessClock clock{1000};
    host::ScopedClock scopedClock{&clock};
    int frames = 0;
    ScopedFrameStepHandler step{[this] {
        ++frames;
        clock.Advance(16);
    }};
    TestWriter writer{640, 64};
};

TEST_F(TypingTest, ConstructionDefaults) {
    EXPECT_EQ(writer.style.effects, EffectBold | EffectShadow);
    EXPECT_EQ(writer.style.area.right, 640);
    EXPECT_EQ(writer.style.area.bottom, 64);
    EXPECT_EQ(writer.autoDelay, 0);
    ASSERT_NE(writer.Font(), nullptr);
    EXPECT_STREQ(writer.Font()->description.faceName, "ＭＳ ゴシック");
    EXPECT_EQ(writer.Font()->description.height, -16);
}

TEST_F(TypingTest, SpeedZeroTypesWithinOneFrame) {
    writer.DrawString(nullptr, 0xFFFFFFFF, 0, "漢字abc", nullptr, 0);
    EXPECT_EQ(frames, 0);
    // Two double-byte characters of 16 and three narrow ones of 8 leave the cursor at 56.
    EXPECT_EQ(writer.style.x, 16 * 2 + 8 * 3);
    EXPECT_EQ(writer.state.Font(), writer.Font()) << "the layer's font is selected for typing";
    EXPECT_EQ(writer.changed.size(), 5u);
}

TEST_F(TypingTest, SetSpeedWaitsPerCharacterOverFrames) {
    // The callback lambda captures nothing, so the counter has to be static, and it is reset
    // because it survives a repeated run.
    static int calls;
    calls = 0;
    // 50 ms at 16 ms a frame: 4 frames per character, 3 characters.
    writer.DrawString(
        nullptr, 0xFFFFFFFF, 50, "abc", [](int data) { calls += data; }, 2);
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(calls, 6);
}

// At speed 16 the 'a' waits one frame; the colour, bold, block and speed records add none; the 'b'
// then waits two frames at speed 32. The last two records stay default-constructed, which makes
// them end records.
TEST_F(TypingTest, DelayFollowsCharactersOnly) {
    std::vector<TextRecord> records(8);
    records[0] = TextRecord(RecordChar, 'a');
    records[1] = TextRecord(RecordColor, static_cast<int32_t>(0xFF00FF00u));
    records[2] = TextRecord(RecordBold, 0);
    records[3].SetBlock(std::malloc(8));
    records[4] = TextRecord(RecordSpeed, 32);
    records[5] = TextRecord(RecordChar, 'b');
    writer.DrawRecords(nullptr, 0xFFFFFFFF, 16, records.data(), nullptr, 0);
    EXPECT_EQ(frames, 1 + 2);
    EXPECT_EQ(writer.style.color, 0xFF00FF00u);
    EXPECT_EQ(writer.style.effects, static_cast<uint32_t>(EffectShadow));
    EXPECT_EQ(writer.speed, 32);
}

TEST_F(TypingTest, WaitFlagOffTypesAtOnce) {
    std::vector<TextRecord> records(4);
    records[0] = TextRecord(RecordWait, 0);
    records[1] = TextRecord(RecordChar, 'a');
    records[2] = TextRecord(RecordChar, 'b');
    writer.DrawRecords(nullptr, 0xFFFFFFFF, 100, records.data(), nullptr, 0);
    EXPECT_EQ(frames, 0);
}

TEST_F(TypingTest, HeldKeysAndTheSkipFlagTypeAtOnce) {
    for (uint32_t held : {InputBit::Skip, InputBit::NoWait}) {
        InputState.Held = held;
        writer.DrawString(nullptr, 0xFFFFFFFF, 100, "ab", nullptr, 0);
        EXPECT_EQ(frames, 0) << held;
    }
    // With the keys released, the skip flag alone must suppress the waits. It is read through the
    // pointer during typing, so setting skip to 0 restores them: two characters at 32 ms take 2
    // frames each.
    InputState.Held = 0;
    int skip = 1;
    int* skipPointer = &skip;
    SetTypingSkipFlagSource(&skipPointer);
    writer.DrawString(nullptr, 0xFFFFFFFF, 100, "ab", nullptr, 0);
    EXPECT_EQ(frames, 0);
    skip = 0;
    writer.DrawString(nullptr, 0xFFFFFFFF, 32, "ab", nullptr, 0);
    EXPECT_EQ(frames, 4);
}

// Nothing clears Pressed during this test, so the one click ends the waits of both characters
// before a frame runs.
TEST_F(TypingTest, AClickShortensTheWait) {
    InputState.Pressed = InputBit::MouseLeft;
    writer.DrawString(nullptr, 0xFFFFFFFF, 100, "ab", nullptr, 0);
    EXPECT_EQ(frames, 0);
}

// The cursor moves before the wait begins, so x is already 8 when the exception leaves DrawString.
TEST_F(TypingTest, FrameStepThrowingEndsTyping) {
    ScopedFrameStepHandler thrower{[] { throw std::runtime_error("quit"); }};
    EXPECT_THROW(writer.DrawString(nullptr, 0xFFFFFFFF, 50, "abc", nullptr, 0), std::runtime_error);
    EXPECT_EQ(writer.style.x, 8) << "one character typed";
}

// The first drawing makes the surface point at the old font, which SetFont then replaces. Line
// height is size plus spacing, 24 + 6 = 30, and a narrow character advances half the size, 12.
TEST_F(TypingTest, SetFont) {
    writer.DrawString(nullptr, 0xFFFFFFFF, 0, "a", nullptr, 0);
    writer.SetFont(24, 6, nullptr);
    TextFontMetrics m{};
    writer.GetFontMetrics(&m);
    EXPECT_EQ(m.advance, 24);
    EXPECT_EQ(m.lineHeight, 30);
    EXPECT_EQ(writer.state.Font(), writer.Font()) << "never left pointing at the deleted font";
    EXPECT_STREQ(writer.Font()->description.faceName, "ＭＳ ゴシック");
    EXPECT_EQ(writer.Font()->description.height, -24);
    writer.SetCursor(0, 0);
    writer.DrawString(nullptr, 0xFFFFFFFF, 0, "a", nullptr, 0);
    EXPECT_EQ(writer.style.x, 12);
    writer.SetFont(20, 0, "ＭＳ 明朝");
    EXPECT_STREQ(writer.Font()->description.faceName, "ＭＳ 明朝");
}

TEST_F(TypingTest, CursorAndNewLine) {
    writer.SetCursor(40, 16);
    writer.NewLine();
    POINT p{};
    writer.GetCursor(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 32);
    writer.SetStyleFlags(9);
    EXPECT_EQ(writer.GetStyleFlags(), 9u);
    EXPECT_EQ(writer.GetStyleWord(), 0);
}

}  // namespace
