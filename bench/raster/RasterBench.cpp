// Megapixels per second of the hot raster kernels in each form, next to the
// physical limits (memset, memcpy of the same bytes) and pixman's OVER on the
// same pictures. Before timing, the forms' outputs are checked against each
// other; a mismatch ends the run with an error.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CopyBaseline.h"
#include "RunTimes.h"
#include "draw/raster/GraphicsEnv.h"
#include "draw/raster/RasterOps.h"

namespace {

// The program first proves that the kernel forms agree, then registers one benchmark per kernel
// and form, and only then runs them. Painted pictures from a small generator feed the comparison,
// the kernel timings and the pixman references alike. Every benchmark reports megapixels per
// second through SetRate, so kernels, memory limits and pixman share one scale. Targets are
// painted once before each loop, so blends build on their own earlier results.
constexpr int kHeight = 600;
constexpr int kGlyph = 24;  // glyph masks of 24 x 24 pixels
// This table and kFormNames are read with the same index, and main also indexes the names by the
// numeric value of a KernelForm. The order here must therefore follow that of the enumeration.
const KernelForm kForms[] = {KernelForm::Plain, KernelForm::Mmx, KernelForm::Sse2, KernelForm::Avx2};
const char* const kFormNames[] = {"plain", "mmx", "sse2", "avx2"};

// The state is global and moves on with every pixel painted, so a picture depends on what was
// painted before it. CheckForms resets it to get identical pictures for each form.
uint32_t g_seed = 12345;
uint32_t Next() {
    g_seed = g_seed * 1664525u + 1013904223u;
    // Folding the high bits down improves the low ones, which are the weak part of a generator of
    // this kind.
    return g_seed ^ (g_seed >> 15);
}

// A sprite-like picture: half transparent, a quarter opaque, the rest ramps.
void PaintSprite(PixelBuffer& b) {
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            // Bands of 16-pixel squares run diagonally. At y = 0, x = 10 falls in band 0 and is
            // transparent, x = 40 in band 2 and is opaque, and x = 50 in band 3 with alpha 150.
            const int band = ((x / 16) + (y / 16)) % 4;
            const uint32_t alpha = band < 2 ? 0 : band == 2 ? 255 : static_cast<uint32_t>((x * 3 + y) & 0xFF);
            b.Pixel32(x, y) = (alpha << 24) | (Next() & 0x00FFFFFF);
        }
    }
}

void PaintOpaque(PixelBuffer& b) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) b.Pixel32(x, y) = 0xFF000000u | Next();
}

// A glyph-like coverage mask: a ring with soft edges.
void PaintGlyph(PixelBuffer& b) {
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            // Doubled coordinates put the centre on a whole number, so r2 is the square of twice
            // the distance in pixels.
            const int dx = 2 * x - b.width, dy = 2 * y - b.height, r2 = dx * dx + dy * dy;
            // For a 24-pixel glyph inner is 64 and outer 460, radii of about 4 and 10.7 pixels.
            // With the soft edges below, r2 from 104 to 420 gives 255, values within 39 of either
            // limit give 128, and the rest gives 0.
            const int inner = (b.width / 3) * (b.width / 3) * 4 / 4, outer = b.width * b.width * 4 / 5;
            int v = r2 < inner ? 0 : r2 > outer ? 0 : 255;
            if (std::abs(r2 - inner) < 40 || std::abs(r2 - outer) < 40) v = 128;
            b.Pixel8(x, y) = static_cast<uint8_t>(v);
        }
    }
}

enum class Kernel { Fill, Copy, Blend, BlendAlpha255, BlendAlpha128, MaskComposite };

struct Pictures {
    PixelImage dst, src, mask;
    // The target is painted before the source; swapping them would change the pixels of both,
    // since they draw on the same generator.
    explicit Pictures(int width) : dst(width, kHeight, 32), src(width, kHeight, 32), mask(kGlyph, kGlyph, 8) {
        PaintOpaque(dst.Buffer());
        PaintSprite(src.Buffer());
        PaintGlyph(mask.Buffer());
    }
};

