// Magnitude and phase of interleaved complex values and the way back, checked element by element
// in float ulps against double-precision references, for both kernels (SSE2 and, where the CPU
// has it, AVX2) and through the public calls.

#include "IPPWrapper.h"
#include "PolarKernels.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Distance in representable floats (0 for equal values, +0 and -0 equal).
long long ulpDistance(float a, float b)
{
    // Maps a float's bits onto integers in value order: positives keep their bits, negatives
    // become INT32_MIN minus their bits. So -0.0f (bits equal to INT32_MIN) maps to 0 like +0.0f,
    // and the smallest negative subnormal (INT32_MIN + 1) maps to -1.
    auto ordered = [](float f) {
        std::int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? (long long)INT32_MIN - i : (long long)i;
    };
    // Long long keeps the difference from overflowing; the smallest positive and the smallest
    // negative subnormal come out 2 apart.
    const long long d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Squares are formed in double, so components near 1e37 or 1e-45 neither overflow nor underflow
// before the root; only the result is rounded to float.
float referenceMagnitude(float re, float im) { return (float)std::sqrt((double)re * re + (double)im * im); }

// Complex test values: zeros of both signs, the axes, and random values whose components span
// tiny (subnormal) to huge magnitudes, with all sign combinations.
std::vector<float> testValues()
{
    std::vector<float> v = { 0.0f,   0.0f,  -0.0f, 0.0f,   0.0f,  -0.0f,  -0.0f,  -0.0f,  1.0f,  0.0f,  -1.0f, 0.0f,
                             -1.0f,  -0.0f, 0.0f,  1.0f,   0.0f,  -1.0f,  1.0f,   1.0f,   -1.0f, -1.0f, 3.0f,  -4.0f,
                             1e-45f, 0.0f,  0.0f,  1e-45f, 1e37f, -1e37f, 2e-38f, 3e-39f, 1e30f, 1e-30f };
    // A fixed seed gives every run the same values, so a failing element can be reproduced.
    std::mt19937 random(1234);
    // Scaled by a unit factor, powers up to 10^37.5 stay below FLT_MAX, while those near 10^-45
    // fall into the subnormal range or round to zero.
    std::uniform_real_distribution<float> exponent(-45.0f, 37.5f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::bernoulli_distribution coin(0.5);
    for (int i = 0; i < 20000; ++i)
    {
        // Half the values keep both components of similar size, half spread them apart.
        const float e = exponent(random);
        const float re = unit(random) * std::pow(10.0f, e);
        // With probability one half the imaginary part reuses e; otherwise it draws a fresh
        // exponent.
        const float im = unit(random) * std::pow(10.0f, coin(random) ? e : exponent(random));
        v.push_back(re);
        v.push_back(im);
    }
    // An odd count leaves a remainder for the vector kernels to pad.
    v.push_back(-2.5f);
    v.push_back(0.5f);
    return v;
}

// One implementation under test: a name for failure messages and the two conversions, which take
// interleaved re/im pairs and a count of complex elements.
struct Kernels
{
    std::string name;
    void (*cartToPolar)(const float*, float*, float*, int);
    void (*polarToCart)(const float*, const float*, float*, int);
};

std::vector<Kernels> availableKernels()
{
    // The SSE2 kernel and the public calls are always tested; the lambdas reorder the arguments
    // because IPP::RectToPolar and PolarToRect take the count first.
    std::vector<Kernels> kernels = {
        { "sse2", ippStandIn::cartToPolarSse2, ippStandIn::polarToCartSse2 },
        { "public", [](const float* s, float* m, float* p, int n) { IPP::RectToPolar(n, s, m, p); },
          [](const float* m, const float* p, float* d, int n) { IPP::PolarToRect(n, m, p, d); } },
    };
    // Runs the CPU detection that the __builtin_cpu_supports queries below read.
    __builtin_cpu_init();
    // AVX2 is added only when FMA is present too, and AVX-512 only with avx512f, so each run
    // covers just what this CPU can execute.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        kernels.push_back({ "avx2", ippStandIn::cartToPolarAvx2, ippStandIn::polarToCartAvx2 });
    if (__builtin_cpu_supports("avx512f"))
        kernels.push_back({ "avx512", ippStandIn::cartToPolarAvx512, ippStandIn::polarToCartAvx512 });
    return kernels;
}
} // namespace

TEST(Polar, MagnitudeAndPhaseMatchTheExactValues)
{
    const auto values = testValues();
    const int n = (int)values.size() / 2;
    for (const auto& k : availableKernels())
    {
        std::vector<float> magnitude((std::size_t)n), phase((std::size_t)n);
        k.cartToPolar(values.data(), magnitude.data(), phase.data(), n);
        long long worstMagnitude = 0, worstPhase = 0;
        for (int i = 0; i < n; ++i)
        {
            const float re = values[(std::size_t)(2 * i)], im = values[(std::size_t)(2 * i + 1)];
            const float m = magnitude[(std::size_t)i], p = phase[(std::size_t)i];
            ASSERT_TRUE(std::isfinite(m) && std::isfinite(p)) << k.name << " " << re << " " << im;
            // (float)M_PI rounds slightly above pi, so a phase of exactly ±pi rounded to float
            // passes both bounds.
            ASSERT_GE(p, -(float)M_PI);
            ASSERT_LE(p, (float)M_PI);
            worstMagnitude = std::max(worstMagnitude, ulpDistance(m, referenceMagnitude(re, im)));
            // Zeros of either sign must give phase 0; since -0.0f == 0.0f, a -0 result also
            // passes.
            if (re == 0.0f && im == 0.0f)
                ASSERT_EQ(p, 0.0f) << k.name << " zero value " << re << " " << im;
            else
                worstPhase = std::max(worstPhase, ulpDistance(p, (float)std::atan2((double)im, (double)re)));
        }
        // Worst case over all elements: magnitude within one ulp and phase within two of the
        // once-rounded double references.
        EXPECT_LE(worstMagnitude, 1) << k.name;
        EXPECT_LE(worstPhase, 2) << k.name;
    }
}

TEST(Polar, AxesHaveExactPhases)
{
    // (1, 0), (0, 1), (-1, 0), (-1, -0), (0, -1): phases 0, pi/2, pi, -pi, -pi/2.
    const std::vector<float> src = { 1, 0, 0, 1, -1, 0, -1, -0.0f, 0, -1 };
    const float pi = (float)M_PI;
    for (const auto& k : availableKernels())
    {
        std::vector<float> magnitude(5), phase(5);
        k.cartToPolar(src.data(), magnitude.data(), phase.data(), 5);
        EXPECT_EQ(magnitude, std::vector<float>(5, 1.0f)) << k.name;
        // pi / 2 is an exact halving of (float)M_PI, so exact equality is required here with no
        // tolerance.
        EXPECT_EQ(phase, (std::vector<float>{ 0.0f, pi / 2, pi, -pi, -pi / 2 })) << k.name;
    }
}

TEST(Polar, RectangularValuesMatchTheExactValues)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> angle(-(float)M_PI, (float)M_PI);
    std::uniform_real_distribution<float> wideAngle(-2000.0f, 2000.0f);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    std::vector<float> magnitude, phase;
    for (int i = 0; i < 20003; ++i)
    {
        magnitude.push_back(std::pow(10.0f, exponent(random)));
        // Every fourth phase spans ±2000 radians, far outside one turn, so the kernels' reduction
        // of large angles is exercised.
        phase.push_back(i % 4 == 3 ? wideAngle(random) : angle(random));
    }
    // Zero magnitude and the quarter turns.
    for (float p : { 0.0f, (float)M_PI_2, (float)M_PI, -(float)M_PI, -(float)M_PI_2 })
    {
        // In the reference, 0 times a negative cosine gives -0, which ulpDistance treats as equal
        // to +0.
        magnitude.push_back(0.0f);
        phase.push_back(p);
        // References use the float angle: (float)M_PI_2 lies about 4.4e-8 above pi/2, so the
        // expected real part is about -4.4e-8, not 0, and must be matched within two ulps.
        magnitude.push_back(1.0f);
        phase.push_back(p);
    }
    // 20003 random elements plus 10 fixed ones, so n = 20013.
    const int n = (int)magnitude.size();

    for (const auto& k : availableKernels())
    {
        std::vector<float> dst(2 * (std::size_t)n);
        k.polarToCart(magnitude.data(), phase.data(), dst.data(), n);
        long long worst = 0;
        for (int i = 0; i < n; ++i)
        {
            const double m = magnitude[(std::size_t)i], p = phase[(std::size_t)i];
            const float re = dst[(std::size_t)(2 * i)], im = dst[(std::size_t)(2 * i + 1)];
            // worst keeps the largest distance of either component over all elements.
            worst = std::max(worst, ulpDistance(re, (float)(m * std::cos(p))));
            worst = std::max(worst, ulpDistance(im, (float)(m * std::sin(p))));
        }
        EXPECT_LE(worst, 2) << k.name;
    }
}

