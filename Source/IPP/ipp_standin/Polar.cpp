// ippsCartToPolar_32fc and ippsPolarToCart_32fc: validation, choice of kernel, and the SSE2 kernels
// that every x86-64 processor runs. The AVX2 and AVX-512 kernels live in PolarAvx2.cpp and
// PolarAvx512.cpp, each compiled for its instruction set.

#include "PolarKernels.h"
#include "ipps.h"

#include <emmintrin.h>
#include <sleef.h>

namespace
{
bool detectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool detectAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

// Decided once when the library loads, so the audio path only reads a flag.
const bool hasAvx2 = detectAvx2();
const bool hasAvx512 = detectAvx512();

constexpr float pi = 3.14159265358979323846f;

inline __m128d sumOfSquares(__m128 re, __m128 im)
{
    const __m128d r = _mm_cvtps_pd(re);
    const __m128d i = _mm_cvtps_pd(im);
    // Exact squares in double (24-bit mantissas), one rounding for the sum.
    return _mm_add_pd(_mm_mul_pd(r, r), _mm_mul_pd(i, i));
}

inline __m128 magnitudeOf(__m128 re, __m128 im)
{
    // Single precision serves unless a sum of squares overflows or falls below the normal range
    // (a true zero excepted); only then are these four values redone in double.
    const __m128 sum = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
    const __m128 zero = _mm_setzero_ps();
    const __m128 isZero = _mm_and_ps(_mm_cmpeq_ps(re, zero), _mm_cmpeq_ps(im, zero));
    const __m128 tooSmall = _mm_andnot_ps(isZero, _mm_cmplt_ps(sum, _mm_set1_ps(0x1p-126f)));
    const __m128 tooLarge = _mm_cmpgt_ps(sum, _mm_set1_ps(0x1.fffffep127f));
    if (_mm_movemask_ps(_mm_or_ps(tooSmall, tooLarge)) == 0)
        return _mm_sqrt_ps(sum);

    const __m128d low = _mm_sqrt_pd(sumOfSquares(re, im));
    const __m128d high = _mm_sqrt_pd(sumOfSquares(_mm_movehl_ps(re, re), _mm_movehl_ps(im, im)));
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// Four interleaved complex values at src to magnitudes and phases.
inline void cartToPolar4(const float* src, float* magnitude, float* phase)
{
    const __m128 a = _mm_loadu_ps(src);     // re0 im0 re1 im1
    const __m128 b = _mm_loadu_ps(src + 4); // re2 im2 re3 im3
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));

    _mm_storeu_ps(magnitude, magnitudeOf(re, im));

    __m128 angle = Sleef_atan2f4_u10sse2(im, re);
    angle = _mm_min_ps(_mm_max_ps(angle, _mm_set1_ps(-pi)), _mm_set1_ps(pi));
    // A zero value (of either sign) has phase 0 rather than atan2's +-0 or +-pi.
    const __m128 zero = _mm_setzero_ps();
    const __m128 isZero = _mm_and_ps(_mm_cmpeq_ps(re, zero), _mm_cmpeq_ps(im, zero));
    _mm_storeu_ps(phase, _mm_andnot_ps(isZero, angle));
}

inline void polarToCart4(const float* magnitude, const float* phase, float* dst)
{
    const __m128 m = _mm_loadu_ps(magnitude);
    const Sleef___m128_2 sineCosine = Sleef_sincosf4_u10sse2(_mm_loadu_ps(phase));
    const __m128 re = _mm_mul_ps(m, sineCosine.y);
    const __m128 im = _mm_mul_ps(m, sineCosine.x);
    _mm_storeu_ps(dst, _mm_unpacklo_ps(re, im));
    _mm_storeu_ps(dst + 4, _mm_unpackhi_ps(re, im));
}
} // namespace

namespace ippStandIn
{
void cartToPolarSse2(const float* src, float* magnitude, float* phase, int n)
{
    cartToPolarInBlocks<4, cartToPolar4>(src, magnitude, phase, n);
}

void polarToCartSse2(const float* magnitude, const float* phase, float* dst, int n)
{
    polarToCartInBlocks<4, polarToCart4>(magnitude, phase, dst, n);
}
} // namespace ippStandIn

extern "C" {

IppStatus ippsCartToPolar_32fc(const Ipp32fc* pSrc, Ipp32f* pDstMagn, Ipp32f* pDstPhase, int len)
{
    if (pSrc == nullptr || pDstMagn == nullptr || pDstPhase == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    const auto* src = reinterpret_cast<const float*>(pSrc);
    if (hasAvx512)
        ippStandIn::cartToPolarAvx512(src, pDstMagn, pDstPhase, len);
    else if (hasAvx2)
        ippStandIn::cartToPolarAvx2(src, pDstMagn, pDstPhase, len);
    else
        ippStandIn::cartToPolarSse2(src, pDstMagn, pDstPhase, len);
    return ippStsNoErr;
}

IppStatus ippsPolarToCart_32fc(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32fc* pDst, int len)
{
    if (pSrcMagn == nullptr || pSrcPhase == nullptr || pDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    auto* dst = reinterpret_cast<float*>(pDst);
    if (hasAvx512)
        ippStandIn::polarToCartAvx512(pSrcMagn, pSrcPhase, dst, len);
    else if (hasAvx2)
        ippStandIn::polarToCartAvx2(pSrcMagn, pSrcPhase, dst, len);
    else
        ippStandIn::polarToCartSse2(pSrcMagn, pSrcPhase, dst, len);
    return ippStsNoErr;
}

} // extern "C"
