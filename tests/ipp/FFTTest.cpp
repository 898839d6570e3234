// The real FFT behind IPP::FFT: CCS packing, scaling, exactly N + 2 floats written, the ignored
// imaginary parts of bins 0 and N / 2, and independence from the caller's alignment.

#include "IPPWrapper.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fftw3.h>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// One transform length with its spec and work buffer, released on scope exit.
struct Transform
{
    explicit Transform(int order) : n(1 << order) { IPP::FFT::Init(&spec, order, &buffer); }
    ~Transform() { IPP::FFT::Destroy(spec, buffer); }

    int n;
    FFTSpec_R_32f* spec = nullptr;
    unsigned char* buffer = nullptr;
};

// The CCS spectrum of x by a direct sum in double, the reference for the packing and the sign.
std::vector<double> referenceSpectrum(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> ccs(static_cast<std::size_t>(n + 2), 0.0);
    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0;
        double im = 0.0;
        for (int t = 0; t < n; ++t)
        {
            const double angle = -2.0 * M_PI * double((long long)k * t % n) / n;
            re += x[(std::size_t)t] * std::cos(angle);
            im += x[(std::size_t)t] * std::sin(angle);
        }
        ccs[(std::size_t)(2 * k)] = re;
        ccs[(std::size_t)(2 * k + 1)] = im;
    }
    return ccs;
}
} // namespace

TEST(RealFFT, ImpulseAndConstantOfEightPoints)
{
    struct Case
    {
        std::vector<float> input;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { { 1, 0, 0, 0, 0, 0, 0, 0 }, { 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 } },
        { { 1, 1, 1, 1, 1, 1, 1, 1 }, { 8, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        // Alternating signs put everything into bin N / 2.
        { { 1, -1, 1, -1, 1, -1, 1, -1 }, { 0, 0, 0, 0, 0, 0, 0, 0, 8, 0 } },
    };
    Transform fft(3);
    for (const auto& c : cases)
    {
        std::vector<float> out(10, -7.0f);
        IPP::FFT::Forward(c.input.data(), out.data(), fft.spec, fft.buffer);
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << "float " << i;
    }
}

TEST(RealFFT, ForwardMatchesTheDefinitionAndZeroesTheOuterImaginaryParts)
{
    for (int order : { 1, 2, 5, 9 })
    {
        Transform fft(order);
        const auto x = Noise(fft.n, 1.0f, 10u + (unsigned)order);
        std::vector<float> out((std::size_t)fft.n + 2, 5.0f);
        IPP::FFT::Forward(x.data(), out.data(), fft.spec, fft.buffer);
        const auto expected = referenceSpectrum(x);
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], expected[i], 2e-5 * fft.n) << "order " << order << " float " << i;
        EXPECT_EQ(out[1], 0.0f);
        EXPECT_EQ(out[(std::size_t)fft.n + 1], 0.0f);
    }
}

TEST(RealFFT, ForwardWritesExactlyNPlusTwoFloats)
{
    // The phase vocoder clears a 2N array, transforms into it and reads N complex values: the
    // bins above N / 2 must still be zero.
    Transform fft(12);
    const auto x = Noise(fft.n, 1.0f, 3);
    std::vector<float> spectrum(2 * (std::size_t)fft.n, 0.0f);
    IPP::FFT::Forward(x.data(), spectrum.data(), fft.spec, fft.buffer);
    for (std::size_t i = (std::size_t)fft.n + 2; i < spectrum.size(); ++i)
        ASSERT_EQ(spectrum[i], 0.0f) << "float " << i;

    std::vector<float> magnitude((std::size_t)fft.n), phase((std::size_t)fft.n);
    IPP::RectToPolar(fft.n, spectrum.data(), magnitude.data(), phase.data());
    for (int k = fft.n / 2 + 1; k < fft.n; ++k)
        ASSERT_EQ(magnitude[(std::size_t)k], 0.0f) << "bin " << k;
}

