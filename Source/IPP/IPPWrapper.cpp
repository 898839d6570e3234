#include "IPPWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace IPP
{
namespace FFT
{
void Init(FFTSpec_R_32f** spec, int order, unsigned char** buffer)
{
    int specSize = 0;
    int specBufferSize = 0;
    int bufferSize = 0;
    ippsFFTGetSize_R_32f(order, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, &specSize, &specBufferSize, &bufferSize);

    Ipp8u* specMemory = static_cast<Ipp8u*>(ippMalloc(specSize));
    Ipp8u* setUpBuffer = specBufferSize > 0 ? static_cast<Ipp8u*>(ippMalloc(specBufferSize)) : nullptr;

    // The FFT spec lands at the start of specMemory (64-byte aligned already), so releasing the FFT spec
    // pointer later releases that block.
    ippsFFTInit_R_32f(spec, order, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, specMemory, setUpBuffer);

    if (specBufferSize > 0)
        ippFree(setUpBuffer);

    *buffer = static_cast<unsigned char*>(ippMalloc(bufferSize));
}

void Destroy(FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippFree(buffer);
    ippFree(spec);
}

void Forward(const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippsFFTFwd_RToCCS_32f(src, dst, spec, buffer);
}

void Inverse(const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippsFFTInv_CCSToR_32f(src, dst, spec, buffer);
}

void InverseUnscaledDestroyingSource(float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippsFFTInv_CCSToR_32f_DestroySrcNoScale(src, dst, spec, buffer);
}
} // namespace FFT

void Zero(int n, float* dst) { ippsZero_32f(dst, n); }
void Copy(int n, const float* src, float* dst) { ippsCopy_32f(src, dst, n); }
void Move(int n, const float* src, float* dst) { ippsMove_32f(src, dst, n); }
void Mul(int n, const float* a, const float* b, float* dst) { ippsMul_32f(a, b, dst, n); }
void MulInPlace(int n, const float* src, float* srcDst) { ippsMul_32f_I(src, srcDst, n); }
void MulConstantInPlace(int n, float* srcDst, float c) { ippsMulC_32f_I(c, srcDst, n); }
void AddInPlace(int n, const float* src, float* srcDst) { ippsAdd_32f_I(src, srcDst, n); }
void Sub(int n, const float* a, const float* b, float* dst) { ippsSub_32f(a, b, dst, n); }

void RectToPolar(int n, const float* src, float* magnitude, float* phase)
{
    ippsCartToPolar_32fc(reinterpret_cast<const Ipp32fc*>(src), magnitude, phase, n);
}

void PolarToRect(int n, const float* magnitude, const float* phase, float* dst)
{
    ippsPolarToCart_32fc(magnitude, phase, reinterpret_cast<Ipp32fc*>(dst), n);
}

Resample::BufferLengths Resample::BufferLengthsFor(double factor, int history, int maxBlock)
{
    // Room for maxBlock new samples behind the history, at the input rate and at the output rate,
    // doubled.
    const auto blockWithHistory = static_cast<std::uint32_t>(maxBlock) + static_cast<std::uint32_t>(history);
    const double length = static_cast<double>(blockWithHistory);
    unsigned int inLength = blockWithHistory;
    unsigned int outLength = blockWithHistory;
    if (factor > 1.0)
        outLength = static_cast<unsigned int>(std::ceil(length * factor));
    else if (factor < 1.0)
        inLength = static_cast<unsigned int>(std::ceil(length / factor));
    return {2 * inLength, 2 * outLength};
}

Resample::Resample(Quality quality, int inRate, int outRate, int maxBlock)
{
    static constexpr int windows[] = {24, 16, 64};
    static constexpr int steps[] = {64, 16, 80};
    window = windows[quality];
    nStep = steps[quality];
    factor = static_cast<double>(outRate) / static_cast<double>(inRate);
    // Half the filter in input samples (widened when the rate goes down), plus one.
    history = static_cast<int>(static_cast<double>(window) * 0.5 * std::max(1.0 / factor, 1.0)) + 1;

    int size = 0;
    ippsResamplePolyphaseGetSize_32f(static_cast<float>(window), nStep, &size, ippAlgHintFast);
    spec = reinterpret_cast<IppsResamplingPolyphase_32f*>(ippsMalloc_32f(size));
    ippsResamplePolyphaseInit_32f(static_cast<float>(window), nStep, 0.95f, 9.0f, spec, ippAlgHintFast);

    lastRead = history;
    time = static_cast<double>(history);

    const BufferLengths lengths = BufferLengthsFor(factor, history, maxBlock);
    inBuffer = ippsMalloc_32f(static_cast<int>(lengths.in));
    outBuffer = ippsMalloc_32f(static_cast<int>(lengths.out));
    // The cleared start of inBuffer is the silence before the first input sample.
    ippsZero_32f(inBuffer, static_cast<int>(lengths.in));
    ippsZero_32f(outBuffer, static_cast<int>(lengths.out));
}

Resample::~Resample()
{
    ippsFree(spec);
    ippsFree(inBuffer);
    ippsFree(outBuffer);
}

int Resample::Process(unsigned int n, const float* in, float* out)
{
    ippsCopy_32f(in, inBuffer + lastRead, static_cast<int>(n));
    lastRead += static_cast<int>(n);

    // Resample up to `history` samples before the newest input, so the filter finds its look-ahead.
    int outCount = 0;
    const int length = lastRead - history - static_cast<int>(time);
    if (length <= 0)
        return 0;
    ippsResamplePolyphase_32f(inBuffer, length, outBuffer, factor, 1.0f, &time, &outCount, spec);

    // Keep `history` samples before the next output position and everything after it; move them
    // to the front so that the next position lies within half a sample of `history` again.
    const int rounded = static_cast<int>(std::lround(time));
    ippsMove_32f(inBuffer + rounded - history, inBuffer, history - rounded + lastRead);
    lastRead += history - rounded;
    time -= static_cast<double>(rounded - history);

    ippsCopy_32f(outBuffer, out, outCount);
    return outCount;
}

FixedLowPassFilter::FixedLowPassFilter(double sampleRate, double cutoff, unsigned int order)
{
    const int filterOrder = static_cast<int>(order);
    int size = 0;
    ippsIIRGenGetBufferSize(filterOrder, &size);
    buffer = static_cast<unsigned char*>(ippMalloc(size));
    taps = ippsMalloc_64f(2 * filterOrder + 2);

    const IppStatus status = ippsIIRGenLowpass_64f(cutoff / sampleRate, 0.5, filterOrder, taps, ippChebyshev1, buffer);
    // The design's work buffer serves the design only.
    ippsFree(buffer);
    buffer = nullptr;
    if (status != ippStsNoErr)
        return; // state stays null: Process passes samples unchanged

    size = 0;
    ippsIIRGetStateSize64f_32f(filterOrder, &size);
    buffer = ippsMalloc_8u(size);
    ippsIIRInit64f_32f(&state, taps, filterOrder, nullptr, buffer);
}

FixedLowPassFilter::~FixedLowPassFilter()
{
    ippsFree(taps);
    ippsFree(buffer);
}

void FixedLowPassFilter::Process(unsigned int n, float* samples)
{
    ippsIIR64f_32f_I(samples, static_cast<int>(n), state);
}

FIRFilter::FIRFilter(unsigned int maxBlock, unsigned int maxTaps) : maxTaps(maxTaps)
{
    int specSize = 0;
    int bufferSize = 0;
    ippsFIRSRGetSize(static_cast<int>(maxTaps), ipp32f, &specSize, &bufferSize);

    inBuffer = ippsMalloc_32f(static_cast<int>(maxBlock));
    outBuffer = ippsMalloc_32f(static_cast<int>(maxBlock));
    delayDst = ippsMalloc_32f(static_cast<int>(maxTaps) - 1);
    delaySrc = ippsMalloc_32f(static_cast<int>(maxTaps) - 1);
    taps = ippsMalloc_32f(static_cast<int>(maxTaps));
    spec = reinterpret_cast<IppsFIRSpec_32f*>(ippsMalloc_8u(specSize));
    workBuffer = ippsMalloc_8u(bufferSize);

    ippsZero_32f(delayDst, static_cast<int>(maxTaps) - 1);
    ippsZero_32f(delaySrc, static_cast<int>(maxTaps) - 1);
}

FIRFilter::~FIRFilter()
{
    ippsFree(workBuffer);
    ippsFree(taps);
    ippsFree(inBuffer);
    ippsFree(outBuffer);
    ippsFree(delayDst);
    ippsFree(delaySrc);
    ippsFree(spec);
}

void FIRFilter::SetTaps(unsigned int n, const float* values)
{
    ippsCopy_32f(values, taps, static_cast<int>(n));
    numTaps = n;
    ippsFIRSRInit_32f(taps, static_cast<int>(n), ippAlgAuto, spec);
}

void FIRFilter::Process(unsigned int n, const float* in, float* out)
{
    ippsCopy_32f(in, inBuffer, static_cast<int>(n));
    // The delay line the previous block left (or the cleared one) starts this block.
    ippsCopy_32f(delayDst, delaySrc, static_cast<int>(maxTaps) - 1);
    ippsFIRSR_32f(inBuffer, outBuffer, static_cast<int>(n), spec, delaySrc, delayDst, workBuffer);
    ippsCopy_32f(outBuffer, out, static_cast<int>(n));
}

Convolver::Convolver(unsigned int maxBlock, unsigned int maxTaps)
{
    int size = 0;
    if (ippsConvolveGetBufferSize(static_cast<int>(maxBlock), static_cast<int>(maxTaps), ipp32f, ippAlgAuto, &size) != ippStsNoErr)
        throw std::invalid_argument("IPP::Convolver: block and tap counts must be positive and their sum in range");

    workBuffer = ippsMalloc_8u(size);
    taps = ippsMalloc_32f(static_cast<int>(maxTaps));
    inBuffer = ippsMalloc_32f(static_cast<int>(maxBlock));
    outBuffer = ippsMalloc_32f(static_cast<int>(maxBlock + maxTaps - 1));
}

Convolver::~Convolver()
{
    ippsFree(workBuffer);
    ippsFree(taps);
    ippsFree(inBuffer);
    ippsFree(outBuffer);
}

void Convolver::SetTaps(unsigned int n, const float* values)
{
    // The taps received are the taps used.
    ippsCopy_32f(values, taps, static_cast<int>(n));
    numTaps = n;
}

void Convolver::Process(unsigned int n, const float* in, float* out)
{
    ippsCopy_32f(in, inBuffer, static_cast<int>(n));
    // The full convolution (n + numTaps - 1 samples); only its first n samples leave.
    ippsConvolve_32f(inBuffer, static_cast<int>(n), taps, static_cast<int>(numTaps), outBuffer, ippAlgAuto, workBuffer);
    ippsCopy_32f(outBuffer, out, static_cast<int>(n));
}
} // namespace IPP
