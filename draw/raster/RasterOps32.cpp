// The copy, blend, fill, mask and compositing operations of 32-bit surfaces.
#include <cstring>

#include "draw/raster/PixelMath.h"
#include "draw/raster/RasterShared.h"

using namespace pixel;
using namespace raster;

namespace {

// What the seven-mode kernels need besides the rows.
struct KernelArgs {
    // Weight as MixWeight returns it. BlendMmx and Blend8Mmx spread it over the lanes with
    // WeightOf, the plain kernels pass it on as it is.
    uint32_t w;             // constant weight (Blend)
    // Raw opacity, kept unconverted because the kernels use it to pick a row of MulTable and only
    // then turn the product with the source alpha into a weight.
    uint32_t opacity;       // BlendAlpha
    // The alpha byte is not drawn: FillBlend takes it as the opacity and ColorMask multiplies it
    // with the mask.
    uint32_t color;         // FillBlend, ColorMask
    // Read only by the Blend8 kernels, which look up each source byte in it; callers whose kernels
    // do not need it pass null.
    const uint32_t* table;  // colour table of an 8-bit source
};
using ModeKernel = void (*)(const Rows&, const KernelArgs&);

// Copies the weight into the three low 16-bit lanes and leaves the top lane, which holds alpha, at
// zero. A weight of 5 becomes 0x0000000500050005. The weight must fit 16 bits, or the copies would
// run into each other.
uint64_t WeightOf(uint32_t w) {
    return static_cast<uint64_t>(w) * 0x0000000100010001ull;
}

// ---- Blend, 1:1 ----

template <int Mode>
void BlendPlain(const Rows& r, const KernelArgs& k) {
    // Mode 0 has kernels of its own in several instruction-set forms; the other six modes share
    // the per-pixel loop below. With if constexpr only one of the two branches is built for a
    // given Mode.
    if constexpr (Mode == BlendNormal) {
        kernels::BlendNormalPlain(r, k.w);
    } else {
        for (int32_t y = 0; y < r.height; ++y) {
            uint32_t* d = DstRow(r, y);
            const uint32_t* s = SrcRow(r, y);
            for (int32_t x = 0; x < r.width; ++x) d[x] = BlendPixel<Mode>(d[x], s[x], k.w);
        }
    }
}

template <int Mode>
void BlendMmx(const Rows& r, const KernelArgs& k) {
    if constexpr (Mode == BlendNormal) {
        // Pick takes its candidates in the order plain, MMX, SSE2, AVX2. This function is reached
        // only when MMX is wanted, so the plain slot is filled with the MMX kernel too.
        kernels::Pick<kernels::BlendFn>(Form(), kernels::BlendNormalMmx, kernels::BlendNormalMmx,
                                        kernels::BlendNormalSse2, kernels::BlendNormalAvx2)(r, k.w);
    } else {
        // The weight is the same for the whole rectangle, so it is spread over the lanes once,
        // outside the loops.
        const __m64 w = Lanes(WeightOf(k.w));
        for (int32_t y = 0; y < r.height; ++y) {
            const uint32_t* s = SrcRow(r, y);
            MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t x) { return BlendLanes<Mode>(d, Unpack(s[x]), w); });
        }
        // MMX registers share storage with the x87 registers. Without this reset, later x87
        // floating-point code in the thread would find its register stack full and give wrong
        // results.
        _mm_empty();
    }
}

// Turns each source byte into a 32-bit colour through the table and mixes it with the constant
// weight. There is no Mode parameter because Blend refuses other modes for 8-bit sources. The
// table must have an entry for each of the 256 byte values.
void Blend8Plain(const Rows& r, const KernelArgs& k) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint8_t* s = SrcRow8(r, y);
        for (int32_t x = 0; x < r.width; ++x) d[x] = Mix(d[x], k.table[s[x]], k.w);
    }
}

// Same result path as Blend8Plain, but the looked-up colour is unpacked to 16-bit lanes and mixed
// there. MmxRow hands the lambda the destination pixel and the column, and the lambda fetches its
// own source.
void Blend8Mmx(const Rows& r, const KernelArgs& k) {
    const __m64 w = Lanes(WeightOf(k.w));
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* s = SrcRow8(r, y);
        MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t x) { return MixLanes(d, Unpack(k.table[s[x]]), w); });
    }
    _mm_empty();
}

// Seven modes, then the 8-bit source pair; [pair][mmx].
constexpr ModeKernel kBlendKernels[8][2] = {
    {BlendPlain<0>, BlendMmx<0>}, {BlendPlain<1>, BlendMmx<1>}, {BlendPlain<2>, BlendMmx<2>},
    {BlendPlain<3>, BlendMmx<3>}, {BlendPlain<4>, BlendMmx<4>}, {BlendPlain<5>, BlendMmx<5>},
    {BlendPlain<6>, BlendMmx<6>}, {Blend8Plain, Blend8Mmx},
};

// ---- BlendAlpha, 1:1 ----

template <int Mode>
void BlendAlphaPlain(const Rows& r, const KernelArgs& k) {
    if constexpr (Mode == BlendNormal) {
        kernels::BlendAlphaNormalPlain(r, k.opacity);
    } else {
        // The opacity is constant, so its MulTable row is chosen once and each pixel costs a
        // single lookup with its source alpha.
        const uint8_t* mul = MulTable[k.opacity];
        for (int32_t y = 0; y < r.height; ++y) {
            uint32_t* d = DstRow(r, y);
            const uint32_t* s = SrcRow(r, y);
            // The weight differs per pixel: source alpha first, scaled by the opacity through the
            // row, then converted by MixWeight. BlendPlain in contrast gets one ready weight for
            // the whole call.
            for (int32_t x = 0; x < r.width; ++x) d[x] = BlendPixel<Mode>(d[x], s[x], MixWeight(mul[A(s[x])]));
        }
    }
}

