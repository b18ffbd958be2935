// Typing a full message page: four lines of 23 full-width characters at
// size 32 with shadow, with and without the glyph cache, and in skip mode
// beside one full repaint of the 800 x 600 frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/fonts/GlyphCache.h"
#include "draw/text/MessageWindow.h"
#include "draw/text/TextLayer.h"
#include "host/fonts/FreeTypeRasterizer.h"
#include "host/headless/HeadlessFrameSurface.h"

namespace {

host::FreeTypeRasterizer& Fonts() {
    static host::FreeTypeRasterizer fonts(ORVELLA_FONT_ALIASES);
    static host::ScopedFontRasterizer installed(&fonts);
    return fonts;
}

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
    // The text layer of a message window: its typing invalidates as it goes.
    auto* layer = new TextLayer(760, 160);
    TextLayer& writer = *layer;
    writer.SetFont(32, 4, nullptr);
    writer.SetStyleFlags(EffectShadow);
    int skipFlag = skip ? 1 : 0;
    int* skipPointer = &skipFlag;
    SetTypingSkipFlagSource(&skipPointer);
    const std::string page = PageText();
    for (auto _ : state) {
        writer.SetCursor(0, 0);
        writer.DrawString(nullptr, 0xFFFFFFFF, skip ? 30 : 0, page.c_str(), nullptr, 0);
        benchmark::DoNotOptimize(writer.Canvas().Buffer().top);
    }
    SetTypingSkipFlagSource(nullptr);
    layer->Destroy();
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

// One full repaint of the 800 x 600 frame through the display tree: a
// background picture, the message window's half-transparent frame and its
// text layer (with the page typed on it), presented to a headless window.
void BM_FullFrameRepaint(benchmark::State& state) {
    Fonts();
    host::HeadlessFrameSurface window(800, 600);
    RootWindowObject root;
    root.View().Attach(&window);
    DibSurface background(32);
    background.Create(800, 600);
    background.Fill(nullptr, 0xFF336699);
    auto* picture = new PictureObject(&background, nullptr);
    root.AddChild(picture);
    auto* message = new MessageWindow(800, 200, 20, 20, 20, 20);
    root.AddChild(message);
    message->SetPosition(0, 400);
    message->text->SetFont(32, 4, nullptr);
    message->text->SetStyleFlags(EffectShadow);
    const std::string page = PageText();
    message->text->DrawString(nullptr, 0xFFFFFFFF, 0, page.c_str(), nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(root.View().RenderFrame(nullptr, 1));
    root.Close();
}

BENCHMARK(BM_TypePageCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePageUncached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePageSkipMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrameRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