TEST(Polar, RoundTripReturnsTheValues)
{
    const int n = 4096;
    const auto src = Noise(2 * (std::size_t)n, 1000.0f, 7);
    for (const auto& k : availableKernels())
    {
        std::vector<float> magnitude((std::size_t)n), phase((std::size_t)n), back(2 * (std::size_t)n);
        k.cartToPolar(src.data(), magnitude.data(), phase.data(), n);
        // Converts back from the kernel's own magnitudes and phases, so the errors of both
        // directions add up.
        k.polarToCart(magnitude.data(), phase.data(), back.data(), n);
        for (int i = 0; i < n; ++i)
        {
            // The tolerance scales with the element's magnitude rather than its own component: a
            // component near zero may be off by up to 4 * |z| * FLT_EPSILON.
            const float scale = magnitude[(std::size_t)i] * FLT_EPSILON;
            ASSERT_NEAR(back[(std::size_t)(2 * i)], src[(std::size_t)(2 * i)], 4 * scale) << k.name << " " << i;
            ASSERT_NEAR(back[(std::size_t)(2 * i + 1)], src[(std::size_t)(2 * i + 1)], 4 * scale) << k.name << " " << i;
        }
    }
}

TEST(Polar, EveryCountFillsExactlyItsElements)
{
    // Counts below, at and above the vector widths: no element beyond n is written.
    for (const auto& k : availableKernels())
        for (int n : { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17 })
        {
            // Every source pair is (1, 1), so each magnitude must equal sqrtf(2) exactly and each
            // phase is pi/4.
            std::vector<float> src(2 * (std::size_t)n + 4, 1.0f);
            // Entries of -9 past n show any write beyond the count.
            std::vector<float> magnitude((std::size_t)n + 2, -9.0f), phase((std::size_t)n + 2, -9.0f);
            k.cartToPolar(src.data(), magnitude.data(), phase.data(), n);
            EXPECT_EQ(magnitude[(std::size_t)n - 1], std::sqrt(2.0f)) << k.name << " " << n;
            EXPECT_EQ(magnitude[(std::size_t)n], -9.0f) << k.name << " " << n;
            EXPECT_EQ(phase[(std::size_t)n], -9.0f) << k.name << " " << n;

            std::vector<float> dst(2 * (std::size_t)n + 2, -9.0f);
            k.polarToCart(magnitude.data(), phase.data(), dst.data(), n);
            // The last imaginary part, sqrt(2) * sin(pi/4), must be 1 within 1e-6; dst[2n] is the
            // first float past the n output pairs.
            EXPECT_NEAR(dst[2 * (std::size_t)n - 1], 1.0f, 1e-6f) << k.name << " " << n;
            EXPECT_EQ(dst[2 * (std::size_t)n], -9.0f) << k.name << " " << n;
        }
}

