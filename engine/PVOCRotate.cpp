#include "PVOCRotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PVOC
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr double phaseWrapThreshold = 32768.0;

// Frequencies and bin positions are multiplied by at most this much, so that no product of a
// restored, out-of-range ratio overflows a float.
constexpr float ratioLimit = 1.0e30f;

// The per-bin loops below are written without branches so that they vectorise; on processors with
// AVX2 a second, wider build of each is chosen at load time. Both give the same bits.
// ThreadSanitizer's runtime starts only after that load-time choice, which would then crash, so
// its builds keep the one default build of each loop. GCC announces such a build with a macro,
// clang as a feature.
#if defined(__SANITIZE_THREAD__)
#    define SORROWMILL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#    if __has_feature(thread_sanitizer)
#        define SORROWMILL_THREAD_SANITIZER 1
#    endif
#endif

#if defined(SORROWMILL_THREAD_SANITIZER)
#    define SORROWMILL_VECTOR_CLONES
#else
#    define SORROWMILL_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

// Phase difference to frequency: the advance beyond what a partial centred on the bin would make,
// wrapped into [-pi, pi) by whole multiples of pi rounded to an even count, is the deviation.
// The count is kept in a double (exact far beyond any phase difference seen here); for a whole
// number q, q - 2 trunc(q / 2) is 1, -1 or 0 with the sign of q, the step away from zero that an
// odd count takes.
SORROWMILL_VECTOR_CLONES
void AnalyseBins(uint32_t count, const float* phase, float* lastPhase, float* analysisFrequency, double binWidth,
                 double expected, double overlap)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        const double kd = static_cast<double>(static_cast<int>(k));
        double d = static_cast<double>(phase[k] - lastPhase[k]);
        lastPhase[k] = phase[k];
        d = d - expected * kd;

        double q = std::trunc(d / pi);
        q = q + (q - 2.0 * std::trunc(q * 0.5));
        d = d - q * pi;

        analysisFrequency[k] = static_cast<float>(((d * overlap) / twoPi) * binWidth + kd * binWidth);
    }
}

// Each bin's synthesis phase advances by what its new frequency makes over one hop, and is handed
// on as a float. A float holds a phase of thousands of radians only to a few thousandths of a
// radian, so once an accumulator passes 2^15 it is brought back by whole turns: left to grow, the
// phases of a long session would dissolve into rounding noise within minutes, and a steady tone
// would lose level and turn rough. The overlap is a power of two, so dividing by it is multiplying
// by perOverlap, exactly.
SORROWMILL_VECTOR_CLONES
void SynthesiseBins(uint32_t count, const float* synthesisFrequency, double* phaseAccumulator, float* phase,
                    double binWidth, double expected, double perOverlap)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        const double kd = static_cast<double>(static_cast<int>(k));
        double accumulated = phaseAccumulator[k]
                             + (expected * kd
                                + ((((static_cast<double>(synthesisFrequency[k]) - binWidth * kd) / binWidth) * twoPi)
                                   * perOverlap));
        const double turns = std::fabs(accumulated) >= phaseWrapThreshold ? std::nearbyint(accumulated / twoPi) : 0.0;
        accumulated = accumulated - turns * twoPi;
        phaseAccumulator[k] = accumulated;
        phase[k] = static_cast<float>(accumulated);
    }
}

// The inverse transform's samples, divided by the frame length, windowed and added into the output
// ring at dst, in one pass. The products are rounded one by one, in the order the separate passes
// would take them. Where a slot of the ring already holds a NaN, that NaN stays, as an addition
// with the ring's sample as its first operand gives it; the sum alone could take either NaN.
SORROWMILL_VECTOR_CLONES
void AddWindowed(uint32_t count, const float* samples, const float* window, float perLength, float* dst)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        const float scaled = samples[k] * perLength;
        const float windowed = scaled * window[k];
        const float sum = dst[k] + windowed;
        dst[k] = std::isnan(dst[k]) ? dst[k] : sum;
    }
}

// Every source bin's wrap, as WrapPartial gives it for the band holding the bin, in passes that
// vectorise: one for the frequencies, one for the target positions. The band's edges, in bins and
// in hertz, and its width come per bin from the layout; its count is hi - lo.
// Both fmods are taken in double (an fmodf of floats equals the fmod of the same values widened,
// both being exact), as a - q * c with q = floor(a * (1 / c)) and one correction step either way.
// The quotient so found is the true one or one off it; while it stays below 2^29, q * c is exact,
// and so are a - q * c and the correction (all lie within a few multiples of c and share its grid),
// so the result is fmod's to the bit. Each pass returns false when some quotient reached 2^29 and
// the library fmod must do it.
constexpr double quotientLimit = 536870912.0;

