// AVX2 + FMA kernels for the polar conversions, eight values per step. This unit is compiled with
// -mavx2 -mfma and is entered only after Polar.cpp has checked the CPU; it uses intrinsics,
// SLEEF and the block loops of PolarKernels.h instantiated with this unit's own kernels (no
// inline library code that the linker could share with other units).

#include "PolarKernels.h"

#include <immintrin.h>
#include <sleef.h>

namespace
{
constexpr float pi = 3.14159265358979323846f;

inline __m256d sumOfSquares(__m128 re, __m128 im)
{
    const __m256d r = _mm256_cvtps_pd(re);
    const __m256d i = _mm256_cvtps_pd(im);
    // Exact squares in double (24-bit mantissas), one rounding for the sum.
    return _mm256_fmadd_pd(r, r, _mm256_mul_pd(i, i));
}

inline __m256 magnitudeOf(__m256 re, __m256 im)
{
    // Single precision serves unless a sum of squares overflows or falls below the normal range
    // (a true zero excepted); only then are these eight values redone in double.
    const __m256 sum = _mm256_fmadd_ps(re, re, _mm256_mul_ps(im, im));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 isZero = _mm256_and_ps(_mm256_cmp_ps(re, zero, _CMP_EQ_OQ), _mm256_cmp_ps(im, zero, _CMP_EQ_OQ));
    const __m256 tooSmall = _mm256_andnot_ps(isZero, _mm256_cmp_ps(sum, _mm256_set1_ps(0x1p-126f), _CMP_LT_OQ));
    const __m256 tooLarge = _mm256_cmp_ps(sum, _mm256_set1_ps(0x1.fffffep127f), _CMP_GT_OQ);
    if (_mm256_movemask_ps(_mm256_or_ps(tooSmall, tooLarge)) == 0)
        return _mm256_sqrt_ps(sum);

    const __m128 low = _mm256_cvtpd_ps(
        _mm256_sqrt_pd(sumOfSquares(_mm256_castps256_ps128(re), _mm256_castps256_ps128(im))));
    const __m128 high = _mm256_cvtpd_ps(
        _mm256_sqrt_pd(sumOfSquares(_mm256_extractf128_ps(re, 1), _mm256_extractf128_ps(im, 1))));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

inline void cartToPolar8(const float* src, float* magnitude, float* phase)
{
    const __m256 a = _mm256_loadu_ps(src);     // re0 im0 re1 im1 | re2 im2 re3 im3
    const __m256 b = _mm256_loadu_ps(src + 8); // re4 im4 re5 im5 | re6 im6 re7 im7
    // Per 128-bit lane: re0 re1 re4 re5 | re2 re3 re6 re7; swapping the middle 64-bit pairs
    // restores the order 0 to 7.
    const __m256 reLanes = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 imLanes = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 re = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(reLanes), _MM_SHUFFLE(3, 1, 2, 0)));
    const __m256 im = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(imLanes), _MM_SHUFFLE(3, 1, 2, 0)));

    _mm256_storeu_ps(magnitude, magnitudeOf(re, im));

    __m256 angle = Sleef_atan2f8_u35avx2(im, re);
    angle = _mm256_min_ps(_mm256_max_ps(angle, _mm256_set1_ps(-pi)), _mm256_set1_ps(pi));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 isZero = _mm256_and_ps(_mm256_cmp_ps(re, zero, _CMP_EQ_OQ), _mm256_cmp_ps(im, zero, _CMP_EQ_OQ));
    _mm256_storeu_ps(phase, _mm256_andnot_ps(isZero, angle));
}

inline void polarToCart8(const float* magnitude, const float* phase, float* dst)
{
    const __m256 m = _mm256_loadu_ps(magnitude);
    const Sleef___m256_2 sineCosine = Sleef_sincosf8_u35avx2(_mm256_loadu_ps(phase));
    const __m256 re = _mm256_mul_ps(m, sineCosine.y);
    const __m256 im = _mm256_mul_ps(m, sineCosine.x);
    // unpack works per 128-bit lane: low = pairs 0,1 | 4,5, high = pairs 2,3 | 6,7.
    const __m256 low = _mm256_unpacklo_ps(re, im);
    const __m256 high = _mm256_unpackhi_ps(re, im);
    _mm256_storeu_ps(dst, _mm256_permute2f128_ps(low, high, 0x20));
    _mm256_storeu_ps(dst + 8, _mm256_permute2f128_ps(low, high, 0x31));
}
} // namespace

namespace ippStandIn
{
void cartToPolarAvx2(const float* src, float* magnitude, float* phase, int n)
{
    cartToPolarInBlocks<8, cartToPolar8>(src, magnitude, phase, n);
}

void polarToCartAvx2(const float* magnitude, const float* phase, float* dst, int n)
{
    polarToCartInBlocks<8, polarToCart8>(magnitude, phase, dst, n);
}
} // namespace ippStandIn
