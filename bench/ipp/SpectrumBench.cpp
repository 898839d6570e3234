// One phase-vocoder frame's worth of spectrum work (N = 4096): the real FFT pair and the two polar
// conversions through the wrapper, each beside a plain scalar loop doing the same job, so that one
// run shows the speed-up. The scalar FFT is a textbook iterative radix-2 complex FFT of N / 2
// points with the usual split step for real input, the fair scalar counterpart of a real FFT.

#include "IPPWrapper.h"
#include "PolarKernels.h"
#include "TestSignals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int order = 12;
constexpr int n = 1 << order;

// Scalar real FFT: an N / 2-point complex radix-2 FFT of the even/odd samples, then the split into
// the N / 2 + 1 bins of the real signal (CCS layout), and the reverse with 1 / N scaling. Complex
// arithmetic is written out on float pairs (std::complex's multiplication would add NaN checks).
class ScalarRealFFT
{
public:
    explicit ScalarRealFFT(int length)
        : size(length),
          half(length / 2),
          cosines((std::size_t)half),
          sines((std::size_t)half),
          re((std::size_t)half),
          im((std::size_t)half),
          bitReversed((std::size_t)half)
    {
        for (int k = 0; k < half; ++k)
        {
            // W^k = exp(-2 pi i k / N)
            cosines[(std::size_t)k] = (float)std::cos(2.0 * M_PI * k / size);
            sines[(std::size_t)k] = (float)-std::sin(2.0 * M_PI * k / size);
        }
        int bits = 0;
        while ((1 << bits) < half)
            ++bits;
        for (int i = 0; i < half; ++i)
        {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            bitReversed[(std::size_t)i] = r;
        }
    }

    void forward(const float* src, float* dst)
    {
        // z[m] = x[2m] + i x[2m + 1], transformed; Z[k] = E[k] + i O[k] (spectra of the even and
        // odd samples), and X[k] = E[k] + W^k O[k].
        for (int i = 0; i < half; ++i)
        {
            const auto r = (std::size_t)bitReversed[(std::size_t)i];
            re[r] = src[2 * i];
            im[r] = src[2 * i + 1];
        }
        complexTransform();
        dst[0] = re[0] + im[0];
        dst[1] = 0.0f;
        dst[size] = re[0] - im[0];
        dst[size + 1] = 0.0f;
        for (int k = 1; k < half; ++k)
        {
            const auto a = (std::size_t)k, b = (std::size_t)(half - k);
            const float evenRe = 0.5f * (re[a] + re[b]), evenIm = 0.5f * (im[a] - im[b]);
            const float oddRe = 0.5f * (im[a] + im[b]), oddIm = -0.5f * (re[a] - re[b]);
            const float c = cosines[a], s = sines[a];
            dst[2 * k] = evenRe + c * oddRe - s * oddIm;
            dst[2 * k + 1] = evenIm + c * oddIm + s * oddRe;
        }
    }

    void inverse(const float* src, float* dst)
    {
        // Z[k] = E[k] + i O[k] from the bins (E = (X[k] + X*[N/2 - k]) / 2, O = (X[k] - X*[N/2 - k])
        // conj(W^k) / 2), inverted as conj(forward(conj(Z))); the halves and 1 / (N / 2) make 1 / N.
        for (int k = 0; k < half; ++k)
        {
            const float aRe = src[2 * k], aIm = k == 0 ? 0.0f : src[2 * k + 1];
            const float bRe = src[size - 2 * k], bIm = k == 0 ? 0.0f : -src[size - 2 * k + 1];
            const float evenRe = aRe + bRe, evenIm = aIm + bIm;
            const float diffRe = aRe - bRe, diffIm = aIm - bIm;
            const float c = cosines[(std::size_t)k], s = -sines[(std::size_t)k];
            const float oddRe = diffRe * c - diffIm * s, oddIm = diffRe * s + diffIm * c;
            const auto r = (std::size_t)bitReversed[(std::size_t)k];
            re[r] = evenRe - oddIm;
            im[r] = -(evenIm + oddRe);
        }
        complexTransform();
        const float scale = 1.0f / (float)size;
        for (int i = 0; i < half; ++i)
        {
            dst[2 * i] = re[(std::size_t)i] * scale;
            dst[2 * i + 1] = -im[(std::size_t)i] * scale;
        }
    }

private:
    // In-place iterative decimation in time on bit-reversed input, forward sign.
    void complexTransform()
    {
        for (int length = 2; length <= half; length *= 2)
        {
            const int stride = size / length; // W_length^j = W_N^(j * stride)
            const int step = length / 2;
            for (int start = 0; start < half; start += length)
                for (int j = 0; j < step; ++j)
                {
                    const float c = cosines[(std::size_t)(j * stride)], s = sines[(std::size_t)(j * stride)];
                    const auto u = (std::size_t)(start + j), v = (std::size_t)(start + j + step);
                    const float vRe = re[v] * c - im[v] * s, vIm = re[v] * s + im[v] * c;
                    re[v] = re[u] - vRe;
                    im[v] = im[u] - vIm;
                    re[u] += vRe;
                    im[u] += vIm;
                }
        }
    }

    int size;
    int half;
    std::vector<float> cosines, sines, re, im;
    std::vector<int> bitReversed;
};