template <int Mode>
void BlendAlphaMmx(const Rows& r, const KernelArgs& k) {
    if constexpr (Mode == BlendNormal) {
        kernels::Pick<kernels::BlendAlphaFn>(Form(), kernels::BlendAlphaNormalMmx, kernels::BlendAlphaNormalMmx,
                                             kernels::BlendAlphaNormalSse2,
                                             kernels::BlendAlphaNormalAvx2)(r, k.opacity);
    } else {
        const uint8_t* mul = MulTable[k.opacity];
        for (int32_t y = 0; y < r.height; ++y) {
            const uint32_t* s = SrcRow(r, y);
            MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t x) {
                // WeightLanes holds the weights already spread over the lanes, indexed by the 0 to
                // 255 product, which saves the MixWeight conversion and the multiplication of
                // WeightOf for each pixel.
                return BlendLanes<Mode>(d, Unpack(s[x]), Lanes(WeightLanes[mul[A(s[x])]]));
            });
        }
        _mm_empty();
    }
}

// First index is the blend mode, second is 0 for plain and 1 for MMX. The row order must follow
// the numeric values of BlendMode, because BlendAlpha indexes with the mode directly.
constexpr ModeKernel kBlendAlphaKernels[7][2] = {
    {BlendAlphaPlain<0>, BlendAlphaMmx<0>}, {BlendAlphaPlain<1>, BlendAlphaMmx<1>},
    {BlendAlphaPlain<2>, BlendAlphaMmx<2>}, {BlendAlphaPlain<3>, BlendAlphaMmx<3>},
    {BlendAlphaPlain<4>, BlendAlphaMmx<4>}, {BlendAlphaPlain<5>, BlendAlphaMmx<5>},
    {BlendAlphaPlain<6>, BlendAlphaMmx<6>},
};

// ---- FillBlend ----

template <int Mode>
void FillBlendPlain(const Rows& r, const KernelArgs& k) {
    // The colour's own alpha acts as the opacity, so one weight serves the whole rectangle.
    // FillBlend has already returned for alpha 0.
    const uint32_t w = MixWeight(A(k.color));
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        for (int32_t x = 0; x < r.width; ++x) d[x] = BlendPixel<Mode>(d[x], k.color, w);
    }
}

template <int Mode>
void FillBlendMmx(const Rows& r, const KernelArgs& k) {
    // Weight and unpacked colour stay constant, so both are prepared before the rows and captured
    // by the lambda, which then ignores its column argument.
    const __m64 w = Lanes(WeightLanes[A(k.color)]);
    const __m64 s = Unpack(k.color);
    for (int32_t y = 0; y < r.height; ++y)
        MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t) { return BlendLanes<Mode>(d, s, w); });
    _mm_empty();
}

// Indexed as [mode][mmx], like the tables above; FillBlend checks ModeIsValid before it indexes
// here.
constexpr ModeKernel kFillBlendKernels[7][2] = {
    {FillBlendPlain<0>, FillBlendMmx<0>}, {FillBlendPlain<1>, FillBlendMmx<1>}, {FillBlendPlain<2>, FillBlendMmx<2>},
    {FillBlendPlain<3>, FillBlendMmx<3>}, {FillBlendPlain<4>, FillBlendMmx<4>}, {FillBlendPlain<5>, FillBlendMmx<5>},
    {FillBlendPlain<6>, FillBlendMmx<6>},
};

// ---- ColorMask ----

template <int Mode>
void ColorMaskPlain(const Rows& r, const KernelArgs& k) {
    // The row belongs to the colour's alpha. A mask byte looked up in it gives the combined
    // coverage, so the mask shapes the drawing and the alpha scales it as a whole.
    const uint8_t* mul = MulTable[A(k.color)];
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint8_t* m = SrcRow8(r, y);
        // The source colour is the same for each pixel; only the weight follows the mask. The mask
        // byte is the sole thing read from the 8-bit source.
        for (int32_t x = 0; x < r.width; ++x) d[x] = BlendPixel<Mode>(d[x], k.color, MixWeight(mul[m[x]]));
    }
}

template <int Mode>
void ColorMaskMmx(const Rows& r, const KernelArgs& k) {
    const uint8_t* mul = MulTable[A(k.color)];
    const __m64 s = Unpack(k.color);
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* m = SrcRow8(r, y);
        MmxRow(DstRow(r, y), r.width,
               [&](__m64 d, int32_t x) { return BlendLanes<Mode>(d, s, Lanes(WeightLanes[mul[m[x]]])); });
    }
    _mm_empty();
}

// Indexed as [mode][mmx]; ColorMask rejects invalid modes first, since the mode is used here
// without a bounds check.
constexpr ModeKernel kColorMaskKernels[7][2] = {
    {ColorMaskPlain<0>, ColorMaskMmx<0>}, {ColorMaskPlain<1>, ColorMaskMmx<1>}, {ColorMaskPlain<2>, ColorMaskMmx<2>},
    {ColorMaskPlain<3>, ColorMaskMmx<3>}, {ColorMaskPlain<4>, ColorMaskMmx<4>}, {ColorMaskPlain<5>, ColorMaskMmx<5>},
    {ColorMaskPlain<6>, ColorMaskMmx<6>},
};

