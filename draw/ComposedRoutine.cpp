/*
 * Draws an effect blit pixel by pixel, imitating vector arithmetic in plain C++. Configure turns
 * the flags into one pixel step, taken from a table of template instances, and one way of walking
 * the source. Run then loads or samples each source pixel, chooses its weight and hands both to
 * the step with the destination pixel; the step greys, tints, blends and masks in that order.
 * Colours stay in four wrapping 16-bit lanes until Pack saturates them. Configure has to come
 * before Run, and Run advances yFraction in the caller's block.
 */
#include "draw/ComposedRoutine.h"

#include <array>
#include <cstring>
#include <utility>

#include "draw/PixelTables.h"

namespace {

// Four 16-bit lanes with the wrap-around of the vector instructions the
// generated code uses.
struct Lanes {
    uint16_t c[4];
};

Lanes Unpack(uint32_t p) {
    return Lanes{{static_cast<uint16_t>(p & 0xFF), static_cast<uint16_t>((p >> 8) & 0xFF),
                  static_cast<uint16_t>((p >> 16) & 0xFF), static_cast<uint16_t>(p >> 24)}};
}

Lanes FromWeight(uint64_t w) {
    return Lanes{{static_cast<uint16_t>(w), static_cast<uint16_t>(w >> 16), static_cast<uint16_t>(w >> 32),
                  static_cast<uint16_t>(w >> 48)}};
}

Lanes Splat(uint32_t v) {
    const auto x = static_cast<uint16_t>(v);
    return Lanes{{x, x, x, x}};
}

// packuswb: each lane read as signed 16 bits, saturated to 0..255.
uint32_t Pack(const Lanes& l) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int v = static_cast<int16_t>(l.c[i]);
        const uint32_t b = v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v);
        out |= b << (8 * i);
    }
    return out;
}

uint16_t Sub(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(a - b);
}
uint16_t Add(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(a + b);
}
uint16_t MulLow(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(static_cast<uint32_t>(a) * b);
}
// paddb inside one lane: the two bytes add separately.
uint16_t AddBytes(uint16_t a, uint16_t b) {
    const uint16_t lo = static_cast<uint16_t>((a + b) & 0xFF);
    const uint16_t hi = static_cast<uint16_t>(((a >> 8) + (b >> 8)) & 0xFF);
    return static_cast<uint16_t>(lo | (hi << 8));
}

// d + floor((s - d) * w / 256) per lane.
Lanes Mix(const Lanes& d, const Lanes& s, const Lanes& w) {
    Lanes r;
    // The byte-wise add is what makes a negative difference work. For d = 200, s = 100, w = 128
    // the product wraps to 0xCE00, its high byte is 206, and 200 + 206 = 406 keeps the low byte
    // 150, which is 200 - 50. A 16-bit add would leave 406, packed as 255.
    for (int i = 0; i < 4; ++i)
        r.c[i] = AddBytes(d.c[i], static_cast<uint16_t>(MulLow(Sub(s.c[i], d.c[i]), w.c[i]) >> 8));
    return r;
}

// The product of the vector form: x = (a * b) >> 8, x + (x >> 7).
Lanes Product(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (int i = 0; i < 4; ++i) {
        // The added bit makes up for dividing by 256 instead of 255: 255 * 255 >> 8 is 254, and
        // 254 + 1 gives 255, so white times white stays white.
        const uint16_t x = static_cast<uint16_t>(MulLow(a.c[i], b.c[i]) >> 8);
        r.c[i] = Add(x, static_cast<uint16_t>(x >> 7));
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
            const uint16_t q = static_cast<uint16_t>(MulLow(s.c[i], w.c[i]) >> 8);
            // Leaving the byte range is allowed here: 200 + 100 = 300 packs to 255, and 50 - 100
            // wraps to 0xFFCE, which Pack reads as -50 and stores as 0.
            r.c[i] = Mode == BlendAdd ? Add(d.c[i], q) : Sub(d.c[i], q);
        }
        return r;  // the pack saturates
    } else if constexpr (Mode == BlendMultiply) {
        return Mix(d, Product(s, d), w);
    } else if constexpr (Mode == BlendScreen) {
        Lanes is, id, t;
        // Screen is the inverted product of the inverted colours: 128 on 128 gives 127 * 127 >> 8
        // = 63, then 255 - 63 = 192.
        for (int i = 0; i < 4; ++i) is.c[i] = Sub(255, s.c[i]), id.c[i] = Sub(255, d.c[i]);
        const Lanes p = Product(is, id);
        for (int i = 0; i < 4; ++i) t.c[i] = Sub(255, p.c[i]);
        return Mix(d, t, w);
    } else {
        Lanes t;
        for (int i = 0; i < 4; ++i) {
            const int16_t a = static_cast<int16_t>(s.c[i]), b = static_cast<int16_t>(d.c[i]);
            t.c[i] = static_cast<uint16_t>(Mode == BlendLighten ? (a > b ? a : b) : (a < b ? a : b));
        }
        return Mix(d, t, w);
    }
}

