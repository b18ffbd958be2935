#pragma once
// The shape every 16-bit pixel kernel shares. A kernel is one template over
// an operation, a flag mode and a form (plain or MMX); inside it the key byte
// picks one of the row loops once per call, so no pixel tests a mode. An
// operation supplies its colour (bits 0-14) for one pixel, for two pixels in
// a 32-bit word where it can, and for four 16-bit lanes; the flag mode adds
// bit 15, and skipped pixels keep the destination whole.
#include <mmintrin.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "render16/BlitParams.h"
#include "render16/PixelKernel.h"

constexpr uint32_t kColourBits = 0x7FFF;
constexpr uint32_t kFlagBit = 0x8000;

// The plain forms compute on one pixel in a 32-bit word, or on two side by
// side; Lanes repeats a 16-bit constant into every pixel of the word.
struct OnePixel {
    static constexpr uint32_t Lanes(uint32_t v) { return v; }
};
struct TwoPixels {
    static constexpr uint32_t Lanes(uint32_t v) { return v * 0x00010001u; }
};

inline __m64 Lanes16(uint32_t v) {
    return _mm_set1_pi16(static_cast<short>(v));
}

// All ones in the lanes whose pixel is flagged.
inline __m64 FlaggedLanes(__m64 v) {
    return _mm_srai_pi16(v, 15);
}

// Per lane: a where mask is all ones, b where it is 0.
inline __m64 SelectLanes(__m64 mask, __m64 a, __m64 b) {
    return _mm_or_si64(_mm_and_si64(mask, a), _mm_andnot_si64(mask, b));
}

// ---- the flag-mode step ----

template <uint32_t Flag, class Word>
inline uint32_t WithFlag(uint32_t colour, uint32_t s, uint32_t d) {
    static_assert(Flag < FlagMode::Count);
    constexpr uint32_t flag = Word::Lanes(kFlagBit);
    if constexpr (Flag == FlagMode::FromSource) return colour | (s & flag);
    if constexpr (Flag == FlagMode::Clear) return colour;
    if constexpr (Flag == FlagMode::Set) return colour | flag;
    if constexpr (Flag == FlagMode::ToggleDest) return colour | (~d & flag);
}

template <uint32_t Flag>
inline __m64 WithFlag(__m64 colour, __m64 s, __m64 d) {
    static_assert(Flag < FlagMode::Count);
    if constexpr (Flag == FlagMode::FromSource) return _mm_or_si64(colour, _mm_and_si64(s, Lanes16(kFlagBit)));
    if constexpr (Flag == FlagMode::Clear) return colour;
    if constexpr (Flag == FlagMode::Set) return _mm_or_si64(colour, Lanes16(kFlagBit));
    if constexpr (Flag == FlagMode::ToggleDest) return _mm_or_si64(colour, _mm_andnot_si64(d, Lanes16(kFlagBit)));
}

// ---- source-key filters: which source pixels stay undrawn ----

// The row loop a key byte selects.
enum class KeyCase { None, Flagged, KeyColour, FlaggedOrKey, UnflaggedKey, Count };

// The key rule of most operations: 0x05, 0x04 and 0x01 as KeyMode says, any
// other byte no key.
struct StandardKeys {
    static constexpr KeyCase KeyFor(uint32_t keyByte) {
        switch (keyByte) {
            case KeyMode::SkipFlaggedOrKey:
                return KeyCase::FlaggedOrKey;
            case KeyMode::SkipKeyColour:
                return KeyCase::KeyColour;
            case KeyMode::SkipFlagged:
                return KeyCase::Flagged;
            default:
                return KeyCase::None;
        }
    }
};

// The operations whose subject is the flagged pixels never skip them: only
// 0x04 keys, on the colour alone.
struct KeyColourOnlyKeys {
    static constexpr KeyCase KeyFor(uint32_t keyByte) {
        return keyByte == KeyMode::SkipKeyColour ? KeyCase::KeyColour : KeyCase::None;
    }
};

// The key byte is not read: unflagged source pixels of the key colour are
// always skipped.
struct UnflaggedKeyAlways {
    static constexpr KeyCase KeyFor(uint32_t) { return KeyCase::UnflaggedKey; }
};