// ---- Compositing over a destination with alpha ----

inline uint32_t Over(uint32_t d, uint32_t s, uint32_t c) {
    // Two tables, both indexed by destination alpha and then by source coverage c, answer separate
    // questions: how strongly the source colour counts in the mix, and which alpha the result has.
    const uint32_t a = A(d);
    const uint32_t mixed = Mix(d, s, MixWeight(OverWeightTable[a][c]));
    // Whatever Mix left in the alpha byte is discarded and replaced by the table's alpha, because
    // the colour weight is not the right factor for alpha.
    return (mixed & 0x00FFFFFF) | (static_cast<uint32_t>(OverAlphaTable[a][c]) << 24);
}

inline __m64 OverLanes(__m64 d, __m64 s, uint32_t c) {
    // After unpacking, the alpha occupies the top 16-bit lane, so a shift by 48 isolates it. The
    // lane was widened from a byte, which keeps the table index within 0 to 255.
    const uint32_t a = static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(d, 48)));
    const __m64 mixed = MixLanes(d, s, Lanes(WeightLanes[OverWeightTable[a][c]]));
    // Clears the alpha lane of the mix and puts the table's alpha there. This is the lane form of
    // the masking in Over, with bit 48 in place of bit 24.
    return _mm_or_si64(_mm_and_si64(mixed, Lanes(0x0000FFFFFFFFFFFFull)),
                       Lanes(static_cast<uint64_t>(OverAlphaTable[a][c]) << 48));
}

// Coverage: 0 = the opacity, 1 = opacity x source alpha.
template <int Coverage>
void CompositePlain(const Rows& r, uint32_t opacity) {
    const uint8_t* mul = MulTable[opacity];
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        // Coverage is a template constant, so the choice is settled at compile time and costs
        // nothing per pixel. With Coverage 0 the source alpha is not consulted.
        for (int32_t x = 0; x < r.width; ++x) d[x] = Over(d[x], s[x], Coverage ? mul[A(s[x])] : opacity);
    }
}

template <int Coverage>
void CompositeMmx(const Rows& r, uint32_t opacity) {
    const uint8_t* mul = MulTable[opacity];
    for (int32_t y = 0; y < r.height; ++y) {
        const uint32_t* s = SrcRow(r, y);
        MmxRow(DstRow(r, y), r.width,
               [&](__m64 d, int32_t x) { return OverLanes(d, Unpack(s[x]), Coverage ? mul[A(s[x])] : opacity); });
    }
    _mm_empty();
}

// Composite and CompositeAlpha: a 32-bit source 1:1 over a destination with
// alpha, blend mode 0 only.
template <int Coverage>
int CompositeSource(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                    const DrawParams* params) {
    // In these operations 0 means the request is not supported in this form, while 1 means it was
    // handled, even if nothing had to be drawn.
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    // Uses a.source from Resolve and not src, since the resolved arguments are what the clipping
    // below works on. The kernels have neither a table lookup nor a stretch path, so both cases
    // are refused.
    if (a.source->bitCount != 32 || a.params.Mode() != BlendNormal || IsStretched(&a.dst, &a.src)) return 0;
    uint32_t opacity;
    if (!GetOpacity(&a.params, &opacity)) return 0;
    // Zero opacity is a success that draws nothing. It is tested after the support checks, so an
    // unsupported request still reports 0 even when it would be invisible.
    if (opacity == 0) return 1;
    Rows r;
    // A rectangle that is clipped away entirely leaves no rows to run, which also counts as
    // handled.
    if (!Clip1to1(dst, a.dst, *a.source, a.src, &r)) return 1;
    (UseMmx() ? CompositeMmx<Coverage> : CompositePlain<Coverage>)(r, opacity);
    return 1;
}

void FillCompositePlain(const Rows& r, uint32_t color) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        // The colour's alpha is the coverage. The Over lookup still has to run for each pixel,
        // because the result also depends on the destination alpha there.
        for (int32_t x = 0; x < r.width; ++x) d[x] = Over(d[x], color, A(color));
    }
}

void FillCompositeMmx(const Rows& r, uint32_t color) {
    const __m64 s = Unpack(color);
    for (int32_t y = 0; y < r.height; ++y)
        MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t) { return OverLanes(d, s, A(color)); });
    _mm_empty();
}

// ---- Copy ----

// Rows of a 1:1 copy read backwards (mirrored x).
void CopyMirrored32(const Rows& r) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        // Starts on the last pixel of the source row and walks down. With a width of 4 the columns
        // are read in the order 3, 2, 1, 0. The row count and the vertical direction are left to
        // the strides in Rows.
        const uint32_t* s = SrcRow(r, y) + r.width - 1;
        for (int32_t x = 0; x < r.width; ++x) d[x] = s[-x];
    }
}

