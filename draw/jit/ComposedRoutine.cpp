#include "draw/jit/ComposedRoutine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "draw/raster/PixelTables.h"

namespace {

// Four lanes of the vector form held as plain integers. Every lane the
// steps mix stays within 0..255 (a sample, a luma, a tint, a product or a
// maximum) and no weight exceeds 256, so the vector instructions' 16-bit
// wrap-around and byte-wise add give exactly the arithmetic below: the mix is
// d + floor((s - d) * w / 256), and only add and subtract leave 0..255,
// which the final pack saturates.
struct Lanes {
    int32_t c[4];
};

Lanes Unpack(uint32_t p) {
    return Lanes{{static_cast<int32_t>(p & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
                  static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>(p >> 24)}};
}

Lanes FromWeight(uint64_t w) {
    return Lanes{{static_cast<int32_t>(w & 0xFFFF), static_cast<int32_t>((w >> 16) & 0xFFFF),
                  static_cast<int32_t>((w >> 32) & 0xFFFF), static_cast<int32_t>(w >> 48)}};
}

Lanes Splat(uint32_t v) {
    const auto x = static_cast<int32_t>(v);
    return Lanes{{x, x, x, x}};
}

// packuswb: each lane saturated to 0..255.
uint32_t Pack(const Lanes& l) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= static_cast<uint32_t>(std::clamp(l.c[i], 0, 255)) << (8 * i);
    return out;
}

int32_t Sub(int32_t a, int32_t b) {
    return a - b;
}
int32_t Add(int32_t a, int32_t b) {
    return a + b;
}
int32_t MulLow(int32_t a, int32_t b) {
    return a * b;
}

// d + floor((s - d) * w / 256) per lane (>> of a negative value floors).
Lanes Mix(const Lanes& d, const Lanes& s, const Lanes& w) {
    Lanes r;
    for (int i = 0; i < 4; ++i) r.c[i] = d.c[i] + ((s.c[i] - d.c[i]) * w.c[i] >> 8);
    return r;
}

// The product of the vector form: x = (a * b) >> 8, x + (x >> 7).
Lanes Product(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (int i = 0; i < 4; ++i) {
        const int32_t x = a.c[i] * b.c[i] >> 8;
        r.c[i] = x + (x >> 7);
    }
    return r;
}

template <int Mode>
Lanes Blend(const Lanes& d, const Lanes& s, const Lanes& w) {
    if constexpr (Mode == BlendNormal) {
        return Mix(d, s, w);
    } else if constexpr (Mode == BlendAdd || Mode == BlendSubtract) {
        Lanes r;
        for (int i = 0; i < 4; ++i) {
            const int32_t q = MulLow(s.c[i], w.c[i]) >> 8;
            r.c[i] = Mode == BlendAdd ? Add(d.c[i], q) : Sub(d.c[i], q);
        }
        return r;  // the pack saturates
    } else if constexpr (Mode == BlendMultiply) {
        return Mix(d, Product(s, d), w);
    } else if constexpr (Mode == BlendScreen) {
        Lanes is, id, t;
        for (int i = 0; i < 4; ++i) is.c[i] = Sub(255, s.c[i]), id.c[i] = Sub(255, d.c[i]);
        const Lanes p = Product(is, id);
        for (int i = 0; i < 4; ++i) t.c[i] = Sub(255, p.c[i]);
        return Mix(d, t, w);
    } else {
        Lanes t;
        for (int i = 0; i < 4; ++i) {
            const int32_t a = s.c[i], b = d.c[i];
            t.c[i] = Mode == BlendLighten ? std::max(a, b) : std::min(a, b);
        }
        return Mix(d, t, w);
    }
}

uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Mode 0..6, or 7 for the compositing step of mode 0 with DrawDestAlpha.
template <int Mode, bool Grey, bool Tint, bool SourceAlpha, bool Channels>
void StepRow(const uint32_t* samples, uint8_t* dst, int32_t count, const JitBlitArgs& args) {
    const Lanes color = Unpack(args.color), tintWeight = FromWeight(WeightLanes[args.color >> 24]);
    const Lanes constantWeight = FromWeight(WeightLanes[args.opacity]);
    for (int32_t i = 0; i < count; ++i, dst += 4) {
        const uint32_t sample = samples[i], destination = Load(dst);
        // v: the source alpha as loaded, before the grey step can replace the
        // alpha lane with the luma; with compositing the coverage is taken
        // from it, so a grey picture keeps the coverage of its own alpha.
        const uint32_t v = SourceAlpha ? sample >> 24 : args.opacity;
        Lanes s = Unpack(sample);
        if constexpr (Grey) {
            // pmaddwd with (29, 150, 77, 0), the two sums added, >> 8, in all lanes.
            s = Splat((29u * s.c[0] + 150u * s.c[1] + 77u * s.c[2]) >> 8);
        }
        if constexpr (Tint) s = Mix(s, color, tintWeight);
        const Lanes d = Unpack(destination);
        uint32_t result;
        if constexpr (Mode == 7) {
            const uint32_t c = SourceAlpha ? args.mulRow[v] : v;
            const uint32_t a = destination >> 24;
            result = Pack(Mix(d, s, FromWeight(WeightLanes[OverWeightTable[a][c]])));
            result = (result & 0x00FFFFFFu) | (static_cast<uint32_t>(OverAlphaTable[a][c]) << 24);
        } else {
            const Lanes w = SourceAlpha ? FromWeight(WeightLanes[args.mulRow[v]]) : constantWeight;
            result = Pack(Blend<Mode>(d, s, w));
        }
        if constexpr (Channels) result = (result & args.channelMask) | (destination & ~args.channelMask);
        Store(dst, result);
    }
}

constexpr int kStepVariants = 8 * 16;

template <size_t... I>
constexpr auto MakeSteps(std::index_sequence<I...>) {
    return std::array<ComposedRoutine::RowStep, sizeof...(I)>{
        &StepRow<static_cast<int>(I >> 4), (I & 8) != 0, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0>...};
}

// The transparent-neighbour rule on a 2 x 2 neighbourhood.
void FixTransparent(uint32_t& tl, uint32_t& tr, uint32_t& bl, uint32_t& br) {
    if ((tl >> 24) == 0)
        tl = tr & 0x00FFFFFF;
    else if ((tr >> 24) == 0)
        tr = tl & 0x00FFFFFF;
    if ((bl >> 24) == 0)
        bl = br & 0x00FFFFFF;
    else if ((br >> 24) == 0)
        br = bl & 0x00FFFFFF;
    if ((tl >> 24) == 0 && (tr >> 24) == 0) {
        tl = bl & 0x00FFFFFF;
        tr = br & 0x00FFFFFF;
    } else if ((bl >> 24) == 0 && (br >> 24) == 0) {
        bl = tl & 0x00FFFFFF;
        br = tr & 0x00FFFFFF;
    }
}

}  // namespace

