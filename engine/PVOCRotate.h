#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "CircularBuffer.h"
#include "IPPWrapper.h"

namespace PVOC
{
// An array on a 64-byte boundary, so that the FFT runs on it directly instead of on a copy.
struct AlignedDelete
{
    void operator()(float* p) const noexcept { ::operator delete[](p, std::align_val_t{ 64 }); }
};
using AlignedFloats = std::unique_ptr<float[], AlignedDelete>;

// The band-wrapping phase vocoder. Every partial's frequency is multiplied by `ratio` and wrapped
// back into the band it came from, so the spectrum turns inside a cage of `cage` bands instead of
// sliding out of it; partials below 20 Hz pass unshifted. The output runs exactly fftSize + hopSize
// samples behind the input, whatever the block sizes.
class Rotate
{
public:
    // fftSize and overlap are powers of two (the hop is fftSize / overlap).
    Rotate(unsigned fftSize, unsigned sampleRate, unsigned overlap);
    ~Rotate();

    Rotate(const Rotate&) = delete;
    Rotate& operator=(const Rotate&) = delete;

    // Replaces numSamples samples with the same number of output samples.
    void Process(unsigned numSamples, float* samples);

    // Where one source bin lands: the target bin and the frequency it is synthesised at.
    struct Target
    {
        uint32_t bin;
        float frequency;
    };

    // Multiplies a partial's measured frequency and its bin position k by the ratio and wraps both
    // back into the band [lo, hi) (in bins): out at the top comes back in at the bottom, and out
    // at the bottom comes back in from the top.
    static Target WrapPartial(double lo, double hi, double binWidth, float frequency, uint32_t k, float ratio) noexcept;

    // Calls visit(lo, hi) for every non-empty band of a frame at the given Cage setting, lowest
    // first, lo and hi in bins. Returns lo0, the first bin above 20 Hz.
    template <typename Visitor>
    uint32_t ForEachBand(float cageSetting, Visitor&& visit) const;

    // One frame's band mapping: magnitude and analysisFrequency in, synthesisMagnitude and
    // synthesisFrequency out. Several sources on one target add their magnitudes; the highest
    // source's frequency stays.
    void WrapBands();

    // The longest block one frame pass can take: the output ring must hold the finished but
    // unread samples plus the unfinished tail of the newest frame. Longer blocks are split.
    unsigned MaxBlockSize() const noexcept { return 7u * fftSize - hopSize; }

    uint32_t sampleRate;
    uint32_t fftSize;
    unsigned char* fftWorkBuffer = nullptr;
    FFTSpec_R_32f* fftSpec = nullptr;
    uint32_t overlap;
    uint32_t hopSize;
    float hopSizeFloat;
    float ratio = 1.0f;
    CircularBuffer<float> inputFifo;
    CircularBuffer<float> outputRing;
    std::unique_ptr<float[]> magnitude;
    std::unique_ptr<float[]> phase;
    std::unique_ptr<float[]> lastPhase;
    AlignedFloats frame;
    std::unique_ptr<float[]> window;
    AlignedFloats spectrum;
    std::unique_ptr<float[]> analysisFrequency;
    std::unique_ptr<float[]> synthesisFrequency;
    std::unique_ptr<float[]> synthesisMagnitude;
    std::unique_ptr<double[]> phaseAccumulator;
    float cage = 32.0f;

    // Each source bin's wrapped frequency and target bin within a frame, before they are gathered
    // onto their target bins.
    std::unique_ptr<float[]> wrappedFrequency;
    std::unique_ptr<uint32_t[]> wrappedBin;

private:
    // The band layout of the current Cage setting, per source bin: the edges of the bin's band in
    // bins and in hertz (as SpanOfBand gives them), its width in hertz, and the reciprocals of its
    // width and its count of bins. Sources run from sourceBegin to sourceEnd; layoutLo0 is the
    // first bin above 20 Hz.
    std::unique_ptr<float[]> bandLo;
    std::unique_ptr<float[]> bandHi;
    std::unique_ptr<double[]> bandLoHz;
    std::unique_ptr<double[]> bandHiHz;
    std::unique_ptr<double[]> bandWidth;
    std::unique_ptr<double[]> perBandWidth;
    std::unique_ptr<double[]> perBandCount;
    uint32_t sourceBegin = 0;
    uint32_t sourceEnd = 0;
    uint32_t layoutLo0 = 0;
    uint32_t layoutCageBits = 0;
    bool layoutKnown = false;

    // The ratio (its bits, as the frame uses it) for which wrappedBin holds the targets of the
    // current layout; positionsKnown is cleared when the layout changes.
    uint32_t positionsRatioBits = 0;
    bool positionsKnown = false;

    void UpdateBandLayout();
    void ProcessPiece(unsigned numSamples, float* samples);
    void ProcessFrame();
    void Analyse();
    void Synthesise();
};

// The bands start at 20 Hz and grow by the semitone rule from MIDI note 1 in steps of 72 / cage
// notes, each at least two bins wide; the last band takes the rest of the spectrum up to bin
// N/2 - 1. ceil(cage) is taken as a 64-bit integer and then as an unsigned count; NaN, the
// infinities and values beyond 2^62, which have no such integer, give no band.
template <typename Visitor>
uint32_t Rotate::ForEachBand(float cageSetting, Visitor&& visit) const
{
    const uint32_t half = fftSize / 2;
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const auto lo0 = static_cast<uint32_t>(std::min(std::ceil(20.0 / binWidth), static_cast<double>(half)));

    uint32_t bandCount = 0;
    if (std::fabs(cageSetting) < 4.0e18f)
        bandCount = static_cast<uint32_t>(static_cast<int64_t>(std::ceil(cageSetting)));
    if (bandCount == 0)
        return lo0;

    const double step = 72.0 / static_cast<double>(cageSetting);
    const double top = static_cast<double>(half - 1);
    double note = std::min(step, 1.0);
    uint32_t lo = lo0;

    for (uint32_t i = 0; i < bandCount; ++i)
    {
        const double w = std::ceil(std::exp2(note * 0.08333333333333333) * 8.175798915643707 / binWidth);
        double hi = i == bandCount - 1 ? top : static_cast<double>(lo) + std::max(2.0, w);
        if (!(hi < static_cast<double>(half)))
            hi = top;
        if (hi > static_cast<double>(lo))
            visit(static_cast<double>(lo), hi);

        note = note + step;
        lo = static_cast<uint32_t>(hi);

        // Once the bands reach bin N/2 - 1 every further band is empty; stopping here keeps
        // frames short for the enormous band counts a restored state can bring.
        if (lo >= half - 1)
            break;
    }
    return lo0;
}
} // namespace PVOC