inline double WrapAround(double a, double c, double q)
{
    double r = a - q * c;
    r = r < 0.0 ? r + c : r;
    r = r >= c ? r - c : r;
    return a < c ? a : r;
}

SORROWMILL_VECTOR_CLONES
bool WrapSourceFrequencies(uint32_t begin, uint32_t end, const double* bandLoHz, const double* bandHiHz,
                           const double* bandWidth, const double* perBandWidth, float ratio,
                           const float* analysisFrequency, float* wrappedFrequency)
{
    int tooLarge = 0;
    for (uint32_t k = begin; k < end; ++k)
    {
        const double loHz = bandLoHz[k];
        const double hiHz = bandHiHz[k];
        const double width = bandWidth[k];

        const auto f = static_cast<double>(analysisFrequency[k] * ratio);
        const bool above = f >= loHz;
        const double a = above ? static_cast<double>(static_cast<float>(f - loHz))
                               : static_cast<double>(static_cast<float>(loHz - f));
        const double qa = std::floor(a * perBandWidth[k]);
        const double ra = WrapAround(a, width, qa);
        wrappedFrequency[k] = above ? static_cast<float>(ra + loHz) : static_cast<float>(hiHz - ra);
        tooLarge |= static_cast<int>(qa >= quotientLimit);
    }
    return tooLarge == 0;
}

SORROWMILL_VECTOR_CLONES
bool WrapSourcePositions(uint32_t begin, uint32_t end, const float* bandLo, const float* bandHi,
                         const double* perBandCount, float ratio, uint32_t* wrappedBin)
{
    int tooLarge = 0;
    for (uint32_t k = begin; k < end; ++k)
    {
        const auto lo = static_cast<double>(bandLo[k]);
        const auto hi = static_cast<double>(bandHi[k]);
        const double count = hi - lo; // both edges are whole numbers of bins

        const auto kk = static_cast<double>(static_cast<float>(k) * ratio);
        const bool up = kk >= lo;
        const double b = up ? static_cast<double>(static_cast<float>(kk - lo)) : lo - kk;
        const double qb = std::floor(b * perBandCount[k]);
        const double rb = WrapAround(b, count, qb);
        // A whole number of bins from lo to hi while the quotient is in range; lanes out of range
        // are redone by the caller and meanwhile point at bin 0.
        const double position = qb < quotientLimit ? (up ? rb + lo : hi - rb) : 0.0;
        wrappedBin[k] = static_cast<uint32_t>(static_cast<int32_t>(position));
        tooLarge |= static_cast<int>(qb >= quotientLimit);
    }
    return tooLarge == 0;
}

// A band's edges in hertz (the lower never below 20 Hz), its width in hertz and its size in bins.
struct BandSpan
{
    double loHz;
    double hiHz;
    float width;
    uint32_t count;
};

AlignedFloats NewAlignedFloats(uint32_t count)
{
    return AlignedFloats(static_cast<float*>(::operator new[](count * sizeof(float), std::align_val_t{ 64 })));
}

BandSpan SpanOfBand(double lo, double hi, double binWidth)
{
    const double loHz = std::max(20.0, binWidth * lo);
    const double hiHz = binWidth * hi;
    return { loHz, hiHz, static_cast<float>(hiHz - loHz), static_cast<uint32_t>(hi - lo) };
}

} // namespace

Rotate::Rotate(unsigned n, unsigned rate, unsigned frameOverlap)
    : sampleRate(rate),
      fftSize(n),
      overlap(frameOverlap),
      hopSize(n / frameOverlap),
      hopSizeFloat(static_cast<float>(hopSize)),
      // After a write the FIFO holds less than a frame of earlier input plus the piece just written,
      // and no piece is longer than MaxBlockSize(), so a frame plus the longest piece never fills
      // up, whatever the sample rate or the host's block length.
      inputFifo(fftSize + MaxBlockSize()),
      outputRing(8u * n),
      magnitude(new float[n]),
      phase(new float[n]),
      lastPhase(new float[n]()),
      frame(NewAlignedFloats(2u * n)),
      window(new float[n]),
      spectrum(NewAlignedFloats(2u * n)),
      analysisFrequency(new float[n]()),
      synthesisFrequency(new float[n]),
      synthesisMagnitude(new float[n]),
      phaseAccumulator(new double[n]()),
      wrappedFrequency(new float[n]),
      wrappedBin(new uint32_t[n]),
      bandLo(new float[n / 2]),
      bandHi(new float[n / 2]),
      bandLoHz(new double[n / 2]),
      bandHiHz(new double[n / 2]),
      bandWidth(new double[n / 2]),
      perBandWidth(new double[n / 2]),
      perBandCount(new double[n / 2])
{
    IPP::FFT::Init(&fftSpec, static_cast<int>(std::log2(static_cast<double>(n))), &fftWorkBuffer);

    // The output ring starts N + hop zeros ahead of its write position: the rotator's latency.
    outputRing.zeroOnRead = true;
    outputRing.readIndex = 8u * n - static_cast<uint32_t>(static_cast<int>(static_cast<float>(n) + hopSizeFloat));

    // Symmetric Hann window (denominator N - 1), applied before analysis and after synthesis.
    const float c = (1.0f / (static_cast<float>(n) - 1.0f)) * 6.2831855f;
    for (uint32_t i = 0; i < n; ++i)
        window[i] = 0.5f - std::cos(static_cast<float>(static_cast<int>(i)) * c) * 0.5f;
}