// One run of a kernel over the whole picture (glyphs: tiled over it).
void RunKernel(Kernel k, Pictures& p) {
    PixelBuffer& d = p.dst.Buffer();
    const RasterOps& ops = RasterOps32::Instance();
    switch (k) {
        case Kernel::Fill: {
            // DrawParams is filled by position here and in the cases below: the colour is the
            // third value and the opacity the ninth. Reordering its fields would silently change
            // what is measured.
            const DrawParams params{0, 0, 0xFF336699};
            ops.Fill(d, nullptr, nullptr, nullptr, &params);
            break;
        }
        case Kernel::Copy:
            ops.Copy(d, nullptr, &p.src.Buffer(), nullptr, nullptr);
            break;
        case Kernel::Blend: {
            const DrawParams params{DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 128};
            ops.Blend(d, nullptr, &p.src.Buffer(), nullptr, &params);
            break;
        }
        // Both cases share one call and differ only in opacity, so the two timings show what a
        // partial opacity adds to the per-pixel alpha.
        case Kernel::BlendAlpha255:
        case Kernel::BlendAlpha128: {
            const DrawParams params{DrawSourceAlpha | DrawOpacity,         0, 0, 0, 0, 0, nullptr, 0,
                                    k == Kernel::BlendAlpha255 ? 255 : 128};
            ops.BlendAlpha(d, nullptr, &p.src.Buffer(), nullptr, &params);
            break;
        }
        case Kernel::MaskComposite: {
            const DrawParams params{0x8E0, 0, 0xFFF0E0D0};
            // Only whole glyphs are drawn. At width 800 that is 33 columns and 25 rows, leaving
            // the last 8 pixel columns untouched.
            for (int y = 0; y + kGlyph <= d.height; y += kGlyph) {
                for (int x = 0; x + kGlyph <= d.width; x += kGlyph) {
                    const RECT r{x, y, x + kGlyph, y + kGlyph};
                    const RECT m{0, 0, kGlyph, kGlyph};
                    ops.ColorMaskComposite(d, &r, &p.mask.Buffer(), &m, &params);
                }
            }
            break;
        }
    }
}

int64_t PixelsOf(Kernel k, int width) {
    // Counts just the area the glyphs cover: (800 / 24) * 24 * 25 * 24 = 475,200 pixels instead of
    // 480,000. It must stay in step with the loops in RunKernel.
    if (k == Kernel::MaskComposite) return int64_t{(width / kGlyph) * kGlyph} * (kHeight / kGlyph) * kGlyph;
    return int64_t{width} * kHeight;
}

