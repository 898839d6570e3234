// Full linear convolution of two float arrays.
//
// Short kernels are convolved directly: the longer array, scaled by each sample of the shorter, is
// added into the result (a loop the compiler vectorises). When both arrays are longer than
// directLimit samples the convolution goes through the FFT: both arrays zero-padded to the next
// power of two M >= src1Len + src2Len - 1, transformed, multiplied bin by bin, transformed back and
// divided by M. The plans for every M that a buffer size was asked for are made by
// ippsConvolveGetBufferSize (set-up time), so a convolution never plans; should a plan be missing
// all the same, the direct form serves.

#include "Alignment.h"
#include "FFTPlans.h"
#include "ipps.h"

#include <cstdint>
#include <cstring>

namespace
{
// Measured here: at 32 taps the two forms cost the same for blocks of 512 to 2048 samples; at 96
// taps the FFT form is about three times faster.
constexpr int directLimit = 32;
constexpr int smallestFFTOrder = 7; // the FFT form starts at results longer than 2 * directLimit
constexpr long long longestResult = 1LL << ippStandIn::maximumFFTOrder;

int orderFor(long long length)
{
    int order = 0;
    while ((1LL << order) < length)
        ++order;
    return order;
}

std::size_t alignedFloats(long long count)
{
    return ippStandIn::alignUp(static_cast<std::size_t>(count) * sizeof(float));
}

// Work buffer of the FFT form: M samples, then two spectra of M + 2 floats, each 64-byte aligned.
std::size_t fftBufferBytes(long long m) { return alignedFloats(m) + 2 * alignedFloats(m + 2) + ippStandIn::alignment; }

void convolveDirect(const float* a, int aLength, const float* b, int bLength, float* dst)
{
    const float* shorter = aLength <= bLength ? a : b;
    const float* longer = aLength <= bLength ? b : a;
    const int shortLength = aLength <= bLength ? aLength : bLength;
    const int longLength = aLength <= bLength ? bLength : aLength;

    std::memset(dst, 0, static_cast<std::size_t>(aLength + bLength - 1) * sizeof(float));
    for (int i = 0; i < shortLength; ++i)
    {
        const float s = shorter[i];
        float* out = dst + i;
        for (int j = 0; j < longLength; ++j)
            out[j] += s * longer[j];
    }
}
} // namespace

extern "C" {

IppStatus ippsConvolveGetBufferSize(int src1Len, int src2Len, IppDataType dataType, IppAlgType algType,
                                    int* pBufferSize)
{
    (void)algType;
    if (pBufferSize == nullptr)
        return ippStsNullPtrErr;
    if (src1Len <= 0 || src2Len <= 0)
        return ippStsSizeErr;
    if (dataType != ipp32f)
        return ippStsBadArgErr;
    const long long resultLength = static_cast<long long>(src1Len) + src2Len - 1;
    if (resultLength > longestResult)
        return ippStsSizeErr;

    const int shorter = src1Len < src2Len ? src1Len : src2Len;
    if (shorter <= directLimit)
    {
        // Shorter arrays never need the FFT: any smaller lengths keep the shorter one short.
        *pBufferSize = static_cast<int>(ippStandIn::alignment);
        return ippStsNoErr;
    }

    const int largestOrder = orderFor(resultLength);
    for (int order = smallestFFTOrder; order <= largestOrder; ++order)
        ippStandIn::makeRealPlans(order);
    *pBufferSize = static_cast<int>(fftBufferBytes(1LL << largestOrder));
    return ippStsNoErr;
}

IppStatus ippsConvolve_32f(const Ipp32f* pSrc1, int src1Len, const Ipp32f* pSrc2, int src2Len, Ipp32f* pDst,
                           IppAlgType algType, Ipp8u* pBuffer)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pDst == nullptr || pBuffer == nullptr)
        return ippStsNullPtrErr;
    if (src1Len <= 0 || src2Len <= 0)
        return ippStsSizeErr;
    const long long resultLength = static_cast<long long>(src1Len) + src2Len - 1;
    if (resultLength > longestResult)
        return ippStsSizeErr;

    const int shorter = src1Len < src2Len ? src1Len : src2Len;
    const int order = orderFor(resultLength);
    const ippStandIn::RealPlans plans = shorter > directLimit && algType != ippAlgDirect
                                            ? ippStandIn::findRealPlans(order)
                                            : ippStandIn::RealPlans{};
    if (plans.forward == nullptr)
    {
        convolveDirect(pSrc1, src1Len, pSrc2, src2Len, pDst);
        return ippStsNoErr;
    }

    const long long m = 1LL << order;
    auto* real = ippStandIn::alignedStart<float>(pBuffer);
    auto* first = reinterpret_cast<float*>(reinterpret_cast<Ipp8u*>(real) + alignedFloats(m));
    auto* second = reinterpret_cast<float*>(reinterpret_cast<Ipp8u*>(first) + alignedFloats(m + 2));

    const auto transformPadded = [&](const float* src, int length, float* spectrum) {
        std::memcpy(real, src, static_cast<std::size_t>(length) * sizeof(float));
        std::memset(real + length, 0, static_cast<std::size_t>(m - length) * sizeof(float));
        fftwf_execute_dft_r2c(plans.forward, real, reinterpret_cast<fftwf_complex*>(spectrum));
    };
    transformPadded(pSrc1, src1Len, first);
    transformPadded(pSrc2, src2Len, second);

    // Bin by bin product, with the 1 / M of the inverse folded in.
    const float scale = 1.0f / static_cast<float>(m);
    for (long long k = 0; k <= m / 2; ++k)
    {
        const float re = first[2 * k] * second[2 * k] - first[2 * k + 1] * second[2 * k + 1];
        const float im = first[2 * k] * second[2 * k + 1] + first[2 * k + 1] * second[2 * k];
        first[2 * k] = re * scale;
        first[2 * k + 1] = im * scale;
    }
    fftwf_execute_dft_c2r(plans.inverse, reinterpret_cast<fftwf_complex*>(first), real);
    std::memcpy(pDst, real, static_cast<std::size_t>(resultLength) * sizeof(float));
    return ippStsNoErr;
}

} // extern "C"