Rotate::~Rotate() { IPP::FFT::Destroy(fftSpec, fftWorkBuffer); }

void Rotate::Process(unsigned numSamples, float* samples)
{
    // Splitting a block never changes the stream, so blocks beyond what the output ring can hold
    // are taken in pieces.
    const unsigned maxPiece = MaxBlockSize();
    do
    {
        const unsigned piece = std::min(numSamples, maxPiece);
        ProcessPiece(piece, samples);
        samples += piece;
        numSamples -= piece;
    } while (numSamples > 0);
}

void Rotate::ProcessPiece(unsigned numSamples, float* samples)
{
    inputFifo.Write(samples, numSamples);
    while (inputFifo.GetAvailable() >= fftSize)
        ProcessFrame();

    if (outputRing.GetAvailable() >= numSamples)
        outputRing.Read(samples, numSamples, numSamples);
    else
        IPP::Zero(static_cast<int>(numSamples), samples);
}

void Rotate::ProcessFrame()
{
    const int n = static_cast<int>(fftSize);

    // The window is applied as the frame is taken from the FIFO.
    inputFifo.ReadWeighted(frame.get(), window.get(), fftSize, static_cast<unsigned>(hopSizeFloat));
    IPP::FFT::Forward(frame.get(), spectrum.get(), fftSpec, fftWorkBuffer);
    // The forward transform writes the N + 2 floats of bins 0 to N/2; only those bins carry
    // anything, and nothing reads magnitudes or phases above N/2 before they are set to 0, so the
    // polar conversions and the inverse transform work on those bins alone.
    const int bins = n / 2 + 1;
    IPP::RectToPolar(bins, spectrum.get(), magnitude.get(), phase.get());

    Analyse();
    WrapBands();
    Synthesise();

    IPP::PolarToRect(bins, synthesisMagnitude.get(), phase.get(), spectrum.get());
    IPP::FFT::InverseUnscaledDestroyingSource(spectrum.get(), frame.get(), fftSpec, fftWorkBuffer);
    const float perLength = 1.0f / static_cast<float>(n);
    outputRing.OverlapAddWith(fftSize, hopSize, [&](float* dst, uint32_t offset, uint32_t length) {
        AddWindowed(length, frame.get() + offset, window.get() + offset, perLength, dst);
    });
}

void Rotate::Analyse()
{
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const double expected = (1.0 / static_cast<double>(overlap)) * twoPi;
    AnalyseBins(fftSize / 2, phase.get(), lastPhase.get(), analysisFrequency.get(), binWidth, expected,
                static_cast<double>(overlap));
}

// The band layout depends only on the Cage setting (the rate and the frame length are fixed), so it
// is laid out per source bin when the setting changes and reused by every frame until then. The
// bands tile the source bins without gaps: every band edge is a whole number of bins and each band
// starts where the one below it ends.
void Rotate::UpdateBandLayout()
{
    uint32_t cageBits;
    std::memcpy(&cageBits, &cage, sizeof cageBits);
    if (layoutKnown && cageBits == layoutCageBits)
        return;

    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    sourceBegin = 0;
    sourceEnd = 0;
    layoutLo0 = ForEachBand(cage, [&](double lo, double hi) {
        const auto begin = static_cast<uint32_t>(lo);
        const auto end = static_cast<uint32_t>(std::ceil(hi));
        if (sourceEnd == 0)
            sourceBegin = begin;
        sourceEnd = end;

        const auto band = SpanOfBand(lo, hi, binWidth);
        const double perWidth = 1.0 / static_cast<double>(band.width);
        const double perCount = 1.0 / static_cast<double>(band.count);
        for (uint32_t k = begin; k < end; ++k)
        {
            bandLo[k] = static_cast<float>(lo);
            bandHi[k] = static_cast<float>(hi);
            bandLoHz[k] = band.loHz;
            bandHiHz[k] = band.hiHz;
            bandWidth[k] = static_cast<double>(band.width);
            perBandWidth[k] = perWidth;
            perBandCount[k] = perCount;
        }
    });
    layoutCageBits = cageBits;
    layoutKnown = true;
    positionsKnown = false;
}

