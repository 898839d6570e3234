#include "PVOCRotate.h"

#include <algorithm>
#include <cmath>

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
// its builds keep the one default build of each loop.
#if defined(__SANITIZE_THREAD__)
 #define SORROWMILL_VECTOR_CLONES
#else
 #define SORROWMILL_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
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
// would lose level and turn rough.
SORROWMILL_VECTOR_CLONES
void SynthesiseBins(uint32_t count, const float* synthesisMagnitude, const float* synthesisFrequency,
                    double* phaseAccumulator, float* magnitude, float* phase, double binWidth, double expected,
                    double overlap)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        const double kd = static_cast<double>(static_cast<int>(k));
        magnitude[k] = synthesisMagnitude[k];
        double accumulated = phaseAccumulator[k]
                             + (expected * kd
                                + ((((static_cast<double>(synthesisFrequency[k]) - binWidth * kd) / binWidth) * twoPi)
                                   / overlap));
        const double turns = std::fabs(accumulated) >= phaseWrapThreshold ? std::nearbyint(accumulated / twoPi) : 0.0;
        accumulated = accumulated - turns * twoPi;
        phaseAccumulator[k] = accumulated;
        phase[k] = static_cast<float>(accumulated);
    }
}

// One band's wrap, bin by bin, as WrapPartial gives it, in a form that vectorises: both fmods are
// taken in double (an fmodf of floats equals the fmod of the same values widened, both being
// exact), as a - floor(a / c) * c with one correction step. The quotient in double never falls
// below the true one and at most one above it; while it stays below 2^29, q * c is exact and so
// is a - q * c (the two lie within a factor of two), so the result is fmod's to the bit. Returns
// false when some quotient reached 2^29 and the band must be done with the library fmod.
SORROWMILL_VECTOR_CLONES
bool WrapBandBins(uint32_t begin, uint32_t end, double lo, double hi, double loHz, double hiHz, double width,
                    double count, float ratio, const float* analysisFrequency, float* wrappedFrequency,
                    double* wrappedPosition)
{
    constexpr double quotientLimit = 536870912.0;
    int tooLarge = 0;
    for (uint32_t k = begin; k < end; ++k)
    {
        const auto f = static_cast<double>(analysisFrequency[k] * ratio);
        const bool above = f >= loHz;
        const double a = above ? static_cast<double>(static_cast<float>(f - loHz))
                               : static_cast<double>(static_cast<float>(loHz - f));
        const double qa = std::floor(a / width);
        double ra = a - qa * width;
        ra = ra < 0.0 ? ra + width : ra;
        ra = a < width ? a : ra;
        wrappedFrequency[k] = above ? static_cast<float>(ra + loHz) : static_cast<float>(hiHz - ra);

        const auto kk = static_cast<double>(static_cast<float>(k) * ratio);
        const bool up = kk >= lo;
        const double b = up ? static_cast<double>(static_cast<float>(kk - lo)) : lo - kk;
        const double qb = std::floor(b / count);
        double rb = b - qb * count;
        rb = rb < 0.0 ? rb + count : rb;
        rb = b < count ? b : rb;
        wrappedPosition[k] = up ? rb + lo : hi - rb;

        tooLarge |= static_cast<int>(qa >= quotientLimit) | static_cast<int>(qb >= quotientLimit);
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

BandSpan SpanOfBand(double lo, double hi, double binWidth)
{
    const double loHz = std::max(20.0, binWidth * lo);
    const double hiHz = binWidth * hi;
    return { loHz, hiHz, static_cast<float>(hiHz - loHz), static_cast<uint32_t>(hi - lo) };
}

// The input FIFO holds 30 seconds; at absurdly low rates it still holds a frame plus the longest
// block, so that it can never fill up.
uint32_t FifoCapacity(uint32_t sampleRate, uint32_t fftSize) { return std::max(30u * sampleRate, 8u * fftSize); }
} // namespace

Rotate::Rotate(unsigned n, unsigned rate, unsigned frameOverlap)
    : sampleRate(rate),
      fftSize(n),
      overlap(frameOverlap),
      hopSize(n / frameOverlap),
      hopSizeFloat(static_cast<float>(hopSize)),
      inputFifo(FifoCapacity(rate, n)),
      outputRing(8u * n),
      magnitude(new float[n]),
      phase(new float[n]),
      lastPhase(new float[n]()),
      frame(new float[2u * n]),
      window(new float[n]),
      spectrum(new float[2u * n]),
      analysisFrequency(new float[n]()),
      synthesisFrequency(new float[n]),
      synthesisMagnitude(new float[n]),
      phaseAccumulator(new double[n]()),
      wrappedFrequency(new float[n]),
      wrappedPosition(new double[n])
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

    inputFifo.Read(frame.get(), fftSize, static_cast<unsigned>(hopSizeFloat));
    IPP::MulInPlace(n, window.get(), frame.get());
    IPP::FFT::Forward(frame.get(), spectrum.get(), fftSpec, fftWorkBuffer);
    // The forward transform writes the N + 2 floats of bins 0 to N/2; only those bins carry
    // anything, and nothing reads magnitudes or phases above N/2 before they are set to 0, so the
    // polar conversions and the inverse transform work on those bins alone.
    const int bins = n / 2 + 1;
    IPP::RectToPolar(bins, spectrum.get(), magnitude.get(), phase.get());

    Analyse();
    WrapBands();
    Synthesise();

    IPP::PolarToRect(bins, magnitude.get(), phase.get(), spectrum.get());
    IPP::FFT::Inverse(spectrum.get(), frame.get(), fftSpec, fftWorkBuffer);
    IPP::MulInPlace(n, window.get(), frame.get());
    outputRing.OverlapAdd(frame.get(), fftSize, hopSize);
}