// Takes the pixels of a single iteration; the counter flag multiplies by the number of iterations
// and divides by the time.
void SetRate(benchmark::State& state, int64_t pixels) {
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Kernel(benchmark::State& state, Kernel k, KernelForm form) {
    const int width = static_cast<int>(state.range(0));
    // The compositing canvas is cleared below starting at its last row with a length of stride *
    // -kHeight. That relies on a bottom-up buffer: the stride is negative and the last row has the
    // lowest address.
    Pictures p(width);
    // The canvas of the compositing kernel starts transparent, like a text layer.
    if (k == Kernel::MaskComposite) std::memset(p.dst.Buffer().Row(kHeight - 1), 0, p.dst.Buffer().stride * -kHeight);
    // The form applies until the function returns, so it covers the whole loop, and the setting
    // does not leak into the next benchmark.
    ScopedKernelForm scoped(form);
    for (auto _ : state) {
        RunKernel(k, p);
        benchmark::ClobberMemory();
    }
    SetRate(state, PixelsOf(k, width));
}

void BM_Memset(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * kHeight * 4;
    // The vector is zero-filled on construction, so its pages have already been touched when
    // timing starts.
    std::vector<uint8_t> a(bytes);
    for (auto _ : state) {
        std::memset(a.data(), 0x5A, bytes);
        benchmark::ClobberMemory();
    }
    SetRate(state, state.range(0) * kHeight);
}

void BM_Memcpy(benchmark::State& state) {
    // Bytes are copied, but the rate is given in 32-bit pixels, so that it can be read beside the
    // kernels' figures.
    CopyBlockLoop(state, static_cast<size_t>(state.range(0)) * kHeight * 4);
    SetRate(state, state.range(0) * kHeight);
}

// pixman OVER of the same sprite (premultiplied, as pixman wants it), at full
// opacity or through a solid mask of 128.
void BM_PixmanOver(benchmark::State& state, int opacity) {
    const int width = static_cast<int>(state.range(0));
    Pictures p(width);
    std::vector<uint32_t> src(static_cast<size_t>(width) * kHeight), dst(src.size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t s = p.src.Buffer().Pixel32(x, y), a = s >> 24;
            // Multiplies one channel by alpha and divides by 255 with rounding: 200 at alpha 128
            // gives (25600 + 127) / 255 = 100. Alpha 255 leaves the channel as it is and alpha 0
            // clears it.
            auto pre = [&](int shift) { return ((((s >> shift) & 0xFF) * a + 127) / 255) << shift; };
            src[static_cast<size_t>(y) * width + x] = (a << 24) | pre(16) | pre(8) | pre(0);
            // The target needs no such step, because PaintOpaque gives every pixel alpha 255.
            dst[static_cast<size_t>(y) * width + x] = p.dst.Buffer().Pixel32(x, y);
        }
    }
    // pixman works directly in the memory passed to it, so both vectors must outlive the images.
    // The stride is given in bytes.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, kHeight, src.data(), width * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, kHeight, dst.data(), width * 4);
    // Multiplying by 257 widens 8 bits to 16 evenly: 128 becomes 0x8080, and 255 would become
    // 0xFFFF.
    pixman_color_t half{0, 0, 0, static_cast<uint16_t>(opacity * 257)};
    // At full opacity no mask is passed at all, so that case times the plain OVER.
    pixman_image_t* m = opacity < 255 ? pixman_image_create_solid_fill(&half) : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, width, kHeight);
        benchmark::ClobberMemory();
    }
    if (m) pixman_image_unref(m);
    pixman_image_unref(s);
    pixman_image_unref(d);
    SetRate(state, int64_t{width} * kHeight);
}

// pixman OVER of a solid colour through the same glyph masks.
void BM_PixmanGlyphs(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    Pictures p(width);
    // Starts fully transparent, as the canvas does in BM_Kernel for the matching kernel.
    std::vector<uint32_t> dst(static_cast<size_t>(width) * kHeight, 0);
    std::vector<uint8_t> mask(kGlyph * kGlyph);
    for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x) mask[static_cast<size_t>(y) * kGlyph + x] = p.mask.Buffer().Pixel8(x, y);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, kHeight, dst.data(), width * 4);
    // pixman requires strides that are a multiple of 4 bytes. A glyph row of 24 one-byte pixels
    // meets this without padding; another kGlyph might not.
    pixman_image_t* m =
        pixman_image_create_bits(PIXMAN_a8, kGlyph, kGlyph, reinterpret_cast<uint32_t*>(mask.data()), kGlyph);
    // The same colour as 0xFFF0E0D0 in RunKernel, with each 8-bit channel repeated to fill 16
    // bits.
    pixman_color_t colour{0xF0F0, 0xE0E0, 0xD0D0, 0xFFFF};
    pixman_image_t* s = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        // The same tiling as in RunKernel, so that PixelsOf gives the right count here too.
        for (int y = 0; y + kGlyph <= kHeight; y += kGlyph)
            for (int x = 0; x + kGlyph <= width; x += kGlyph)
                pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, x, y, kGlyph, kGlyph);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(m);
    pixman_image_unref(d);
    SetRate(state, PixelsOf(Kernel::MaskComposite, width));
}