TEST(RealFFT, InverseIgnoresTheImaginaryPartsOfBinZeroAndNyquist)
{
    Transform fft(6);
    const auto x = Noise(fft.n, 1.0f, 4);
    std::vector<float> spectrum((std::size_t)fft.n + 2);
    IPP::FFT::Forward(x.data(), spectrum.data(), fft.spec, fft.buffer);

    std::vector<float> plain((std::size_t)fft.n), disturbed((std::size_t)fft.n);
    IPP::FFT::Inverse(spectrum.data(), plain.data(), fft.spec, fft.buffer);
    spectrum[1] = 123.0f;
    spectrum[(std::size_t)fft.n + 1] = -45.0f;
    const auto before = spectrum;
    IPP::FFT::Inverse(spectrum.data(), disturbed.data(), fft.spec, fft.buffer);

    EXPECT_EQ(plain, disturbed);
    EXPECT_EQ(spectrum, before) << "Inverse must not change its source";
}

// The variant that may overwrite its source and leaves the scaling to its caller gives Inverse's
// samples bit for bit once they are multiplied by 1 / N, whether the transform can run on the
// source itself or not, and writes nothing outside the N samples.
TEST(RealFFT, InverseUnscaledDestroyingSourceGivesInversesSamplesTimesN)
{
    Transform fft(12);
    const std::size_t n = (std::size_t)fft.n;
    auto x = Noise(fft.n, 1.0f, 7);
    x[100] = -std::numeric_limits<float>::quiet_NaN();
    std::vector<float> spectrum(n + 2);
    IPP::FFT::Forward(x.data(), spectrum.data(), fft.spec, fft.buffer);
    spectrum[1] = 5.0f;
    spectrum[n + 1] = -7.0f;
    std::vector<float> expected(n);
    IPP::FFT::Inverse(spectrum.data(), expected.data(), fft.spec, fft.buffer);

    const auto bits = [](const float* p, std::size_t count) {
        std::vector<std::uint32_t> b(count);
        std::memcpy(b.data(), p, count * sizeof(float));
        return b;
    };
    for (std::size_t sourceOffset : { 0u, 1u, 4u })
        for (std::size_t destinationOffset : { 0u, 3u })
        {
            // Offsets from a 64-byte boundary: 0 lets the transform use the array as it is.
            std::vector<float> source(n + 48), destination(n + 48, 9.0f);
            const auto boundary = [](float* p) { return p + 16 - reinterpret_cast<std::uintptr_t>(p) % 64 / 4; };
            float* src = boundary(source.data()) + sourceOffset;
            float* dst = boundary(destination.data()) + destinationOffset;
            std::copy(spectrum.begin(), spectrum.end(), src);
            IPP::FFT::InverseUnscaledDestroyingSource(src, dst, fft.spec, fft.buffer);
            EXPECT_EQ(dst[-1], 9.0f);
            EXPECT_EQ(dst[n], 9.0f);
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = dst[i] * (1.0f / static_cast<float>(n));

            EXPECT_EQ(bits(dst, n), bits(expected.data(), n)) << sourceOffset << " " << destinationOffset;
        }
}

TEST(RealFFT, InverseOfForwardReturnsTheSignalForEveryLength)
{
    for (int order = 3; order <= 13; ++order)
    {
        Transform fft(order);
        const auto x = Noise(fft.n, 1.0f, 100u + (unsigned)order);
        const auto original = x;
        std::vector<float> spectrum((std::size_t)fft.n + 2), back((std::size_t)fft.n);
        IPP::FFT::Forward(x.data(), spectrum.data(), fft.spec, fft.buffer);
        EXPECT_EQ(x, original) << "Forward must not change its source, order " << order;
        IPP::FFT::Inverse(spectrum.data(), back.data(), fft.spec, fft.buffer);

        EXPECT_LT(MaxAbsDifference(back.data(), x.data(), x.size()), 2e-6f) << "order " << order;
    }
}