void Rotate::WrapBands()
{
    // Targets never lie above N/2 - 1; the Nyquist bin is cleared too.
    const uint32_t used = fftSize / 2 + 1;
    std::fill(synthesisFrequency.get(), synthesisFrequency.get() + used, 0.0f);
    std::fill(synthesisMagnitude.get(), synthesisMagnitude.get() + used, 0.0f);

    UpdateBandLayout();
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const float frameRatio = std::isnan(ratio) ? 1.0f : std::clamp(ratio, -ratioLimit, ratioLimit);

    // The target positions depend only on the layout and the ratio, so they are worked out again
    // only when either has changed since the last frame.
    uint32_t ratioBits;
    std::memcpy(&ratioBits, &frameRatio, sizeof ratioBits);
    if (!positionsKnown || ratioBits != positionsRatioBits)
    {
        // Ratios far beyond any Tooth setting wrap many times over; there the library fmod does it.
        if (!WrapSourcePositions(sourceBegin, sourceEnd, bandLo.get(), bandHi.get(), perBandCount.get(), frameRatio,
                                 wrappedBin.get()))
            for (uint32_t k = sourceBegin; k < sourceEnd; ++k)
                wrappedBin[k] = WrapPartial(bandLo[k], bandHi[k], binWidth, analysisFrequency[k], k, frameRatio).bin;
        positionsRatioBits = ratioBits;
        positionsKnown = true;
    }

    if (!WrapSourceFrequencies(sourceBegin, sourceEnd, bandLoHz.get(), bandHiHz.get(), bandWidth.get(),
                               perBandWidth.get(), frameRatio, analysisFrequency.get(), wrappedFrequency.get()))
        for (uint32_t k = sourceBegin; k < sourceEnd; ++k)
            wrappedFrequency[k] =
                WrapPartial(bandLo[k], bandHi[k], binWidth, analysisFrequency[k], k, frameRatio).frequency;

    // In source order, so that the highest source's frequency is the one that stays.
    for (uint32_t k = sourceBegin; k < sourceEnd; ++k)
    {
        const uint32_t j = wrappedBin[k];
        synthesisFrequency[j] = wrappedFrequency[k];
        synthesisMagnitude[j] = magnitude[k] + synthesisMagnitude[j];
    }

    const uint32_t lo0 = layoutLo0;
    // Bins below 20 Hz keep their measured frequency whatever the ratio.
    for (uint32_t k = 0; k < lo0; ++k)
    {
        synthesisFrequency[k] = analysisFrequency[k];
        synthesisMagnitude[k] = magnitude[k];
    }
}

Rotate::Target Rotate::WrapPartial(double lo, double hi, double binWidth, float frequency, uint32_t k,
                                   float ratio) noexcept
{
    const auto band = SpanOfBand(lo, hi, binWidth);
    const double loHz = band.loHz;
    const double hiHz = band.hiHz;
    const float width = band.width;
    const auto countD = static_cast<double>(band.count);
    const auto countF = static_cast<float>(band.count);

    const auto f = static_cast<double>(frequency * ratio);
    float fNew;
    if (f >= loHz)
        fNew = static_cast<float>(static_cast<double>(std::fmod(static_cast<float>(f - loHz), width)) + loHz);
    else
        fNew = static_cast<float>(hiHz - static_cast<double>(std::fmod(static_cast<float>(loHz - f), width)));

    const auto kk = static_cast<double>(static_cast<float>(k) * ratio);
    double x;
    if (kk >= lo)
        x = static_cast<double>(std::fmod(static_cast<float>(kk - lo), countF)) + lo;
    else
        x = hi - std::fmod(lo - kk, countD);

    return { static_cast<uint32_t>(x), fNew };
}

// The Nyquist bin stays silent; nothing above it is read. The magnitudes go to the inverse
// transform as the band mapping left them.
void Rotate::Synthesise()
{
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const double expected = (1.0 / static_cast<double>(overlap)) * twoPi;
    const uint32_t half = fftSize / 2;
    SynthesiseBins(half, synthesisFrequency.get(), phaseAccumulator.get(), phase.get(), binWidth, expected,
                   1.0 / static_cast<double>(overlap));
    synthesisMagnitude[half] = 0.0f;
    phase[half] = 0.0f;
}
} // namespace PVOC
