#include "IPPFilters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace IPP
{
Resample::BufferLengths Resample::BufferLengthsFor(double factor, int history, int maxBlock)
{
    // Room for maxBlock new samples behind the history, at the input rate and at the output rate,
    // doubled.
    const auto blockWithHistory = static_cast<std::uint32_t>(maxBlock) + static_cast<std::uint32_t>(history);
    const double length = static_cast<double>(blockWithHistory);
    // A length beyond any int count is held at INT_MAX: doubled, no allocator serves it, where the
    // bare conversion would wrap round to a small buffer.
    const auto count = [](double value) {
        return value >= 0.0 && value <= static_cast<double>(INT_MAX) ? static_cast<unsigned int>(value)
                                                                     : static_cast<unsigned int>(INT_MAX);
    };
    unsigned int inLength = count(length);
    unsigned int outLength = count(length);
    if (factor > 1.0)
        outLength = count(std::ceil(length * factor));
    else if (factor < 1.0)
        inLength = count(std::ceil(length / factor));
    return { 2 * inLength, 2 * outLength };
}

Resample::Resample(Quality quality, int inRate, int outRate, int maxBlock)
{
    static constexpr int windows[] = { 24, 16, 64 };
    static constexpr int steps[] = { 64, 16, 80 };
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
    // Without all of its memory (an allocation the allocator refused) the object takes no input
    // and writes nothing: its input would pile up past the end of inBuffer.
    if (spec == nullptr || inBuffer == nullptr || outBuffer == nullptr)
        return 0;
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
    const int sectionCount = (filterOrder + 1) / 2;
    int size = 0;
    ippsIIRGenGetBufferSize(filterOrder, &size);
    buffer = static_cast<unsigned char*>(ippMalloc(size));
    taps = ippsMalloc_64f(2 * filterOrder + 2);

    // The design's coefficients stay in `taps`; the filter runs the same design as second-order
    // sections, which keep its poles where a high-order direct form would round them away.
    IppStatus status = ippsIIRGenLowpass_64f(cutoff / sampleRate, 0.5, filterOrder, taps, ippChebyshev1, buffer);
    Ipp64f* sections = nullptr;
    if (status == ippStsNoErr)
    {
        sections = ippsMalloc_64f(6 * sectionCount);
        status = ippsIIRGenLowpassBiQuad_64f(cutoff / sampleRate, 0.5, filterOrder, sections, ippChebyshev1, buffer);
    }
    // The design's work buffer serves the design only.
    ippsFree(buffer);
    buffer = nullptr;
    if (status != ippStsNoErr)
    {
        ippsFree(sections);
        return; // state stays null: Process passes samples unchanged
    }

    size = 0;
    ippsIIRGetStateSize64f_BiQuad_32f(sectionCount, &size);
    buffer = ippsMalloc_8u(size);
    ippsIIRInit64f_BiQuad_32f(&state, sections, sectionCount, nullptr, buffer);
    ippsFree(sections);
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
    const int delayLength = static_cast<int>(maxTaps) - 1;
    ippsCopy_32f(delayDst, delaySrc, delayLength);
    const IppStatus status = ippsFIRSR_32f(inBuffer, outBuffer, static_cast<int>(n), spec, delaySrc, delayDst,
                                           workBuffer);
    if (status != ippStsNoErr)
    {
        ippsZero_32f(out, static_cast<int>(n)); // no taps set yet
        return;
    }
    // The filter writes only the numTaps - 1 newest inputs; the rest of the line, most recent
    // first, is the older input shifted on by n, so a later SetTaps with more taps finds the true
    // past input.
    for (int m = static_cast<int>(numTaps) - 1; m < delayLength; ++m)
        delayDst[m] = m < static_cast<int>(n) ? inBuffer[static_cast<int>(n) - 1 - m]
                                              : delaySrc[m - static_cast<int>(n)];
    ippsCopy_32f(outBuffer, out, static_cast<int>(n));
}

Convolver::Convolver(unsigned int maxBlock, unsigned int maxTaps)
{
    int size = 0;
    if (ippsConvolveGetBufferSize(static_cast<int>(maxBlock), static_cast<int>(maxTaps), ipp32f, ippAlgAuto, &size)
        != ippStsNoErr)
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
    // The full convolution (n + numTaps - 1 samples); only its first n samples leave. Without taps
    // (none set yet, or SetTaps(0)) the convolution is refused and the output is silence.
    if (ippsConvolve_32f(inBuffer, static_cast<int>(n), taps, static_cast<int>(numTaps), outBuffer, ippAlgAuto,
                         workBuffer)
        != ippStsNoErr)
    {
        ippsZero_32f(out, static_cast<int>(n));
        return;
    }
    ippsCopy_32f(outBuffer, out, static_cast<int>(n));
}
} // namespace IPP