TEST(RealFFT, MisalignedArraysGiveTheSameResults)
{
    Transform fft(12);
    const auto x = Noise(fft.n, 1.0f, 5);
    const std::size_t n = (std::size_t)fft.n;

    std::vector<float> alignedSpectrum(n + 2), alignedBack(n);
    IPP::FFT::Forward(x.data(), alignedSpectrum.data(), fft.spec, fft.buffer);
    IPP::FFT::Inverse(alignedSpectrum.data(), alignedBack.data(), fft.spec, fft.buffer);

    for (std::size_t offset = 1; offset < 4; ++offset)
    {
        // Guard floats around each array catch a write outside its bounds.
        std::vector<float> source(n + 8, 9.0f), spectrum(n + 10, 9.0f), back(n + 8, 9.0f);
        std::copy(x.begin(), x.end(), source.begin() + (long)offset);
        IPP::FFT::Forward(source.data() + offset, spectrum.data() + offset, fft.spec, fft.buffer);
        IPP::FFT::Inverse(spectrum.data() + offset, back.data() + offset, fft.spec, fft.buffer);

        EXPECT_TRUE(std::equal(x.begin(), x.end(), source.begin() + (long)offset));
        EXPECT_TRUE(std::equal(alignedSpectrum.begin(), alignedSpectrum.end(), spectrum.begin() + (long)offset));
        EXPECT_TRUE(std::equal(alignedBack.begin(), alignedBack.end(), back.begin() + (long)offset));
        EXPECT_EQ(spectrum[offset - 1], 9.0f);
        EXPECT_EQ(spectrum[offset + n + 2], 9.0f);
        EXPECT_EQ(back[offset - 1], 9.0f);
        EXPECT_EQ(back[offset + n], 9.0f);
    }
}

TEST(RealFFT, SpecsAndWorkBuffersAreAlignedAndTransformsLeaveThemUsable)
{
    Transform fft(10);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fft.spec) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fft.buffer) % 64, 0u);

    // Two specs of one length share nothing a transform writes: interleaved use stays exact.
    Transform other(10);
    const auto x = Noise(fft.n, 1.0f, 6);
    std::vector<float> a((std::size_t)fft.n + 2), b((std::size_t)fft.n + 2);
    IPP::FFT::Forward(x.data(), a.data(), fft.spec, fft.buffer);
    IPP::FFT::Forward(x.data(), b.data(), other.spec, other.buffer);
    EXPECT_EQ(a, b);
}

TEST(RealFFT, UnsupportedOrderLeavesNullPointersThatChangeNothing)
{
    for (int order : { -1, 0, 40 })
    {
        FFTSpec_R_32f* spec = nullptr;
        unsigned char* buffer = nullptr;
        IPP::FFT::Init(&spec, order, &buffer);
        EXPECT_EQ(spec, nullptr);
        EXPECT_EQ(buffer, nullptr);

        std::vector<float> src(8, 1.0f), dst(10, 3.0f);
        IPP::FFT::Forward(src.data(), dst.data(), spec, buffer);
        IPP::FFT::Inverse(src.data(), dst.data(), spec, buffer);
        EXPECT_EQ(dst, std::vector<float>(10, 3.0f));
        IPP::FFT::Destroy(spec, buffer);
    }
}

TEST(RealFFT, StandInRefusesNullArraysAndUnfinishedSpecs)
{
    Transform fft(3);
    std::vector<float> src(10, 1.0f), dst(10, 3.0f);
    EXPECT_NE(ippsFFTFwd_RToCCS_32f(nullptr, dst.data(), fft.spec, fft.buffer), ippStsNoErr);
    EXPECT_NE(ippsFFTFwd_RToCCS_32f(src.data(), nullptr, fft.spec, fft.buffer), ippStsNoErr);
    EXPECT_NE(ippsFFTFwd_RToCCS_32f(src.data(), dst.data(), fft.spec, nullptr), ippStsNoErr);
    EXPECT_NE(ippsFFTInv_CCSToR_32f(src.data(), dst.data(), nullptr, fft.buffer), ippStsNoErr);
    EXPECT_EQ(dst, std::vector<float>(10, 3.0f));

    // A spec whose set-up failed (bad flag) is handed back so it can be released, but refused.
    int specSize = 0, setUpSize = 0, bufferSize = 0;
    ASSERT_EQ(ippsFFTGetSize_R_32f(3, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, &specSize, &setUpSize, &bufferSize),
              ippStsNoErr);
    Ipp8u* memory = ippsMalloc_8u(specSize);
    IppsFFTSpec_R_32f* spec = nullptr;
    EXPECT_NE(ippsFFTInit_R_32f(&spec, 3, 7, ippAlgHintFast, memory, nullptr), ippStsNoErr);
    EXPECT_EQ(static_cast<void*>(spec), static_cast<void*>(memory));
    EXPECT_NE(ippsFFTFwd_RToCCS_32f(src.data(), dst.data(), spec, fft.buffer), ippStsNoErr);
    EXPECT_EQ(dst, std::vector<float>(10, 3.0f));
    ippFree(spec);
}

