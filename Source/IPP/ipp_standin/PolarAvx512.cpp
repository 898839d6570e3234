// AVX-512 kernels for the polar conversions, sixteen values per step. This unit is compiled with
// -mavx512f and is entered only after Polar.cpp has checked the CPU; it uses intrinsics,
// SLEEF and the block loops of PolarKernels.h instantiated with this unit's own kernels (no
// inline library code that the linker could share with other units).

#include "PolarKernels.h"

#include <immintrin.h>
#include <sleef.h>

namespace
{
constexpr float pi = 3.14159265358979323846f;

// Exact squares in double (24-bit mantissas), one rounding for the sum, for eight values.
inline __m256 magnitudeInDouble(__m256 re, __m256 im)
{
    const __m512d r = _mm512_cvtps_pd(re);
    const __m512d i = _mm512_cvtps_pd(im);
    return _mm512_cvtpd_ps(_mm512_sqrt_pd(_mm512_fmadd_pd(r, r, _mm512_mul_pd(i, i))));
}

inline __m512 magnitudeOf(__m512 re, __m512 im)
{
    // Single precision serves unless a sum of squares overflows or falls below the normal range
    // (a true zero excepted); only then are these sixteen values redone in double.
    const __m512 sum = _mm512_fmadd_ps(re, re, _mm512_mul_ps(im, im));
    const __m512 zero = _mm512_setzero_ps();
    const __mmask16 isZero = _mm512_cmp_ps_mask(re, zero, _CMP_EQ_OQ) & _mm512_cmp_ps_mask(im, zero, _CMP_EQ_OQ);
    const __mmask16 tooSmall = _mm512_cmp_ps_mask(sum, _mm512_set1_ps(0x1p-126f), _CMP_LT_OQ) & ~isZero;
    const __mmask16 tooLarge = _mm512_cmp_ps_mask(sum, _mm512_set1_ps(0x1.fffffep127f), _CMP_GT_OQ);
    if ((tooSmall | tooLarge) == 0)
        return _mm512_sqrt_ps(sum);

    const __m256 low = magnitudeInDouble(_mm512_castps512_ps256(re), _mm512_castps512_ps256(im));
    const __m256 high = magnitudeInDouble(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(re), 1)),
                                          _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(im), 1)));
    return _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
}

inline void cartToPolar16(const float* src, float* magnitude, float* phase)
{
    const __m512 a = _mm512_loadu_ps(src);      // re0 im0 ... re7 im7
    const __m512 b = _mm512_loadu_ps(src + 16); // re8 im8 ... re15 im15
    const __m512i evens = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    const __m512 re = _mm512_permutex2var_ps(a, evens, b);
    const __m512 im = _mm512_permutex2var_ps(a, odds, b);

    _mm512_storeu_ps(magnitude, magnitudeOf(re, im));

    __m512 angle = Sleef_atan2f16_u35avx512f(im, re);
    angle = _mm512_min_ps(_mm512_max_ps(angle, _mm512_set1_ps(-pi)), _mm512_set1_ps(pi));
    // A zero value (of either sign) has phase 0 rather than atan2's +-0 or +-pi.
    const __m512 zero = _mm512_setzero_ps();
    const __mmask16 isZero = _mm512_cmp_ps_mask(re, zero, _CMP_EQ_OQ) & _mm512_cmp_ps_mask(im, zero, _CMP_EQ_OQ);
    _mm512_storeu_ps(phase, _mm512_mask_mov_ps(angle, isZero, zero));
}

inline void polarToCart16(const float* magnitude, const float* phase, float* dst)
{
    const __m512 m = _mm512_loadu_ps(magnitude);
    const Sleef___m512_2 sineCosine = Sleef_sincosf16_u35avx512f(_mm512_loadu_ps(phase));
    const __m512 re = _mm512_mul_ps(m, sineCosine.y);
    const __m512 im = _mm512_mul_ps(m, sineCosine.x);
    const __m512i firstHalf = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i secondHalf = _mm512_set_epi32(31, 15, 30, 14, 29, 13, 28, 12, 27, 11, 26, 10, 25, 9, 24, 8);
    _mm512_storeu_ps(dst, _mm512_permutex2var_ps(re, firstHalf, im));
    _mm512_storeu_ps(dst + 16, _mm512_permutex2var_ps(re, secondHalf, im));
}
} // namespace

namespace ippStandIn
{
void cartToPolarAvx512(const float* src, float* magnitude, float* phase, int n)
{
    cartToPolarInBlocks<16, cartToPolar16>(src, magnitude, phase, n);
}

void polarToCartAvx512(const float* magnitude, const float* phase, float* dst, int n)
{
    polarToCartInBlocks<16, polarToCart16>(magnitude, phase, dst, n);
}
} // namespace ippStandIn