// Mode 0..6, or 7 for the compositing step of mode 0 with DrawDestAlpha.
template <int Mode, bool Grey, bool Tint, bool SourceAlpha, bool Channels>
uint32_t Step(const uint16_t* sourceLanes, uint32_t v, uint32_t destination, const JitBlitArgs& args) {
    Lanes s{{sourceLanes[0], sourceLanes[1], sourceLanes[2], sourceLanes[3]}};
    if constexpr (Grey) {
        // pmaddwd with (29, 150, 77, 0), the two sums added, >> 8, in all lanes.
        const uint32_t luma = (29u * s.c[0] + 150u * s.c[1] + 77u * s.c[2]) >> 8;
        // The weights add up to 256, so a pixel that is already grey keeps its value.
        s = Splat(luma);
    }
    // The top byte of color is the tint's strength. Tinting after the grey step colours the luma,
    // not the original hue.
    if constexpr (Tint) s = Mix(s, Unpack(args.color), FromWeight(WeightLanes[args.color >> 24]));
    const Lanes d = Unpack(destination);
    uint32_t result;
    if constexpr (Mode == 7) {
        // v is the source alpha read at the load, before the grey step could
        // replace the alpha lane with the luma: the coverage is that of the
        // picture, not of its grey value.
        const uint32_t c = SourceAlpha ? args.mulRow[v] : v;
        const uint32_t a = destination >> 24;
        // Destination alpha a and coverage c select the colour weight. The mix also changes the
        // alpha lane, so the next line replaces it with the combined alpha from the table.
        result = Pack(Mix(d, s, FromWeight(WeightLanes[OverWeightTable[a][c]])));
        result = (result & 0x00FFFFFFu) | (static_cast<uint32_t>(OverAlphaTable[a][c]) << 24);
    } else {
        result = Pack(Blend<Mode>(d, s, FromWeight(WeightLanes[v])));
    }
    // Masking comes last, so bits outside channelMask keep the destination's value whatever the
    // blend did.
    if constexpr (Channels) result = (result & args.channelMask) | (destination & ~args.channelMask);
    return result;
}

constexpr int kStepVariants = 8 * 16;

// The index holds the mode from bit 4 up, then grey, tint, source alpha and channels in bits 3 to
// 0: 0x7A is mode 7 with grey and source alpha. StepFor must pack its index in the same layout.
template <size_t... I>
constexpr auto MakeSteps(std::index_sequence<I...>) {
    return std::array<ComposedRoutine::PixelStep, sizeof...(I)>{
        &Step<static_cast<int>(I >> 4), (I & 8) != 0, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0>...};
}

uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// The transparent-neighbour rule on a 2 x 2 neighbourhood.
void FixTransparent(uint32_t& tl, uint32_t& tr, uint32_t& bl, uint32_t& br) {
    // A transparent pixel borrows its row neighbour's colour but keeps alpha 0, so its hidden
    // colour cannot bleed into the interpolation. With tl = 0 beside tr = 0xFFFF0000, tl becomes
    // 0x00FF0000, and halfway between them the red stays 255 while alpha falls to 127.
    if ((tl >> 24) == 0)
        tl = tr & 0x00FFFFFF;
    else if ((tr >> 24) == 0)
        tr = tl & 0x00FFFFFF;
    if ((bl >> 24) == 0)
        bl = br & 0x00FFFFFF;
    else if ((br >> 24) == 0)
        br = bl & 0x00FFFFFF;
    // Borrowed pixels still have alpha 0, so this finds rows that were wholly transparent. It has
    // to follow the row pass, so that the colours copied from the other row are already repaired.
    if ((tl >> 24) == 0 && (tr >> 24) == 0) {
        tl = bl & 0x00FFFFFF;
        tr = br & 0x00FFFFFF;
    } else if ((bl >> 24) == 0 && (br >> 24) == 0) {
        bl = tl & 0x00FFFFFF;
        br = tr & 0x00FFFFFF;
    }
}

}  // namespace