void Rotate::Analyse()
{
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const double expected = (1.0 / static_cast<double>(overlap)) * twoPi;
    AnalyseBins(fftSize / 2, phase.get(), lastPhase.get(), analysisFrequency.get(), binWidth, expected,
                static_cast<double>(overlap));
}

void Rotate::WrapBands()
{
    // Targets never lie above N/2 - 1; the Nyquist bin is cleared too.
    const uint32_t used = fftSize / 2 + 1;
    std::fill(synthesisFrequency.get(), synthesisFrequency.get() + used, 0.0f);
    std::fill(synthesisMagnitude.get(), synthesisMagnitude.get() + used, 0.0f);

    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const float frameRatio = std::isnan(ratio) ? 1.0f : std::clamp(ratio, -ratioLimit, ratioLimit);

    const uint32_t lo0 = ForEachBand(cage, [&](double lo, double hi) {
        const auto begin = static_cast<uint32_t>(lo);
        const auto end = static_cast<uint32_t>(std::ceil(hi));
        const auto band = SpanOfBand(lo, hi, binWidth);

        const bool exact = WrapBandBins(begin, end, lo, hi, band.loHz, band.hiHz, static_cast<double>(band.width),
                                        static_cast<double>(band.count), frameRatio, analysisFrequency.get(),
                                        wrappedFrequency.get(), wrappedPosition.get());

        // Ratios far beyond any Tooth setting wrap many times over; there the library fmod does it.
        if (!exact)
            for (uint32_t k = begin; k < end; ++k)
            {
                const auto target = WrapPartial(lo, hi, binWidth, analysisFrequency[k], k, frameRatio);
                wrappedFrequency[k] = target.frequency;
                wrappedPosition[k] = static_cast<double>(target.bin);
            }

        // In source order, so that the highest source's frequency is the one that stays.
        for (uint32_t k = begin; k < end; ++k)
        {
            const auto j = static_cast<uint32_t>(wrappedPosition[k]);
            synthesisFrequency[j] = wrappedFrequency[k];
            synthesisMagnitude[j] = magnitude[k] + synthesisMagnitude[j];
        }
    });

    // Bins below 20 Hz keep their measured frequency whatever the ratio.
    for (uint32_t k = 0; k < lo0; ++k)
    {
        synthesisFrequency[k] = analysisFrequency[k];
        synthesisMagnitude[k] = magnitude[k];
    }
}

Rotate::Target Rotate::WrapPartial(double lo, double hi, double binWidth, float frequency, uint32_t k, float ratio) noexcept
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

// The Nyquist bin stays silent; nothing above it is read.
void Rotate::Synthesise()
{
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const double expected = (1.0 / static_cast<double>(overlap)) * twoPi;
    const uint32_t half = fftSize / 2;
    SynthesiseBins(half, synthesisMagnitude.get(), synthesisFrequency.get(), phaseAccumulator.get(), magnitude.get(),
                   phase.get(), binWidth, expected, static_cast<double>(overlap));
    magnitude[half] = 0.0f;
    phase[half] = 0.0f;
}
} // namespace PVOC