// Each filter tests one pixel (key: the key colour's low 15 bits) or gives a
// mask of all ones in the lanes it skips.
struct NoKeyFilter {
    static constexpr bool kSkips = false;
    static bool Skip(uint32_t, uint32_t) { return false; }
    static __m64 Mask(__m64, __m64) { return _mm_setzero_si64(); }
};
struct FlaggedFilter {
    static constexpr bool kSkips = true;
    static bool Skip(uint32_t s, uint32_t) { return (s & kFlagBit) != 0; }
    static __m64 Mask(__m64 s, __m64) { return FlaggedLanes(s); }
};
struct KeyColourFilter {
    static constexpr bool kSkips = true;
    static bool Skip(uint32_t s, uint32_t key) { return (s & kColourBits) == key; }
    static __m64 Mask(__m64 s, __m64 key) { return _mm_cmpeq_pi16(_mm_and_si64(s, Lanes16(kColourBits)), key); }
};
struct FlaggedOrKeyFilter {
    static constexpr bool kSkips = true;
    static bool Skip(uint32_t s, uint32_t key) { return FlaggedFilter::Skip(s, key) || KeyColourFilter::Skip(s, key); }
    static __m64 Mask(__m64 s, __m64 key) {
        return _mm_or_si64(FlaggedFilter::Mask(s, key), KeyColourFilter::Mask(s, key));
    }
};
// The whole word equals the key colour, whose bit 15 is clear.
struct UnflaggedKeyFilter {
    static constexpr bool kSkips = true;
    static bool Skip(uint32_t s, uint32_t key) { return s == key; }
    static __m64 Mask(__m64 s, __m64 key) { return _mm_cmpeq_pi16(s, key); }
};

template <KeyCase>
struct FilterFor;
template <>
struct FilterFor<KeyCase::None> {
    using Type = NoKeyFilter;
};
template <>
struct FilterFor<KeyCase::Flagged> {
    using Type = FlaggedFilter;
};
template <>
struct FilterFor<KeyCase::KeyColour> {
    using Type = KeyColourFilter;
};
template <>
struct FilterFor<KeyCase::FlaggedOrKey> {
    using Type = FlaggedOrKeyFilter;
};
template <>
struct FilterFor<KeyCase::UnflaggedKey> {
    using Type = UnflaggedKeyFilter;
};

// ---- one pixel, the rows, the kernel ----

// The per-pixel step of the plain forms, also the tail of an MMX row.
// A skipped pixel is written back as it was, which spares a branch per pixel.
template <class Op, uint32_t Flag, class Filter>
inline void PixelStep(const typename Op::State& state, uint16_t* d, uint32_t s, uint32_t r, uint32_t key) {
    const uint32_t dv = *d;
    const uint32_t out = WithFlag<Flag, OnePixel>(Op::template Colour<OnePixel>(state, s, dv, r), s, dv);
    *d = static_cast<uint16_t>(Filter::Skip(s, key) ? dv : out);
}

struct PlainForm {
    template <class Op, uint32_t Flag, class Filter>
    static void Row(const typename Op::State& state, uint16_t* d, const uint16_t* s, const uint16_t* r, int32_t width,
                    uint32_t key) {
        if constexpr (!Filter::kSkips && Op::kCopiesSource && Flag == FlagMode::FromSource) {
            std::memmove(d, s, static_cast<size_t>(width) * sizeof(uint16_t));
            return;
        }
        int32_t x = 0;
        if constexpr (!Filter::kSkips && Op::kPairs) {
            for (; x + 2 <= width; x += 2) {
                uint32_t sv, dv;
                std::memcpy(&sv, s + x, 4);
                std::memcpy(&dv, d + x, 4);
                const uint32_t out =
                    WithFlag<Flag, TwoPixels>(Op::template Colour<TwoPixels>(state, sv, dv, 0), sv, dv);
                std::memcpy(d + x, &out, 4);
            }
        }
        for (; x < width; ++x) PixelStep<Op, Flag, Filter>(state, d + x, s[x], Op::kReadsRule ? r[x] : 0, key);
    }
};