// Every form must give the MMX form's pixels (and the plain form too: the hot
// kernels have no named difference).
bool CheckForms() {
    const Kernel kernels[] = {Kernel::Fill,          Kernel::Copy,          Kernel::Blend,
                              Kernel::BlendAlpha255, Kernel::BlendAlpha128, Kernel::MaskComposite};
    const char* const names[] = {"fill", "copy", "blend", "blend-alpha 255", "blend-alpha 128", "mask composite"};
    bool ok = true;
    // Rows of 799 pixels are 3196 bytes, not a multiple of 8, 16 or 32, so the vector forms also
    // have to get their leftover pixels right.
    for (int width : {800, 799}) {
        for (int k = 0; k < 6; ++k) {
            std::vector<uint32_t> reference;
            for (int f = 0; f < 4; ++f) {
                // Resetting the seed gives each form exactly the same starting pictures; otherwise
                // the outputs would differ even with correct kernels.
                g_seed = 777;
                Pictures p(width);
                {
                    // The block restores the previous form before the pixels are read back.
                    ScopedKernelForm scoped(kForms[f]);
                    RunKernel(kernels[k], p);
                }
                std::vector<uint32_t> out;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < width; ++x) out.push_back(p.dst.Buffer().Pixel32(x, y));
                // The first form in kForms, the plain one, supplies the reference, and the others
                // must equal it pixel for pixel. A mismatch does not stop the loops, so one run
                // lists every kernel, form and width that differs.
                if (f == 0) {
                    reference = out;
                } else if (out != reference) {
                    std::fprintf(stderr, "MISMATCH: %s %s at width %d\n", names[k], kFormNames[f], width);
                    ok = false;
                }
            }
        }
    }
    return ok;
}

void Register() {
    const struct {
        const char* name;
        Kernel kernel;
    } kernels[] = {{"fill", Kernel::Fill},
                   {"copy", Kernel::Copy},
                   {"blend_128", Kernel::Blend},
                   {"blend_alpha_255", Kernel::BlendAlpha255},
                   {"blend_alpha_128", Kernel::BlendAlpha128},
                   {"mask_composite_glyphs", Kernel::MaskComposite}};
    const KernelForm best = GraphicsEnv::Instance()->Form();
    for (const auto& k : kernels) {
        for (int f = 0; f < 4; ++f) {
            // Relies on KernelForm values growing with the capability of the processor.
            if (kForms[f] > best) continue;  // the processor lacks it
            const std::string name = std::string(k.name) + "/" + kFormNames[f];
            // The argument is appended to the name, giving for example fill/sse2/800, which is the
            // pattern main uses to find the results.
            benchmark::RegisterBenchmark(name.c_str(), BM_Kernel, k.kernel, kForms[f])->Arg(800)->Arg(799);
        }
    }
    benchmark::RegisterBenchmark("limit/memset", BM_Memset)->Arg(800)->Arg(799);
    benchmark::RegisterBenchmark("limit/memcpy", BM_Memcpy)->Arg(800)->Arg(799);
    benchmark::RegisterBenchmark("pixman/over_255", BM_PixmanOver, 255)->Arg(800)->Arg(799);
    benchmark::RegisterBenchmark("pixman/over_128", BM_PixmanOver, 128)->Arg(800)->Arg(799);
    benchmark::RegisterBenchmark("pixman/over_glyphs", BM_PixmanGlyphs)->Arg(800)->Arg(799);
}

}  // namespace

int main(int argc, char** argv) {
    // The check comes before any registration, so a failure ends the program with code 1 and no
    // timings.
    if (!CheckForms()) return 1;
    std::printf("All kernel forms give the same pixels.\n");
    Register();
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    // The fill of the form in use against memset of the same bytes.
    const std::string form = kFormNames[static_cast<int>(GraphicsEnv::Instance()->Form())];
    for (const char* width : {"800", "799"})
        times.PrintRatio(("fill (" + form + ", width " + width + "), of memset").c_str(), "fill/" + form + "/" + width,
                         std::string("limit/memset/") + width, " (target under 1.1)");
    benchmark::Shutdown();
    return 0;
}