TEST(RealFFT, SetUpFromSeveralThreadsAtOnce)
{
    // Hosts prepare several instances in parallel; the planner must be serialised.
    std::vector<std::thread> threads;
    std::vector<float> worst(8, 1.0f);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &worst] {
            const int order = 4 + t % 4 + (t / 4) * 6; // 4..7 and 10..13
            Transform fft(order);
            const auto x = Noise(fft.n, 1.0f, 200u + (unsigned)t);
            std::vector<float> spectrum((std::size_t)fft.n + 2), back((std::size_t)fft.n);
            IPP::FFT::Forward(x.data(), spectrum.data(), fft.spec, fft.buffer);
            IPP::FFT::Inverse(spectrum.data(), back.data(), fft.spec, fft.buffer);
            worst[(std::size_t)t] = MaxAbsDifference(back.data(), x.data(), x.size());
        });
    for (auto& thread : threads)
        thread.join();
    for (float w : worst)
        EXPECT_LT(w, 2e-6f);
}

TEST(RealFFT, SetUpWhileAnotherThreadPlansThroughFFTW)
{
    // Another plug-in in the same host plans with FFTW directly, on its own thread, while ours are
    // prepared: FFTW's planner is shared by the whole process, so both must go through its lock.
    std::atomic<bool> preparing{ true };
    std::atomic<int> otherPlans{ 0 }, otherFaults{ 0 };
    std::thread other([&] {
        const int lengths[] = { 12, 100, 384, 1000, 1536, 4410, 48000 };
        for (int i = 0; preparing.load() || i < 20; ++i)
        {
            const int n = lengths[i % 7];
            float* real = fftwf_alloc_real((std::size_t)n);
            fftwf_complex* spectrum = fftwf_alloc_complex((std::size_t)n / 2 + 1);
            fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, real, spectrum, FFTW_ESTIMATE);
            // An impulse at index 1: bin k is exp(-2 pi i k / n).
            std::fill(real, real + n, 0.0f);
            real[1] = 1.0f;
            fftwf_execute(plan);
            for (int k = 0; k <= n / 2; ++k)
                if (std::abs(std::complex<double>(spectrum[k][0], spectrum[k][1])
                             - std::polar(1.0, -2.0 * M_PI * k / n))
                    > 1e-5)
                    ++otherFaults;
            fftwf_destroy_plan(plan);
            fftwf_free(real);
            fftwf_free(spectrum);
            ++otherPlans;
        }
    });

    for (int order = 1; order <= 20; ++order)
    {
        Transform fft(order);
        const auto x = Noise((std::size_t)fft.n, 1.0f, 300u + (unsigned)order);
        std::vector<float> spectrum((std::size_t)fft.n + 2), back((std::size_t)fft.n);
        IPP::FFT::Forward(x.data(), spectrum.data(), fft.spec, fft.buffer);
        IPP::FFT::Inverse(spectrum.data(), back.data(), fft.spec, fft.buffer);
        EXPECT_LT(MaxAbsDifference(back.data(), x.data(), x.size()), 4e-6f) << "order " << order;
    }
    preparing = false;
    other.join();
    EXPECT_GT(otherPlans.load(), 0);
    EXPECT_EQ(otherFaults.load(), 0);
}