// Converts 8-bit pixels to 32-bit ones through the table. The mirrored rows are read one byte at a
// time from the end; the forward rows go four at a time with a single-byte tail.
void Copy8(const Rows& r, const uint32_t* table, bool mirrored) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint8_t* s = SrcRow8(r, y);
        if (mirrored) {
            s += r.width - 1;
            for (int32_t x = 0; x < r.width; ++x) d[x] = table[s[-x]];
            continue;
        }
        int32_t x = 0;
        for (; x + 4 <= r.width; x += 4) {
            uint32_t quad;
            // One four-byte load replaces four byte loads, and memcpy makes it valid at addresses
            // that are not multiples of four. On little-endian x86 the first pixel lands in the
            // low byte: bytes 1, 2, 3, 4 load as 0x04030201.
            std::memcpy(&quad, s + x, 4);
            d[x] = table[quad & 0xFF];
            d[x + 1] = table[(quad >> 8) & 0xFF];
            d[x + 2] = table[(quad >> 16) & 0xFF];
            d[x + 3] = table[quad >> 24];
        }
        // Finishes the zero to three pixels left over when the width is not a multiple of four. A
        // width of 10 runs the loop above for 0 and 4 and this one for 8 and 9.
        for (; x < r.width; ++x) d[x] = table[s[x]];
    }
}

// The four pixels of a bilinear sample at column x of rows a (top) and b.
struct Quad {
    // Named by position: top left, top right, bottom left, bottom right.
    uint32_t tl, tr, bl, br;
};
// Reads columns x and x + 1 of both rows, so x + 1 has to be a readable column too. The rows come
// as byte pointers because StretchWalk serves several pixel sizes; x counts whole pixels.
inline Quad QuadAt(const uint8_t* a, const uint8_t* b, int32_t x) {
    const auto* ra = reinterpret_cast<const uint32_t*>(a);
    const auto* rb = reinterpret_cast<const uint32_t*>(b);
    return Quad{ra[x], ra[x + 1], rb[x], rb[x + 1]};
}
// The 8-bit form looks the colours up before interpolating. Interpolating the bytes first would
// mix table indexes, which need not be related as colours.
inline Quad QuadAt8(const uint8_t* a, const uint8_t* b, int32_t x, const uint32_t* t) {
    return Quad{t[a[x]], t[a[x + 1]], t[b[x]], t[b[x + 1]]};
}

// Bilinear sample with the transparent-neighbour rule (plain kernels).
inline uint32_t SampleFixed(Quad q, uint32_t fx, uint32_t fy) {
    // q is passed by value, so the replaced neighbours stay in this copy and the source surface is
    // not changed.
    FixTransparent(q.tl, q.tr, q.bl, q.br);
    return Bilinear(q.tl, q.tr, q.bl, q.br, fx, fy);
}

// StretchWalk supplies the row pointers and the vertical fraction fy, and StretchColumns supplies
// destination column i, source column x and the horizontal fraction fx. The lambdas only decide
// how one pixel is fetched and stored. Bits other than 32 are treated as 8-bit indexes into the
// table.
void CopyStretch(const StretchRows& r, int bits, bool bilinear, bool mmx) {
    const uint32_t* table = r.colorTable;
    // Nearest sampling needs no arithmetic on the colours, so it has no MMX variant and leaves
    // before the interpolating walk. The second row pointer and both fractions are ignored.
    if (!bilinear) {
        StretchWalk(r, [&](uint8_t* dp, const uint8_t* s, const uint8_t*, uint32_t) {
            auto* d = reinterpret_cast<uint32_t*>(dp);
            if (bits == 32)
                StretchColumns(r,
                               [&](int32_t i, int32_t x, uint32_t) { d[i] = reinterpret_cast<const uint32_t*>(s)[x]; });
            else
                StretchColumns(r, [&](int32_t i, int32_t x, uint32_t) { d[i] = table[s[x]]; });
        });
        return;
    }
    StretchWalk(r, [&](uint8_t* dp, const uint8_t* s, const uint8_t* s2, uint32_t fy) {
        auto* d = reinterpret_cast<uint32_t*>(dp);
        StretchColumns(r, [&](int32_t i, int32_t x, uint32_t fx) {
            if (bits == 32) {
                const Quad q = QuadAt(s, s2, x);
                // BilinearLanes returns 16-bit lanes, so Pack is needed to get back to a 32-bit
                // pixel before it can be stored.
                d[i] = mmx ? Pack(BilinearLanes(q.tl, q.tr, q.bl, q.br, fx, fy)) : SampleFixed(q, fx, fy);
            } else {
                const Quad q = QuadAt8(s, s2, x, table);
                d[i] = mmx ? Pack(BilinearLanes(q.tl, q.tr, q.bl, q.br, fx, fy))
                           : Bilinear(q.tl, q.tr, q.bl, q.br, fx, fy);
            }
        });
    });
    // The MMX state is reset once after the whole walk, since no x87 arithmetic is needed between
    // pixels.
    if (mmx) _mm_empty();
}

// ---- Blend and BlendAlpha, stretched (BlendNormal only) ----

void BlendStretch(const StretchRows& r, int bits, bool bilinear, uint32_t w, bool mmx) {
    // Used for 8-bit sources only. They are sampled by nearest pixel here, because Blend asks for
    // bilinear only when the source has 32 bits.
    const uint32_t* table = r.colorTable;
    const __m64 wl = Lanes(WeightOf(w));
    StretchWalk(r, [&](uint8_t* dp, const uint8_t* s, const uint8_t* s2, uint32_t fy) {
        auto* d = reinterpret_cast<uint32_t*>(dp);
        StretchColumns(r, [&](int32_t i, int32_t x, uint32_t fx) {
            if (bits != 32) {
                d[i] = mmx ? Pack(MixLanes(Unpack(d[i]), Unpack(table[s[x]]), wl)) : Mix(d[i], table[s[x]], w);
            } else if (!bilinear) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(s)[x];
                d[i] = mmx ? Pack(MixLanes(Unpack(d[i]), Unpack(p), wl)) : Mix(d[i], p, w);
            } else {
                const Quad q = QuadAt(s, s2, x);
                // The interpolated sample goes into MixLanes still unpacked, which spares a Pack
                // and Unpack between the two steps.
                d[i] = mmx ? Pack(MixLanes(Unpack(d[i]), BilinearLanes(q.tl, q.tr, q.bl, q.br, fx, fy), wl))
                           : Mix(d[i], SampleFixed(q, fx, fy), w);
            }
        });
    });
    if (mmx) _mm_empty();
}

