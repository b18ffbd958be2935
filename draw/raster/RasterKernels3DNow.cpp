// The 3DNow! average of the blur kernels. Built only where the compiler still
// offers the 3DNow! intrinsics, run only where the processor reports them
// (GraphicsEnv::Use3DNowKernels); elsewhere the plain average runs.
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && __has_include(<mm3dnow.h>)
#define ORVELLA_HAVE_3DNOW 1
#include <mm3dnow.h>
#endif

bool Have3DNowKernels() {
#ifdef ORVELLA_HAVE_3DNOW
    return true;
#else
    return false;
#endif
}

#ifdef ORVELLA_HAVE_3DNOW

// Converts the sums to single precision, multiplies them by the reciprocal
// approximation of count (no refinement step) and truncates towards zero, so
// an average can come out one lower than the rounded plain one.
__attribute__((target("3dnow"))) void Average3DNow(const uint32_t* sums, uint32_t count, uint32_t* out) {
    const __m64 n = _m_pi2fd(_mm_cvtsi32_si64(static_cast<int>(count)));
    const __m64 reciprocal = _m_pfrcp(n);  // both halves hold 1/count
    const __m64 low = _mm_set_pi32(static_cast<int>(sums[1]), static_cast<int>(sums[0]));
    const __m64 high = _mm_set_pi32(static_cast<int>(sums[3]), static_cast<int>(sums[2]));
    const __m64 a = _m_pf2id(_m_pfmul(_m_pi2fd(low), reciprocal));
    const __m64 b = _m_pf2id(_m_pfmul(_m_pi2fd(high), reciprocal));
    out[0] = static_cast<uint32_t>(_mm_cvtsi64_si32(a)) & 0xFF;
    out[1] = static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(a, 32))) & 0xFF;
    out[2] = static_cast<uint32_t>(_mm_cvtsi64_si32(b)) & 0xFF;
    out[3] = static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(b, 32))) & 0xFF;
    _m_femms();
}

#else

// Without the intrinsics the plain rounding stands in; it is never chosen.
void Average3DNow(const uint32_t* sums, uint32_t count, uint32_t* out) {
    for (int c = 0; c < 4; ++c) out[c] = (sums[c] * (65536 / count) + 32768) >> 16;
}

#endif