TEST(Polar, NullPointersAndNonPositiveCountsChangeNothing)
{
    std::vector<float> a(8, 1.0f), b(4, 2.0f), c(4, 3.0f);
    // The eight floats are viewed as four interleaved complex values.
    const auto* complexA = reinterpret_cast<const Ipp32fc*>(a.data());
    // Any status other than ippStsNoErr passes; the exact code is not checked.
    EXPECT_NE(ippsCartToPolar_32fc(complexA, b.data(), c.data(), 0), ippStsNoErr);
    EXPECT_NE(ippsCartToPolar_32fc(complexA, b.data(), c.data(), -4), ippStsNoErr);
    EXPECT_NE(ippsCartToPolar_32fc(nullptr, b.data(), c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsCartToPolar_32fc(complexA, nullptr, c.data(), 4), ippStsNoErr);
    EXPECT_NE(ippsCartToPolar_32fc(complexA, b.data(), nullptr, 4), ippStsNoErr);
    EXPECT_EQ(b, std::vector<float>(4, 2.0f));
    EXPECT_EQ(c, std::vector<float>(4, 3.0f));

    // a now serves as the complex destination, so its contents show whether a refused call wrote
    // anything.
    auto* complexOut = reinterpret_cast<Ipp32fc*>(a.data());
    EXPECT_NE(ippsPolarToCart_32fc(b.data(), c.data(), complexOut, 0), ippStsNoErr);
    EXPECT_NE(ippsPolarToCart_32fc(nullptr, c.data(), complexOut, 4), ippStsNoErr);
    EXPECT_NE(ippsPolarToCart_32fc(b.data(), nullptr, complexOut, 4), ippStsNoErr);
    EXPECT_NE(ippsPolarToCart_32fc(b.data(), c.data(), nullptr, 4), ippStsNoErr);
    EXPECT_EQ(a, std::vector<float>(8, 1.0f));
}