// kind: 0 nearest, 1 bilinear with the transparent-neighbour rule, 2 raw bilinear.
void BlendAlphaStretch(const StretchRows& r, int kind, uint32_t opacity, bool mmx) {
    const uint8_t* mul = MulTable[opacity];
    StretchWalk(r, [&](uint8_t* dp, const uint8_t* s, const uint8_t* s2, uint32_t fy) {
        auto* d = reinterpret_cast<uint32_t*>(dp);
        StretchColumns(r, [&](int32_t i, int32_t x, uint32_t fx) {
            uint32_t p;
            if (kind == 0) {
                // Nearest sampling takes the pixel as stored, so the fractions play no part and
                // the alpha used below is exactly the source's.
                p = reinterpret_cast<const uint32_t*>(s)[x];
            } else {
                Quad q = QuadAt(s, s2, x);
                // Has to run before the interpolation, because it changes the four inputs. Kind 2
                // skips it and interpolates the stored pixels.
                if (kind == 1) FixTransparent(q.tl, q.tr, q.bl, q.br);
                p = mmx ? Pack(BilinearLanes(q.tl, q.tr, q.bl, q.br, fx, fy))
                        : Bilinear(q.tl, q.tr, q.bl, q.br, fx, fy);
            }
            // The weight comes from the alpha of the finished sample and not from one of the four
            // neighbours, so interpolated edges fade with their interpolated alpha.
            const uint32_t v = mul[A(p)];
            const uint64_t lanes = kind == 2 ? WeightLanesCut[v] : WeightLanes[v];
            // The plain Mix wants a single weight, which is the lowest 16 bits of the spread
            // value. Both forms therefore start from the same table entry.
            d[i] = mmx ? Pack(MixLanes(Unpack(d[i]), Unpack(p), Lanes(lanes))) : Mix(d[i], p, lanes & 0xFFFF);
        });
    });
    if (mmx) _mm_empty();
}

// ---- Channels ----

void CopyChannels32Plain(const Rows& r, uint32_t mask) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        // Bits set in the mask come from the source, the others stay. With mask 0x00FF0000, source
        // 0x11223344 and destination 0xAABBCCDD the result is 0xAA22CCDD.
        for (int32_t x = 0; x < r.width; ++x) d[x] = (s[x] & mask) | (d[x] & ~mask);
    }
}

void CopyChannels32Mmx(const Rows& r, uint32_t mask) {
    // The mask is doubled so that one 64-bit operation handles two pixels.
    const __m64 m = _mm_set1_pi32(static_cast<int>(mask));
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        int32_t x = 0;
        for (; x + 2 <= r.width; x += 2) {
            __m64 dv, sv;
            // memcpy loads eight bytes without demanding alignment, as a row may start on an
            // address that is only a multiple of four.
            std::memcpy(&dv, d + x, 8);
            std::memcpy(&sv, s + x, 8);
            // _mm_andnot_si64 inverts its first operand, so the mask has to come first there to
            // select the destination bits that stay.
            const __m64 out = _mm_or_si64(_mm_and_si64(sv, m), _mm_andnot_si64(m, dv));
            std::memcpy(d + x, &out, 8);
        }
        // An odd width leaves one pixel. With a width of 5 the loop covers 0 to 3 and this line
        // writes pixel 4.
        if (x < r.width) d[x] = (s[x] & mask) | (d[x] & ~mask);
    }
    _mm_empty();
}

void FillChannelsPlain(const Rows& r, uint32_t color, uint32_t mask) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        for (int32_t x = 0; x < r.width; ++x) d[x] = (color & mask) | (d[x] & ~mask);
    }
}

void FillChannelsMmx(const Rows& r, uint32_t color, uint32_t mask) {
    const __m64 m = _mm_set1_pi32(static_cast<int>(mask));
    // The colour is masked once here, so the loop only clears the destination bits and merges.
    const __m64 c = _mm_and_si64(_mm_set1_pi32(static_cast<int>(color)), m);
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        int32_t x = 0;
        for (; x + 2 <= r.width; x += 2) {
            __m64 dv;
            std::memcpy(&dv, d + x, 8);
            const __m64 out = _mm_or_si64(c, _mm_andnot_si64(m, dv));
            std::memcpy(d + x, &out, 8);
        }
        if (x < r.width) d[x] = (color & mask) | (d[x] & ~mask);
    }
    _mm_empty();
}

// ---- Transition ----

struct TransitionArgs {
    // Points at the byte belonging to the top left clipped pixel, not at the start of the rule
    // image, so rows and columns count from zero like those of Rows.
    const uint8_t* rule;  // first rule byte, or null (the source alpha is the rule)
    ptrdiff_t ruleStride;
    // Set when the source alpha additionally scales the ramp value. Transition allows this only
    // together with a rule image.
    bool sourceAlpha;
    // 256 opacities indexed by rule value. The array lives on the stack of Transition, so these
    // arguments must not outlive that call.
    const uint8_t* ramp;
};