struct MmxForm {
    template <class Op, uint32_t Flag, class Filter>
    static void Row(const typename Op::State& state, uint16_t* d, const uint16_t* s, const uint16_t* r, int32_t width,
                    uint32_t key) {
        const __m64 keyLanes = Lanes16(key);
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            __m64 sv, dv, rv = _mm_setzero_si64();
            std::memcpy(&sv, s + x, 8);
            std::memcpy(&dv, d + x, 8);
            if constexpr (Op::kReadsRule) std::memcpy(&rv, r + x, 8);
            __m64 out = WithFlag<Flag>(Op::Colour(state, sv, dv, rv), sv, dv);
            if constexpr (Filter::kSkips) {
                const __m64 skip = Filter::Mask(sv, keyLanes);
                out = SelectLanes(skip, dv, out);
            }
            std::memcpy(d + x, &out, 8);
        }
        for (; x < width; ++x) PixelStep<Op, Flag, Filter>(state, d + x, s[x], Op::kReadsRule ? r[x] : 0, key);
    }
};

template <class T>
inline T* NextRow(T* row, int32_t pitch) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(row) + pitch);
}

template <class Op, uint32_t Flag, class Form, class Filter>
void PixelKernelRows(uint16_t* dst, const uint16_t* src, const uint16_t* rule, int32_t width, const BlitParams* params,
                     int32_t dstPitch, int32_t srcPitch, int32_t rulePitch, int32_t height) {
    const typename Op::State state(*params);
    const uint32_t key = params->srcKey & kColourBits;
    for (int32_t y = 0; y < height; ++y) {
        if (y > 0) {
            dst = NextRow(dst, dstPitch);
            src = NextRow(src, srcPitch);
            if constexpr (Op::kReadsRule) rule = NextRow(rule, rulePitch);
        }
        Form::template Row<Op, Flag, Filter>(state, dst, src, rule, width, key);
    }
}

// Whether some key byte leads Op's key rule to the case, so that only the
// row loops a kernel can reach are built.
template <class Op>
constexpr bool ReachesKeyCase(KeyCase c) {
    for (uint32_t keyByte = 0; keyByte <= KeyMode::Mask; ++keyByte)
        if (Op::KeyFor(keyByte) == c) return true;
    return false;
}

template <class Op, uint32_t Flag, class Form, KeyCase Case>
constexpr PixelKernel RowLoopFor() {
    if constexpr (ReachesKeyCase<Op>(Case))
        return &PixelKernelRows<Op, Flag, Form, typename FilterFor<Case>::Type>;
    else
        return nullptr;
}

// The kernel of operation Op for flag mode Flag in one form (a PixelKernel).
template <class Op, uint32_t Flag, class Form>
void PixelKernelFor(uint16_t* dst, const uint16_t* src, const uint16_t* rule, int32_t width, const BlitParams* params,
                    int32_t dstPitch, int32_t srcPitch, int32_t rulePitch, int32_t height) {
    static constexpr PixelKernel kRowLoops[] = {
        RowLoopFor<Op, Flag, Form, KeyCase::None>(), RowLoopFor<Op, Flag, Form, KeyCase::Flagged>(),
        RowLoopFor<Op, Flag, Form, KeyCase::KeyColour>(), RowLoopFor<Op, Flag, Form, KeyCase::FlaggedOrKey>(),
        RowLoopFor<Op, Flag, Form, KeyCase::UnflaggedKey>()};
    static_assert(std::size(kRowLoops) == static_cast<size_t>(KeyCase::Count));
    const KeyCase c = Op::KeyFor((params->flags >> KeyMode::Shift) & KeyMode::Mask);
    kRowLoops[static_cast<size_t>(c)](dst, src, rule, width, params, dstPitch, srcPitch, rulePitch, height);
}

// The kernel the tables hold for Op, Flag and Form. An operation whose kernel
// does more than run its rows specialises it.
template <class Op, uint32_t Flag, class Form>
inline constexpr PixelKernel KernelOf = &PixelKernelFor<Op, Flag, Form>;
