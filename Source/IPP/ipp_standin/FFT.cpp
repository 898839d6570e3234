// Real FFT of power-of-two length on FFTW (single precision).
//
// FFTW's r2c output, N / 2 + 1 complex bins laid out as (re, im) pairs, is exactly the CCS
// packing, and FFTW's transforms are unscaled in both directions, so the inverse is followed by a
// multiplication by 1 / N (exact, N being a power of two).
//
// The plans come from the process-wide cache (FFTPlans.h), made during set-up. The transforms run
// on the caller's arrays directly when FFTW may use them (SIMD alignment, no overlap), and
// otherwise through aligned scratch in the work buffer. FFTW's c2r overwrites its input, so the
// inverse transforms a copy of its source; the _DestroySrcNoScale variant, for callers that are
// done with the spectrum and scale the samples themselves, runs on the source itself where it can.

#include "Alignment.h"
#include "FFTPlans.h"
#include "ipps.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr int minimumOrder = 1;
constexpr std::uint32_t specTag = 0x52464654u; // marks a spec that ippsFFTInit_R_32f completed
using ippStandIn::alignedStart;
using ippStandIn::alignment;
using ippStandIn::alignUp;

// Work buffer, from its first 64-byte boundary on: N floats of samples, then (at the next
// boundary) N + 2 floats of spectrum.
std::size_t spectrumOffset(int n) { return alignUp(static_cast<std::size_t>(n) * sizeof(float)); }

std::size_t workBufferSize(int n)
{
    return alignment + spectrumOffset(n) + alignUp((static_cast<std::size_t>(n) + 2) * sizeof(float));
}

bool overlap(const float* a, std::size_t aCount, const float* b, std::size_t bCount)
{
    return a < b + bCount && b < a + aCount;
}
} // namespace

// The FFT spec memory: the shared plans for one length and the length itself.
struct IppsFFTSpec_R_32f
{
    std::uint32_t tag;
    int length;
    fftwf_plan forward;
    fftwf_plan inverse;
};

namespace
{
// What every transform call checks first: all pointers given, and a spec ippsFFTInit_R_32f completed.
IppStatus checkTransform(const float* src, const float* dst, const IppsFFTSpec_R_32f* spec, const Ipp8u* buffer)
{
    if (src == nullptr || dst == nullptr || spec == nullptr || buffer == nullptr)
        return ippStsNullPtrErr;
    if (spec->tag != specTag)
        return ippStsContextMatchErr;
    return ippStsNoErr;
}

// The inverse transform of the N + 2 floats at spectrum, which it overwrites, into dst, scaled by
// 1 / N when `scale` is set. The imaginary parts of bins 0 and N / 2 do not belong to a real
// signal's spectrum and are taken as zero.
void inverseOf(float* spectrum, float* dst, const IppsFFTSpec_R_32f* spec, Ipp8u* buffer, bool scale)
{
    const int n = spec->length;
    auto* real = reinterpret_cast<float*>(alignedStart(buffer));
    spectrum[1] = 0.0f;
    spectrum[n + 1] = 0.0f;

    float* out = ippStandIn::alignedForPlans(dst) ? dst : real;
    fftwf_execute_dft_c2r(spec->inverse, reinterpret_cast<fftwf_complex*>(spectrum), out);

    if (scale)
    {
        const float perLength = 1.0f / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
            dst[i] = out[i] * perLength;
    }
    else if (out != dst)
    {
        std::memcpy(dst, out, static_cast<std::size_t>(n) * sizeof(float));
    }
}
} // namespace

extern "C" {

IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* pSpecSize, int* pSpecBufferSize,
                               int* pBufferSize)
{
    (void)hint;
    if (pSpecSize == nullptr || pSpecBufferSize == nullptr || pBufferSize == nullptr)
        return ippStsNullPtrErr;
    if (order < minimumOrder || order > ippStandIn::maximumFFTOrder)
        return ippStsFFTOrderErr;
    if (flag != IPP_FFT_DIV_INV_BY_N)
        return ippStsFFTFlagErr;

    // Room to round the start up to 64 bytes whatever the block's alignment.
    *pSpecSize = static_cast<int>(alignment + alignUp(sizeof(IppsFFTSpec_R_32f)));
    *pSpecBufferSize = 0;
    *pBufferSize = static_cast<int>(workBufferSize(1 << order));
    return ippStsNoErr;
}

IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint, Ipp8u* pSpec,
                            Ipp8u* pSpecBuffer)
{
    (void)hint;
    (void)pSpecBuffer;
    if (ppFFTSpec == nullptr || pSpec == nullptr)
        return ippStsNullPtrErr;

    // The FFT spec starts at pSpec rounded up to 64 bytes; callers using the 64-byte allocator get
    // pSpec itself back and release it through the FFT spec pointer.
    auto* spec = reinterpret_cast<IppsFFTSpec_R_32f*>(alignedStart(pSpec));
    spec->tag = 0;
    spec->length = 0;
    spec->forward = nullptr;
    spec->inverse = nullptr;
    // Stored before any further check so that a caller can always release what it passed in; a
    // spec without its tag is refused by the transforms.
    *ppFFTSpec = spec;

    if (order < minimumOrder || order > ippStandIn::maximumFFTOrder)
        return ippStsFFTOrderErr;
    if (flag != IPP_FFT_DIV_INV_BY_N)
        return ippStsFFTFlagErr;

    const ippStandIn::RealPlans plans = ippStandIn::makeRealPlans(order);
    if (plans.forward == nullptr || plans.inverse == nullptr)
        return ippStsMemAllocErr;

    spec->length = 1 << order;
    spec->forward = plans.forward;
    spec->inverse = plans.inverse;
    spec->tag = specTag;
    return ippStsNoErr;
}

IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    if (const IppStatus status = checkTransform(pSrc, pDst, pFFTSpec, pBuffer); status != ippStsNoErr)
        return status;

    const int n = pFFTSpec->length;
    const auto count = static_cast<std::size_t>(n);
    if (ippStandIn::alignedForPlans(pSrc) && ippStandIn::alignedForPlans(pDst)
        && !overlap(pSrc, count, pDst, count + 2))
    {
        // r2c out of place leaves its input intact.
        fftwf_execute_dft_r2c(pFFTSpec->forward, const_cast<float*>(pSrc), reinterpret_cast<fftwf_complex*>(pDst));
    }
    else
    {
        auto* real = reinterpret_cast<float*>(alignedStart(pBuffer));
        auto* spectrum = reinterpret_cast<float*>(alignedStart(pBuffer) + spectrumOffset(n));
        std::memcpy(real, pSrc, static_cast<std::size_t>(n) * sizeof(float));
        fftwf_execute_dft_r2c(pFFTSpec->forward, real, reinterpret_cast<fftwf_complex*>(spectrum));
        std::memcpy(pDst, spectrum, (static_cast<std::size_t>(n) + 2) * sizeof(float));
    }
    // The imaginary parts of bins 0 and N / 2 are zero by symmetry; make them exactly so.
    pDst[1] = 0.0f;
    pDst[n + 1] = 0.0f;
    return ippStsNoErr;
}

IppStatus ippsFFTInv_CCSToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    if (const IppStatus status = checkTransform(pSrc, pDst, pFFTSpec, pBuffer); status != ippStsNoErr)
        return status;

    // c2r overwrites its input, so it runs on a copy.
    const int n = pFFTSpec->length;
    auto* spectrum = reinterpret_cast<float*>(alignedStart(pBuffer) + spectrumOffset(n));
    std::memcpy(spectrum, pSrc, (static_cast<std::size_t>(n) + 2) * sizeof(float));
    inverseOf(spectrum, pDst, pFFTSpec, pBuffer, true);
    return ippStsNoErr;
}

IppStatus ippsFFTInv_CCSToR_32f_DestroySrcNoScale(Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec,
                                                  Ipp8u* pBuffer)
{
    if (const IppStatus status = checkTransform(pSrc, pDst, pFFTSpec, pBuffer); status != ippStsNoErr)
        return status;

    // The transform runs on the source itself where FFTW can use it, otherwise on a copy.
    const int n = pFFTSpec->length;
    const auto count = static_cast<std::size_t>(n);
    float* spectrum = pSrc;
    if (!ippStandIn::alignedForPlans(pSrc) || overlap(pSrc, count + 2, pDst, count))
    {
        spectrum = reinterpret_cast<float*>(alignedStart(pBuffer) + spectrumOffset(n));
        std::memcpy(spectrum, pSrc, (count + 2) * sizeof(float));
    }
    inverseOf(spectrum, pDst, pFFTSpec, pBuffer, false);
    return ippStsNoErr;
}

} // extern "C"