inline uint32_t TransitionWeight(const TransitionArgs& t, const uint8_t* rule, uint32_t s, int32_t x) {
    // Reads rule without a null check, relying on Transition having refused the source alpha flag
    // when no rule image is given.
    if (t.sourceAlpha) return MulTable[t.ramp[rule[x]]][A(s)];
    // Without a rule image the source alpha chooses the ramp entry. It then decides when a pixel
    // appears and not how transparent it is.
    return rule ? t.ramp[rule[x]] : t.ramp[A(s)];
}

void TransitionRows(const Rows& r, const TransitionArgs& t, bool mmx) {
    for (int32_t y = 0; y < r.height; ++y) {
        const uint32_t* s = SrcRow(r, y);
        // The row pointer stays null when there is no rule image, which TransitionWeight uses as
        // its signal. The rule has its own stride, independent of both surfaces.
        const uint8_t* rule = t.rule ? t.rule + y * t.ruleStride : nullptr;
        if (mmx) {
            MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t x) {
                return MixLanes(d, Unpack(s[x]), Lanes(WeightLanes[TransitionWeight(t, rule, s[x], x)]));
            });
        } else {
            uint32_t* d = DstRow(r, y);
            for (int32_t x = 0; x < r.width; ++x) d[x] = Mix(d[x], s[x], MixWeight(TransitionWeight(t, rule, s[x], x)));
        }
    }
    if (mmx) _mm_empty();
}

}  // namespace

int RasterOps32::Copy(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                      const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    const PixelBuffer& s = *a.source;
    const bool mmx = UseMmx();
    // Stretching is settled first, as it uses its own clipping and row type. Below this block
    // source and destination have the same size and differ at most in direction.
    if (IsStretched(&a.dst, &a.src)) {
        const bool bilinear = WantsBilinear(a.params, a.dst, a.src);
        StretchRows r;
        if (!ClipStretch(dst, a.dst, s, a.src, bilinear, &r)) return 1;
        CopyStretch(r, s.bitCount, bilinear, mmx);
        return 1;
    }
    Rows r;
    RECT clipped;
    if (!Clip1to1(dst, a.dst, s, a.src, &r, &clipped)) return 1;
    // Mirroring is expressed by a source rectangle whose right lies left of its left, or whose
    // bottom lies above its top. The two directions are independent.
    const bool mirrorX = a.src.right < a.src.left, mirrorY = a.src.bottom < a.src.top;
    if (mirrorY) {
        // Restarts at the last row of the clipped source rectangle and steps upwards with a
        // negative stride. For rows 10 to 14 exclusive the order is 13, 12, 11, 10. This way no
        // kernel needs to know about vertical mirroring. The left offset is in bytes: four per
        // pixel for 32 bits, one for 8.
        r.src = s.Row(clipped.bottom - 1) + static_cast<ptrdiff_t>(clipped.left) * (s.bitCount / 8);
        r.srcStride = -s.stride;
    }
    if (s.bitCount == 32) {
        if (mirrorX)
            CopyMirrored32(r);
        else
            kernels::Pick<kernels::CopyFn>(Form(), kernels::CopyPlain, kernels::CopyMmx, kernels::CopySse2,
                                           kernels::CopyAvx2)(r);
    } else {
        // An 8-bit source without a table of its own is read as grey levels.
        Copy8(r, s.colorTable ? s.colorTable : GreyColorTable(), mirrorX);
    }
    return 1;
}

int RasterOps32::CopyChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                              const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    Rows r{};
    // A value in the optional is the final answer and ends the call. An empty optional means that
    // r is filled in and the copy goes ahead.
    if (const std::optional<int> decided = OpenChannelCopy(dst, a, &r)) return *decided;
    const PixelBuffer& s = *a.source;
    const uint32_t mask = a.params.channelMask;
    if (s.bitCount == 32) {
        (UseMmx() ? CopyChannels32Mmx : CopyChannels32Plain)(r, mask);
    } else {
        for (int32_t y = 0; y < r.height; ++y) {
            uint32_t* d = DstRow(r, y);
            const uint8_t* b = SrcRow8(r, y);
            // SpreadByte widens the 8-bit value to a 32-bit pixel first, so the mask can then pick
            // channels exactly as it does for a 32-bit source.
            for (int32_t x = 0; x < r.width; ++x) d[x] = (SpreadByte[b[x]] & mask) | (d[x] & ~mask);
        }
    }
    return 1;
}