ComposedRoutine::PixelStep ComposedRoutine::StepFor(uint32_t flags) {
    static constexpr auto kSteps = MakeSteps(std::make_index_sequence<kStepVariants>{});
    // Mode 7 names no mode and is refused before any loop is composed; it is
    // drawn as mode 0 should it ever get here.
    uint32_t mode = flags & DrawBlendMask;
    if (mode == 7) mode = 0;
    // Index 7 is reused for compositing, so a 7 coming from the flags has to be cleared before
    // this line.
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
    const bool composite = (flags & DrawBlendMask) == 0 && (flags & DrawDestAlpha);
    // When compositing, the step applies mulRow itself and needs the raw source alpha; scaling it
    // at the load as well would apply the opacity twice.
    weightFromMul_ = sourceAlpha_ && !composite;
}

void ComposedRoutine::Run(JitBlitArgs& a) const {
    if (!step_) return;
    uint8_t* dst = a.dst;
    const uint8_t* src = a.src;
    // A mirrored source is read backwards, so src has to point at the rightmost pixel of the part
    // drawn.
    const ptrdiff_t dx = mirroredX_ ? -4 : 4;
    auto weight = [&](uint32_t alpha) -> uint32_t {
        if (!sourceAlpha_) return a.opacity;
        return weightFromMul_ ? a.mulRow[alpha] : alpha;
    };
    if (walk_ == Walk::OneToOne) {
        for (int32_t y = a.height; y > 0; --y) {
            for (int32_t x = a.width; x > 0; --x) {
                const uint32_t p = Load(src);
                const Lanes s = Unpack(p);
                Store(dst, step_(s.c, weight(p >> 24), Load(dst), a));
                src += dx;
                dst += 4;
            }
            // The skips lead from the end of one row to the start of the next. With 3200-byte
            // strides and 100 pixels drawn, that is 2800 bytes, or 3600 for a mirrored source,
            // which has moved back 400.
            dst += a.dstSkip;
            src += a.srcSkip;
        }
        return;
    }
    const StretchStep& st = *a.step;
    // Steps are 32.32 fixed point: 1.5 source pixels is a high half of 1 and a low half of
    // 0x80000000.
    const auto xLow = static_cast<uint32_t>(st.xStep), xHigh = static_cast<uint32_t>(st.xStep >> 32);
    const auto yLow = static_cast<uint32_t>(st.yStep), yHigh = static_cast<uint32_t>(st.yStep >> 32);
    for (int32_t y = a.height; y > 0; --y) {
        uint32_t xi = 0;  // signed in use; wraps like the 32-bit index of the generated code
        uint32_t xf = st.xFraction;
        const Lanes fy = Splat(a.yFraction >> 24);
        for (int32_t x = a.width; x > 0; --x) {
            const uint8_t* p = src + static_cast<ptrdiff_t>(static_cast<int32_t>(xi)) * 4;
            Lanes s;
            if (walk_ == Walk::Nearest) {
                s = Unpack(Load(p));
            } else {
                // The right and lower neighbours are loaded even when the fractions are 0, so the
                // block must describe a source where they can be read.
                uint32_t tl = Load(p), tr = Load(p + dx), bl = Load(p + a.srcStride), br = Load(p + a.srcStride + dx);
                if (sourceAlpha_) FixTransparent(tl, tr, bl, br);
                const Lanes fx = Splat(xf >> 24);
                const Lanes top = Mix(Unpack(tl), Unpack(tr), fx);
                const Lanes bottom = Mix(Unpack(bl), Unpack(br), fx);
                s = Mix(top, bottom, fy);
            }
            Store(dst, step_(s.c, weight(s.c[3]), Load(dst), a));
            dst += 4;
            // The carry out of the fraction moves one extra pixel: 0xC0000000 + 0x80000000 leaves
            // 0x40000000 and carries 1.
            const uint64_t sum = static_cast<uint64_t>(xf) + xLow;
            xf = static_cast<uint32_t>(sum);
            const uint32_t whole = xHigh + static_cast<uint32_t>(sum >> 32);
            xi = mirroredX_ ? xi - whole : xi + whole;
        }
        dst += a.dstSkip;
        // The row position advances the same way, but its fraction lives in the block and carries
        // on from row to row, while the x fraction restarts.
        const uint64_t sum = static_cast<uint64_t>(a.yFraction) + yLow;
        a.yFraction = static_cast<uint32_t>(sum);
        const uint64_t whole = static_cast<uint64_t>(yHigh) + (sum >> 32);
        src += static_cast<ptrdiff_t>(whole) * a.srcStride;
    }
}