ComposedRoutine::RowStep ComposedRoutine::StepFor(uint32_t flags) {
    static constexpr auto kSteps = MakeSteps(std::make_index_sequence<kStepVariants>{});
    // Mode 7 names no mode and is refused before any loop is composed; it is
    // drawn as mode 0 should it ever get here.
    uint32_t mode = flags & DrawBlendMask;
    if (mode == 7) mode = 0;
    if (mode == 0 && (flags & DrawDestAlpha)) mode = 7;
    const uint32_t index = (mode << 4) | ((flags & DrawGrayscale) ? 8 : 0) | ((flags & 0x40) ? 4 : 0) |
                           ((flags & DrawSourceAlpha) ? 2 : 0) | ((flags & DrawChannels) ? 1 : 0);
    return kSteps[index];
}

void ComposedRoutine::Configure(uint32_t flags, bool stretched, bool mirroredX) {
    step_ = StepFor(flags);
    walk_ = !stretched ? Walk::OneToOne : (flags & DrawBilinear) ? Walk::Bilinear : Walk::Nearest;
    mirroredX_ = mirroredX;
    sourceAlpha_ = (flags & DrawSourceAlpha) != 0;
}

void ComposedRoutine::Run(JitBlitArgs& a) const {
    if (!step_) return;
    // Samples are gathered a run at a time, then the steps go over the run.
    constexpr int32_t kRun = 64;
    uint32_t samples[kRun];
    uint8_t* dst = a.dst;
    const uint8_t* src = a.src;
    const ptrdiff_t dx = mirroredX_ ? -4 : 4;
    if (walk_ == Walk::OneToOne) {
        const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(a.width) * dx;
        for (int32_t y = a.height; y > 0; --y) {
            for (int32_t x = 0; x < a.width; x += kRun) {
                const int32_t n = std::min(kRun, a.width - x);
                for (int32_t i = 0; i < n; ++i) samples[i] = Load(src + (x + i) * dx);
                step_(samples, dst + x * 4, n, a);
            }
            dst += static_cast<ptrdiff_t>(a.width) * 4 + a.dstSkip;
            src += rowBytes + a.srcSkip;
        }
        return;
    }
    const StretchStep& st = *a.step;
    const auto xLow = static_cast<uint32_t>(st.xStep), xHigh = static_cast<uint32_t>(st.xStep >> 32);
    const auto yLow = static_cast<uint32_t>(st.yStep), yHigh = static_cast<uint32_t>(st.yStep >> 32);
    for (int32_t y = a.height; y > 0; --y) {
        uint32_t xi = 0;  // signed in use; wraps like the 32-bit index of the generated code
        uint32_t xf = st.xFraction;
        const Lanes fy = Splat(a.yFraction >> 24);
        for (int32_t x = 0; x < a.width; x += kRun) {
            const int32_t n = std::min(kRun, a.width - x);
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t* p = src + static_cast<ptrdiff_t>(static_cast<int32_t>(xi)) * 4;
                if (walk_ == Walk::Nearest) {
                    samples[i] = Load(p);
                } else {
                    uint32_t tl = Load(p), tr = Load(p + dx), bl = Load(p + a.srcStride),
                             br = Load(p + a.srcStride + dx);
                    if (sourceAlpha_) FixTransparent(tl, tr, bl, br);
                    const Lanes fx = Splat(xf >> 24);
                    const Lanes top = Mix(Unpack(tl), Unpack(tr), fx);
                    const Lanes bottom = Mix(Unpack(bl), Unpack(br), fx);
                    samples[i] = Pack(Mix(top, bottom, fy));
                }
                const uint64_t sum = static_cast<uint64_t>(xf) + xLow;
                xf = static_cast<uint32_t>(sum);
                const uint32_t whole = xHigh + static_cast<uint32_t>(sum >> 32);
                xi = mirroredX_ ? xi - whole : xi + whole;
            }
            step_(samples, dst + x * 4, n, a);
        }
        dst += static_cast<ptrdiff_t>(a.width) * 4 + a.dstSkip;
        const uint64_t sum = static_cast<uint64_t>(a.yFraction) + yLow;
        a.yFraction = static_cast<uint32_t>(sum);
        const uint64_t whole = static_cast<uint64_t>(yHigh) + (sum >> 32);
        src += static_cast<ptrdiff_t>(whole) * a.srcStride;
    }
}