int RasterOps32::Blend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                       const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    uint32_t opacity;
    // The mode check is also a bounds check, because the mode later indexes kBlendKernels.
    if (!GetOpacity(&a.params, &opacity) || !ModeIsValid(a.params)) return 0;
    if (opacity == 0) return 1;
    const BlendMode mode = a.params.Mode();
    // At full opacity a normal blend is handed to Copy, which also brings its own stretched and
    // mirrored paths. DrawForceBlend keeps the call on the blend kernels. The unresolved arguments
    // are passed on, since Copy resolves them itself.
    if (!(a.params.flags & DrawForceBlend) && opacity == 255 && mode == BlendNormal)
        return Copy(dst, dstRect, src, srcRect, params);
    const PixelBuffer& s = *a.source;
    const uint32_t w = MixWeight(opacity);
    const bool mmx = UseMmx();
    if (IsStretched(&a.dst, &a.src)) {
        if (mode != BlendNormal) return 0;
        // Bilinear is not offered for 8-bit sources, and ClipStretch must be told the same choice
        // that BlendStretch will use.
        const bool bilinear = s.bitCount == 32 && WantsBilinear(a.params, a.dst, a.src);
        StretchRows r;
        if (!ClipStretch(dst, a.dst, s, a.src, bilinear, &r)) return 1;
        BlendStretch(r, s.bitCount, bilinear, w, mmx);
        return 1;
    }
    Rows r;
    if (!Clip1to1(dst, a.dst, s, a.src, &r)) return 1;
    KernelArgs k{w, opacity, 0, s.colorTable ? s.colorTable : GreyColorTable()};
    if (s.bitCount == 32) {
        kBlendKernels[mode][mmx](r, k);
    } else {
        // The table has just one row for 8-bit sources, number 7, and it is a normal blend. The
        // test comes after clipping, so an empty rectangle still returns 1 whatever the mode.
        if (mode != BlendNormal) return 0;
        kBlendKernels[7][mmx](r, k);
    }
    return 1;
}

int RasterOps32::BlendAlpha(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                            const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    const PixelBuffer& s = *a.source;
    // Only 32-bit sources carry an alpha per pixel, so others fall back to the constant-opacity
    // Blend, which does its own checks.
    if (s.bitCount != 32) return Blend(dst, dstRect, src, srcRect, params);
    uint32_t opacity;
    if (!GetOpacity(&a.params, &opacity) || !ModeIsValid(a.params)) return 0;
    if (opacity == 0) return 1;
    const BlendMode mode = a.params.Mode();
    const bool mmx = UseMmx();
    if (IsStretched(&a.dst, &a.src)) {
        if (mode != BlendNormal) return 0;
        const bool bilinear = WantsBilinear(a.params, a.dst, a.src);
        StretchRows r;
        if (!ClipStretch(dst, a.dst, s, a.src, bilinear, &r)) return 1;
        // Selects the sampling kind: 0 when no interpolation is wanted, 2 when DrawRawBilinear is
        // set, otherwise 1. The raw flag has no effect without bilinear sampling.
        BlendAlphaStretch(r, !bilinear ? 0 : (a.params.flags & DrawRawBilinear) ? 2 : 1, opacity, mmx);
        return 1;
    }
    Rows r;
    if (!Clip1to1(dst, a.dst, s, a.src, &r)) return 1;
    // The constant weight stays 0 because these kernels derive one per pixel from the opacity and
    // the source alpha.
    kBlendAlphaKernels[mode][mmx](r, KernelArgs{0, opacity, 0, nullptr});
    return 1;
}

int RasterOps32::Fill(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer*, const RECT*,
                      const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    Rows r;
    // A null rectangle stands for the whole destination. The source arguments are unnamed because
    // a fill has no source.
    if (!ClipFill(dst, dstRect ? *dstRect : dst.Bounds(), &r)) return 1;
    const uint32_t color = params ? params->color : 0;
    kernels::Pick<kernels::FillFn>(Form(), kernels::FillPlain, kernels::FillMmx, kernels::FillSse2, kernels::FillAvx2)(
        r, color);
    return 1;
}

int RasterOps32::FillChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                              const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    // Without parameters the mask is 0, which keeps all destination bits, so the call succeeds and
    // changes nothing.
    const uint32_t mask = params ? params->channelMask : 0;
    // A full mask replaces whole pixels, which Fill does without reading the destination.
    if (mask == 0xFFFFFFFFu) return Fill(dst, dstRect, src, srcRect, params);
    Rows r;
    if (!ClipFill(dst, dstRect ? *dstRect : dst.Bounds(), &r)) return 1;
    (UseMmx() ? FillChannelsMmx : FillChannelsPlain)(r, params ? params->color : 0, mask);
    return 1;
}

int RasterOps32::FillBlend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                           const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const DrawParams p = params ? *params : DrawParams{};
    if (!ModeIsValid(p)) return 0;
    const uint32_t alpha = A(p.color);
    if (alpha == 0) return 1;
    // An opaque colour in normal mode hides what is below it, so the plain Fill does the job
    // unless DrawForceBlend asks for the blend kernels.
    if (!(p.flags & DrawForceBlend) && alpha == 255 && p.Mode() == BlendNormal)
        return Fill(dst, dstRect, src, srcRect, params);
    Rows r;
    if (!ClipFill(dst, dstRect ? *dstRect : dst.Bounds(), &r)) return 1;
    kFillBlendKernels[p.Mode()][UseMmx()](r, KernelArgs{0, 0, p.color, nullptr});
    return 1;
}

int RasterOps32::ColorMask(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                           const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    if (!ModeIsValid(a.params)) return 0;
    // The source serves as a mask with one coverage byte per pixel, so it has to be 8-bit, and
    // there is no stretched form of the mask kernels.
    if (IsStretched(&a.dst, &a.src) || a.source->bitCount != 8) return 0;
    if (A(a.params.color) == 0) return 1;
    Rows r;
    if (!Clip1to1(dst, a.dst, *a.source, a.src, &r)) return 1;
    kColorMaskKernels[a.params.Mode()][UseMmx()](r, KernelArgs{0, 0, a.params.color, nullptr});
    return 1;
}

int RasterOps32::Composite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                           const DrawParams* params) const {
    return CompositeSource<0>(dst, dstRect, src, srcRect, params);
}

