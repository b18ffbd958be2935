// Typing a full message page: four lines of 23 full-width characters at
// size 32 with shadow, with and without the glyph cache, and in skip mode
// beside one full repaint of the 800 x 600 frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "draw/GlyphCache.h"
#include "draw/RasterOps.h"
#include "draw/TextWriter.h"
#include "platform/host/fonts/FreeTypeRasterizer.h"

namespace {

host::FreeTypeRasterizer& Fonts() {
    static host::FreeTypeRasterizer fonts(ORVELLA_FONT_ALIASES);
    static host::ScopedFontRasterizer installed(&fonts);
    return fonts;
}

class PageWriter : public SurfaceTextWriter {
public:
    PageWriter() : SurfaceTextWriter(760, 150), image(760, 150, 32) { state.SetAntialias(1); }
    int32_t Width() override { return 760; }
    int32_t Height() override { return 150; }
    void Hide() override {}
    void Show() override {}
    uint32_t RunClickWait(int, int) override { return 0; }

    PixelImage image;
    SurfaceText state;

protected:
    PixelBuffer& TextPixels() override { return image.Buffer(); }
    SurfaceText& TextState() override { return state; }
    void TextChanged(const RECT*) override {}
};

// Four lines of 23 different full-width characters.
std::string PageText() {
    const char* pool =
        "吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ何でも薄暗いじめじめした所でニャーニャー泣いていた"
        "事"
        "だけは記憶している吾輩はここで始めて人間というものを見たしかもあとで聞くとそれは書生という人間中で一番獰悪な種"
        "族であ";
    std::string page;
    const char* p = pool;
    for (int line = 0; line < 4; ++line) {
        for (int i = 0; i < 23; ++i) {
            page.append(p, 2);
            p += 2;
        }
        if (line < 3) page += '\n';
    }
    return page;
}

constexpr int kPageGlyphs = 4 * 23;

void TypePage(benchmark::State& state, bool cache, bool skip) {
    Fonts();
    GlyphCache::Instance().SetEnabled(cache);
    GlyphCache::Instance().Clear();
    PageWriter writer;
    writer.SetFont(32, 4, nullptr);
    writer.SetStyleFlags(EffectShadow);
    int skipFlag = skip ? 1 : 0;
    int* skipPointer = &skipFlag;
    SetTypingSkipFlagSource(&skipPointer);
    const std::string page = PageText();
    for (auto _ : state) {
        writer.SetCursor(0, 0);
        writer.DrawString(nullptr, 0xFFFFFFFF, skip ? 30 : 0, page.c_str(), nullptr, 0);
        benchmark::DoNotOptimize(writer.image.Buffer().top);
    }
    SetTypingSkipFlagSource(nullptr);
    GlyphCache::Instance().SetEnabled(true);
    state.SetItemsProcessed(state.iterations() * kPageGlyphs);
    state.counters["glyphs_per_s"] = benchmark::Counter(state.iterations() * kPageGlyphs, benchmark::Counter::kIsRate);
}

void BM_TypePageCached(benchmark::State& state) {
    TypePage(state, true, false);
}
void BM_TypePageUncached(benchmark::State& state) {
    TypePage(state, false, false);
}
void BM_TypePageSkipMode(benchmark::State& state) {
    TypePage(state, true, true);
}

// One repaint of the frame: the background picture copied whole and the
// message window's text layer blended through its alpha.
void BM_FullFrameRepaint(benchmark::State& state) {
    PixelImage frame(800, 600, 32), background(800, 600, 32), layer(760, 150, 32);
    const RasterOps& ops = RasterOpsFor(32);
    DrawParams alpha;
    alpha.flags = DrawSourceAlpha;
    const RECT all{0, 0, 800, 600}, window{20, 430, 780, 580}, layerRect{0, 0, 760, 150};
    for (auto _ : state) {
        ops.Copy(frame.Buffer(), &all, &background.Buffer(), &all, nullptr);
        ops.BlendAlpha(frame.Buffer(), &window, &layer.Buffer(), &layerRect, &alpha);
        benchmark::DoNotOptimize(frame.Buffer().top);
    }
}

BENCHMARK(BM_TypePageCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePageUncached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePageSkipMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrameRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
