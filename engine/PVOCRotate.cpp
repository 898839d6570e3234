#include "PVOCRotate.h"

#include <algorithm>
#include <cmath>

namespace PVOC
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;

// Frequencies and bin positions are multiplied by at most this much, so that no product of a
// restored, out-of-range ratio overflows a float.
constexpr float ratioLimit = 1.0e30f;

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
      phaseAccumulator(new double[n]())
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
    IPP::Zero(2 * n, spectrum.get());
    IPP::FFT::Forward(frame.get(), spectrum.get(), fftSpec, fftWorkBuffer);
    IPP::RectToPolar(n, spectrum.get(), magnitude.get(), phase.get());

    Analyse();
    WrapBands();
    Synthesise();

    IPP::PolarToRect(n, magnitude.get(), phase.get(), spectrum.get());
    IPP::FFT::Inverse(spectrum.get(), frame.get(), fftSpec, fftWorkBuffer);
    IPP::MulInPlace(n, window.get(), frame.get());
    outputRing.OverlapAdd(frame.get(), fftSize, hopSize);
}

// Each bin's true frequency from the advance of its phase since the previous frame: the advance
// beyond what a partial centred on the bin would make, wrapped into [-pi, pi), is the deviation.
void Rotate::Analyse()
{
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const double expected = (1.0 / static_cast<double>(overlap)) * twoPi;
    const double overlapD = static_cast<double>(overlap);
    const uint32_t half = fftSize / 2;

    for (uint32_t k = 0; k < half; ++k)
    {
        const double kd = static_cast<double>(static_cast<int>(k));
        double d = static_cast<double>(phase[k] - lastPhase[k]);
        lastPhase[k] = phase[k];
        d = d - expected * kd;

        auto q = static_cast<int64_t>(d / pi);
        if (q % 2 != 0)
            q += q >= 0 ? 1 : -1;
        d = d - static_cast<double>(q) * pi;

        analysisFrequency[k] = static_cast<float>(((d * overlapD) / twoPi) * binWidth + kd * binWidth);
    }
}

void Rotate::WrapBands()
{
    std::fill(synthesisFrequency.get(), synthesisFrequency.get() + fftSize, 0.0f);
    std::fill(synthesisMagnitude.get(), synthesisMagnitude.get() + fftSize, 0.0f);

    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const float frameRatio = std::isnan(ratio) ? 1.0f : std::clamp(ratio, -ratioLimit, ratioLimit);

    const uint32_t lo0 = ForEachBand(cage, [&](double lo, double hi) {
        for (auto k = static_cast<uint32_t>(lo); static_cast<double>(k) < hi; ++k)
        {
            const auto target = WrapPartial(lo, hi, binWidth, analysisFrequency[k], k, frameRatio);
            synthesisFrequency[target.bin] = target.frequency;
            synthesisMagnitude[target.bin] = magnitude[k] + synthesisMagnitude[target.bin];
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
    const double loHz = std::max(20.0, binWidth * lo);
    const double hiHz = binWidth * hi;
    const auto width = static_cast<float>(hiHz - loHz);
    const auto count = static_cast<uint32_t>(hi - lo);
    const auto countD = static_cast<double>(count);
    const auto countF = static_cast<float>(count);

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

// Each bin's synthesis phase advances by what its new frequency makes over one hop. The Nyquist
// bin and everything above it stay silent.
void Rotate::Synthesise()
{
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(fftSize);
    const double expected = (1.0 / static_cast<double>(overlap)) * twoPi;
    const double overlapD = static_cast<double>(overlap);
    const uint32_t half = fftSize / 2;

    for (uint32_t k = 0; k <= half; ++k)
    {
        const double kd = static_cast<double>(static_cast<int>(k));
        magnitude[k] = synthesisMagnitude[k];
        phaseAccumulator[k] = phaseAccumulator[k]
                              + (expected * kd
                                 + ((((static_cast<double>(synthesisFrequency[k]) - binWidth * kd) / binWidth) * twoPi)
                                    / overlapD));
        phase[k] = static_cast<float>(phaseAccumulator[k]);
    }

    for (uint32_t k = half; k < fftSize; ++k)
    {
        magnitude[k] = 0.0f;
        phase[k] = 0.0f;
    }
}
} // namespace PVOC