int RasterOps32::CompositeAlpha(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                                const DrawParams* params) const {
    return CompositeSource<1>(dst, dstRect, src, srcRect, params);
}

int RasterOps32::FillComposite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer*, const RECT*,
                               const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const DrawParams p = params ? *params : DrawParams{};
    if (p.Mode() != BlendNormal) return 0;
    // A colour with zero alpha adds no coverage, so the destination is left as it is.
    if (A(p.color) == 0) return 1;
    Rows r;
    if (!ClipFill(dst, dstRect ? *dstRect : dst.Bounds(), &r)) return 1;
    (UseMmx() ? FillCompositeMmx : FillCompositePlain)(r, p.color);
    return 1;
}

int RasterOps32::ColorMaskComposite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                                    const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    // Mode 0 is the only one available here, as in the other compositing operations, because the
    // kernels have no mode parameter.
    if (a.source->bitCount != 8 || a.params.Mode() != BlendNormal) return 0;
    if (IsStretched(&a.dst, &a.src)) return 0;
    if (A(a.params.color) == 0) return 1;
    Rows r;
    if (!Clip1to1(dst, a.dst, *a.source, a.src, &r)) return 1;
    kernels::Pick<kernels::MaskCompositeFn>(Form(), kernels::ColorMaskCompositePlain, kernels::ColorMaskCompositeMmx,
                                            kernels::ColorMaskCompositeSse2,
                                            kernels::ColorMaskCompositeAvx2)(r, a.params.color);
    return 1;
}

int RasterOps32::Transition(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                            const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    const DrawParams& p = a.params;
    // The cast turns a negative vague into a large unsigned number, so the single test against 511
    // below rejects both ends.
    const uint32_t level = p.color, vague = static_cast<uint32_t>(p.vague);
    const bool sourceAlpha = p.flags & DrawSourceAlpha;
    // Level 256 is the midpoint, where the source is shown in full. It is tested before the limits
    // below, so the delegated Blend or BlendAlpha decides by its own rules about stretching and
    // source depth.
    if (level == 256) {
        return sourceAlpha ? BlendAlpha(dst, dstRect, src, srcRect, params) : Blend(dst, dstRect, src, srcRect, params);
    }
    if (IsStretched(&a.dst, &a.src) || level > 512 || vague > 511 || a.source->bitCount != 32) return 0;
    // Both ends of the range show none of the source, so the destination stays as it is.
    if (level == 0 || level == 512) return 1;
    uint32_t opacity;
    if (!GetOpacity(&p, &opacity)) return 0;
    if (opacity == 0) return 1;
    Rows r;
    RECT clipped;
    if (!Clip1to1(dst, a.dst, *a.source, a.src, &r, &clipped)) return 1;
    if (p.Mode() != BlendNormal) return 0;

    // Levels 1 to 255 bring the source in and levels 257 to 511 take it out again. The second half
    // is moved down by 256 so that P runs from 1 to 255 in both, and only the ramp's direction
    // differs.
    const bool inverted = level > 256;
    const int32_t P = static_cast<int32_t>(inverted ? level - 256 : level);
    const int32_t V = static_cast<int32_t>(vague);
    uint8_t ramp[256];
    for (int32_t v = 0; v < 256; ++v) {
        // The ramp has three parts: full effect below P - 1, a slope V entries wide, then none.
        // With P = 100, V = 50 and no inversion, entries 0 to 98 hold the opacity, 99 to 148 fall,
        // and from 149 on they are 0.
        if (v < P - 1) {
            ramp[v] = static_cast<uint8_t>(inverted ? 0 : opacity);
        } else if (v < P - 1 + V) {
            // Position on the slope as 0 to 254. In the example v = 124 gives 25 * 255 / 50 = 127.
            // V cannot be 0 here, because the enclosing condition then has no values left, so the
            // division is well defined.
            const int32_t q = (v - (P - 1)) * 255 / V;
            ramp[v] = inverted ? MulTable[opacity][q] : MulTable[opacity][255 - q];
        } else {
            ramp[v] = static_cast<uint8_t>(inverted ? opacity : 0);
        }
    }

    const PixelBuffer* rule = p.ruleImage;
    // Must stay ahead of TransitionRows, which would otherwise read through a null rule pointer in
    // TransitionWeight.
    if (sourceAlpha && !rule) return 0;
    TransitionArgs t{nullptr, 0, sourceAlpha, ramp};
    if (rule) {
        // A rule image must be 8-bit and cover the whole clipped rectangle; the
        // offsets are added in 64 bits so that no sum can wrap.
        if (rule->bitCount != 8 || !rule->top) return 0;
        // The clipped rectangle is in source coordinates, so ruleX and ruleY shift the source
        // position onto the rule image.
        const int64_t left = int64_t{clipped.left} + p.ruleX, top = int64_t{clipped.top} + p.ruleY;
        const int64_t right = int64_t{clipped.right} + p.ruleX, bottom = int64_t{clipped.bottom} + p.ruleY;
        // Right and bottom are exclusive, so being equal to the width or height is still inside.
        // Past this test the casts back to 32 bits lose nothing.
        if (left < 0 || top < 0 || right > rule->width || bottom > rule->height) return 0;
        t.rule = rule->Row(static_cast<int32_t>(top)) + left;
        t.ruleStride = rule->stride;
    }
    TransitionRows(r, t, UseMmx());
    return 1;
}