void FFTPair_Wrapper(benchmark::State& state)
{
    FFTSpec_R_32f* spec = nullptr;
    unsigned char* buffer = nullptr;
    IPP::FFT::Init(&spec, order, &buffer);
    const auto frame = Noise(n, 1.0f, 1);
    std::vector<float> spectrum(2 * (std::size_t)n), back(n);
    for (auto _ : state)
    {
        IPP::FFT::Forward(frame.data(), spectrum.data(), spec, buffer);
        IPP::FFT::Inverse(spectrum.data(), back.data(), spec, buffer);
        benchmark::DoNotOptimize(back.data());
    }
    IPP::FFT::Destroy(spec, buffer);
}

void FFTPair_ScalarRadix2(benchmark::State& state)
{
    ScalarRealFFT fft(n);
    const auto frame = Noise(n, 1.0f, 1);
    std::vector<float> spectrum(2 * (std::size_t)n), back(n);

    // The comparison is only fair if the scalar pair does the same job: check it against the
    // wrapper once.
    {
        FFTSpec_R_32f* spec = nullptr;
        unsigned char* buffer = nullptr;
        IPP::FFT::Init(&spec, order, &buffer);
        std::vector<float> reference(2 * (std::size_t)n);
        IPP::FFT::Forward(frame.data(), reference.data(), spec, buffer);
        IPP::FFT::Destroy(spec, buffer);
        fft.forward(frame.data(), spectrum.data());
        fft.inverse(spectrum.data(), back.data());
        for (int i = 0; i < n + 2; ++i)
            if (std::fabs(spectrum[(std::size_t)i] - reference[(std::size_t)i]) > 1e-3f)
                state.SkipWithError("scalar forward transform disagrees with the wrapper");
        for (int i = 0; i < n; ++i)
            if (std::fabs(back[(std::size_t)i] - frame[(std::size_t)i]) > 1e-5f)
                state.SkipWithError("scalar inverse transform does not return the frame");
    }
    for (auto _ : state)
    {
        fft.forward(frame.data(), spectrum.data());
        fft.inverse(spectrum.data(), back.data());
        benchmark::DoNotOptimize(back.data());
    }
}

// Times one conversion of a frame of random spectrum values to magnitudes and phases.
template <typename Convert>
void TimeRectToPolar(benchmark::State& state, Convert convert)
{
    const auto spectrum = Noise(2 * (std::size_t)n, 1.0f, 2);
    std::vector<float> magnitude(n), phase(n);
    for (auto _ : state)
    {
        convert(spectrum.data(), magnitude.data(), phase.data());
        benchmark::DoNotOptimize(phase.data());
    }
}

// Times one conversion of a frame of random magnitudes and phases (within +-pi) to a spectrum.
template <typename Convert>
void TimePolarToRect(benchmark::State& state, Convert convert)
{
    const auto magnitude = Noise(n, 1.0f, 3);
    auto phase = Noise(n, 1.0f, 4);
    for (auto& p : phase)
        p *= 3.14159f;
    std::vector<float> spectrum(2 * (std::size_t)n);
    for (auto _ : state)
    {
        convert(magnitude.data(), phase.data(), spectrum.data());
        benchmark::DoNotOptimize(spectrum.data());
    }
}

void RectToPolar_Wrapper(benchmark::State& state)
{
    TimeRectToPolar(state, [](const float* spectrum, float* magnitude, float* phase) {
        IPP::RectToPolar(n, spectrum, magnitude, phase);
    });
}

// The four-wide kernel that processors without AVX2 run.
void RectToPolar_Sse2Kernel(benchmark::State& state)
{
    TimeRectToPolar(state, [](const float* spectrum, float* magnitude, float* phase) {
        ippStandIn::cartToPolarSse2(spectrum, magnitude, phase, n);
    });
}

void RectToPolar_ScalarLibm(benchmark::State& state)
{
    TimeRectToPolar(state, [](const float* spectrum, float* magnitude, float* phase) {
        for (int i = 0; i < n; ++i)
        {
            const float re = spectrum[2 * i], im = spectrum[2 * i + 1];
            magnitude[i] = std::sqrt(re * re + im * im);
            phase[i] = std::atan2(im, re);
        }
    });
}

void PolarToRect_Wrapper(benchmark::State& state)
{
    TimePolarToRect(state, [](const float* magnitude, const float* phase, float* spectrum) {
        IPP::PolarToRect(n, magnitude, phase, spectrum);
    });
}

void PolarToRect_Sse2Kernel(benchmark::State& state)
{
    TimePolarToRect(state, [](const float* magnitude, const float* phase, float* spectrum) {
        ippStandIn::polarToCartSse2(magnitude, phase, spectrum, n);
    });
}

void PolarToRect_ScalarLibm(benchmark::State& state)
{
    TimePolarToRect(state, [](const float* magnitude, const float* phase, float* spectrum) {
        for (int i = 0; i < n; ++i)
        {
            spectrum[2 * i] = magnitude[i] * std::cos(phase[i]);
            spectrum[2 * i + 1] = magnitude[i] * std::sin(phase[i]);
        }
    });
}
} // namespace

BENCHMARK(FFTPair_Wrapper);
BENCHMARK(FFTPair_ScalarRadix2);
BENCHMARK(RectToPolar_Wrapper);
BENCHMARK(RectToPolar_Sse2Kernel);
BENCHMARK(RectToPolar_ScalarLibm);
BENCHMARK(PolarToRect_Wrapper);
BENCHMARK(PolarToRect_Sse2Kernel);
BENCHMARK(PolarToRect_ScalarLibm);

BENCHMARK_MAIN();
