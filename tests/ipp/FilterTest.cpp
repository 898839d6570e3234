// IPP::FixedLowPassFilter, IPP::FIRFilter and IPP::Convolver, and the convolution beneath the
// convolver in both of its forms.

#include "IPPFilters.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// y[n] = sum over j of h[j] x[n - j], in double, with silence before x[0].
std::vector<double> referenceConvolution(const std::vector<float>& x, const std::vector<float>& h, std::size_t length)
{
    // Only the first length outputs are kept, not the full size(x) + size(h) - 1 tail, so callers
    // can compare just the samples a block filter produced.
    std::vector<double> y(length, 0.0);
    // The j <= n bound keeps the unsigned n - j from wrapping, which models silence before x[0].
    // The n - j < x.size() test treats samples past the end of x as silence. Example: x = {1, 2},
    // h = {1, 1}, length 3 gives y = {1, 3, 2}.
    for (std::size_t n = 0; n < length; ++n)
        for (std::size_t j = 0; j < h.size() && j <= n; ++j)
            if (n - j < x.size())
                y[n] += (double)h[j] * x[n - j];
    return y;
}

// |H(e^jw)| of the designed taps (b0..bN, a0..aN) at frequency f / fs.
double responseOfTaps(const double* taps, int order, double normalisedFrequency)
{
    // zInverse is z^-1 on the unit circle. Numerator and denominator are polynomials in it, built
    // by accumulating its powers; at f = 0 every power is 1, so the result is the DC gain (sum of
    // b) / (sum of a).
    const std::complex<double> zInverse = std::polar(1.0, -2.0 * M_PI * normalisedFrequency);
    std::complex<double> numerator = 0.0, denominator = 0.0, power = 1.0;
    for (int i = 0; i <= order; ++i)
    {
        numerator += taps[i] * power;
        // The taps hold order + 1 feed-forward values followed by order + 1 feedback values, so
        // a_i sits at offset order + 1 + i.
        denominator += taps[order + 1 + i] * power;
        power *= zInverse;
    }
    // The full denominator is divided out, so a0 need not be 1 for the magnitude to come out
    // right.
    return std::abs(numerator / denominator);
}

// The textbook Chebyshev type I response through the bilinear transform:
// |H|^2 = 1 / (1 + eps^2 T_N(Omega)^2), Omega = tan(pi f / fs) / tan(pi fc / fs).
double textbookChebyshev(int order, double ripple, double cutoff, double frequency)
{
    // A ripple of 0.5 dB gives eps^2 = 10^0.05 - 1, about 0.122. At Omega = 1, T_N is 1, so |H| =
    // 1 / sqrt(1.122), which is -0.5 dB at the cut-off.
    const double epsilonSquared = std::pow(10.0, ripple / 10.0) - 1.0;
    // The tan ratio pre-warps the digital frequency onto the analog axis, so Omega is 1 exactly at
    // the cut-off. It grows without bound as f nears 0.5, which is why callers stay below half the
    // rate.
    const double omega = std::tan(M_PI * frequency) / std::tan(M_PI * cutoff);
    // Omega is never negative here, so the cos form covers the pass band and the cosh form the
    // stop band. Example: order 2 at Omega 0.5 gives cos(2 acos 0.5) = -0.5, the same as 2 Omega^2
    // - 1.
    const double chebyshev = omega <= 1.0 ? std::cos(order * std::acos(omega)) : std::cosh(order * std::acosh(omega));
    return 1.0 / std::sqrt(1.0 + epsilonSquared * chebyshev * chebyshev);
}
} // namespace

TEST(FixedLowPassFilter, DesignMatchesTheTextbookResponse)
{
    struct Case
    {
        double sampleRate, cutoff;
        unsigned order;
    };
    // Orders run from 1 to 12, and cut-offs run from low to 20 kHz, close to Nyquist at 44.1 kHz.
    const Case cases[] = { { 44100, 1000, 4 }, { 48000, 12000, 5 }, { 44100, 20000, 2 },
                           { 44100, 4000, 8 }, { 48000, 8000, 12 }, { 44100, 5000, 1 } };
    for (const auto& c : cases)
    {
        IPP::FixedLowPassFilter filter(c.sampleRate, c.cutoff, c.order);
        ASSERT_NE(filter.state, nullptr);
        const int order = (int)c.order;
        // This is the cut-off as a fraction of the rate; 1000 / 44100 is about 0.0227.
        const double fc = c.cutoff / c.sampleRate;
        double highest = 0.0, lowest = 1.0;
        for (int i = 0; i <= 400; ++i)
        {
            // The sweep stops at 0.4999 rather than 0.5, where tan(pi f) in the textbook response
            // diverges.
            const double f = 0.4999 * i / 400.0;
            const double measured = responseOfTaps(filter.taps, order, f);
            EXPECT_NEAR(measured, textbookChebyshev(order, 0.5, fc, f), 1e-7)
                << c.cutoff << " Hz order " << order << " at " << f;
            if (f <= fc)
            {
                highest = std::max(highest, measured);
                lowest = std::min(lowest, measured);
            }
        }
        // The pass band ripples between 0 dB and -0.5 dB; the cut-off sits at -0.5 dB.
        const double atCutoff = responseOfTaps(filter.taps, order, fc);
        // The 401-point grid may miss the cut-off itself, so its value is folded in to reach the
        // -0.5 dB floor. The grid may also miss the exact ripple peaks, which is why highest and
        // lowest get 1e-4 dB while the cut-off gets 1e-7.
        lowest = std::min(lowest, atCutoff);
        EXPECT_NEAR(20.0 * std::log10(highest), 0.0, 1e-4) << c.cutoff;
        EXPECT_NEAR(20.0 * std::log10(lowest), -0.5, 1e-4) << c.cutoff;
        EXPECT_NEAR(20.0 * std::log10(atCutoff), -0.5, 1e-7) << c.cutoff;
    }
}

TEST(FixedLowPassFilter, RunningFilterShowsTheDesignedGainAcrossBlocks)
{
    const double rate = 44100, cutoff = 2000;
    for (double frequency : { 300.0, 2000.0, 6000.0 })
    {
        IPP::FixedLowPassFilter filter(rate, cutoff, 4);
        // One second of sine at the full rate.
        auto x = Sine(44100, frequency, rate, 1.0f);
        // Uneven blocks: the state carries from call to call.
        for (std::size_t position = 0, block = 1; position < x.size(); position += block, block = block * 3 % 1000 + 1)
            filter.Process((unsigned)std::min(block, x.size() - position), x.data() + position);

        // Only the second half is measured, so the start-up transient has died away. At 2000 Hz,
        // the cut-off, the peak should be about 0.944 (-0.5 dB).
        double peak = 0.0;
        for (std::size_t i = x.size() / 2; i < x.size(); ++i)
            peak = std::max(peak, (double)std::fabs(x[i]));
        EXPECT_NEAR(peak, textbookChebyshev(4, 0.5, cutoff / rate, frequency / rate), 2e-3) << frequency;
    }
}

TEST(FixedLowPassFilter, EveryOrderRunsTheDesignedResponse)
{
    // Low cut-offs at high orders put the poles close together near z = 1, where a direct form
    // loses them to rounding; the running filter must still show the textbook response.
    const double rates[] = { 44100, 48000 };
    const double cutoffs[] = { 20, 100, 200, 1000, 5000, 15000 };
    const unsigned orders[] = { 1, 2, 3, 5, 6, 8, 9, 12 };
    for (double rate : rates)
        for (double cutoff : cutoffs)
            for (unsigned order : orders)
            {
                const auto label = std::to_string((int)rate) + " Hz, cut-off " + std::to_string((int)cutoff)
                                   + ", order " + std::to_string(order);
                IPP::FixedLowPassFilter filter(rate, cutoff, order);
                ASSERT_NE(filter.state, nullptr) << label;

                // Ten seconds of impulse response: the slowest pole (order 12 at 20 Hz) decays
                // with a time constant of about 0.4 s.
                std::vector<float> h((std::size_t)(10 * rate), 0.0f);
                h[0] = 1.0f;
                for (std::size_t position = 0; position < h.size(); position += 4096)
                    filter.Process((unsigned)std::min<std::size_t>(4096, h.size() - position), h.data() + position);

                // Finite throughout, and decayed in the last second.
                float peak = 0.0f, tail = 0.0f;
                const std::size_t lastSecond = h.size() - (std::size_t)rate;
                for (std::size_t i = 0; i < h.size(); ++i)
                {
                    ASSERT_TRUE(std::isfinite(h[i])) << label << " at " << i;
                    // The reference picks which maximum a sample feeds: peak before the last
                    // second, tail within it. Tail must end below peak by a factor of a million
                    // (-120 dB).
                    float& largest = i < lastSecond ? peak : tail;
                    largest = std::max(largest, std::fabs(h[i]));
                }
                EXPECT_LT(tail, 1e-6f * peak) << label;

                // The response from the impulse response, against the textbook, in the pass band
                // (within the 0.5 dB ripple) and in the stop band (attenuated as designed, down to
                // what float samples resolve).
                for (double ratio : { 0.0, 0.25, 0.5, 0.9, 1.0, 1.5, 2.0, 4.0 })
                {
                    // A frequency at or above 0.49 of the rate is skipped. For example, 1.5 times
                    // a 15000 Hz cut-off at 44100 Hz gives about 0.51.
                    const double f = ratio * cutoff / rate;
                    if (f >= 0.49)
                        continue;
                    // This sums h[n] e^(-j 2 pi f n) over the ten seconds, the response of the
                    // truncated impulse response at f. At ratio 0 the phasor stays 1, and the sum
                    // is the DC gain.
                    std::complex<double> sum = 0.0, phasor = 1.0;
                    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * f);
                    for (float sample : h)
                    {
                        sum += (double)sample * phasor;
                        phasor *= step;
                    }
                    const double measured = 20.0 * std::log10(std::abs(sum));
                    const double expected = 20.0 * std::log10(textbookChebyshev((int)order, 0.5, cutoff / rate, f));
                    // In the pass band the response must track the textbook within 0.01 dB and
                    // stay inside the -0.51 to 0.01 dB window. Deeper than -90 dB, only a bound of
                    // -85 dB is asked, since float rounding sets the floor.
                    if (ratio <= 1.0)
                    {
                        EXPECT_NEAR(measured, expected, 0.01) << label << " at " << ratio << " x cut-off";
                        EXPECT_GE(measured, -0.51) << label << " at " << ratio << " x cut-off";
                        EXPECT_LE(measured, 0.01) << label << " at " << ratio << " x cut-off";
                    }
                    else if (expected > -90.0)
                        EXPECT_NEAR(measured, expected, 0.1) << label << " at " << ratio << " x cut-off";
                    else
                        EXPECT_LT(measured, -85.0) << label << " at " << ratio << " x cut-off";
                }
            }
}

TEST(FixedLowPassFilter, FailedDesignPassesSamplesUnchanged)
{
    struct Case
    {
        double sampleRate, cutoff;
        unsigned order;
    };
    // Cut-off at or above half the rate, at or below 0; orders the design does not take.
    const Case cases[] = { { 44100, 22050, 4 }, { 44100, 30000, 4 }, { 44100, 0, 4 },
                           { 44100, -100, 2 },  { 44100, 1000, 0 },  { 44100, 1000, 13 } };
    for (const auto& c : cases)
    {
        IPP::FixedLowPassFilter filter(c.sampleRate, c.cutoff, c.order);
        EXPECT_EQ(filter.state, nullptr) << c.cutoff << " " << c.order;
        auto samples = Noise(100, 1.0f, 1);
        const auto original = samples;
        filter.Process(100, samples.data());
        // Bit-for-bit equality: a filter with no state must leave its samples untouched.
        EXPECT_EQ(samples, original) << c.cutoff << " " << c.order;
    }
}

TEST(FIRFilter, BlockSizesDoNotChangeTheOutput)
{
    const auto x = Noise(3000, 1.0f, 2);
    const auto h = Noise(37, 1.0f, 3);
    const auto reference = referenceConvolution(x, h, x.size());

    // Each pattern mixes block sizes of 1 up to 300, including ones that straddle 256.
    const std::vector<unsigned> blockPatterns[] = { { 300 }, { 1, 299, 17, 256, 3 }, { 257, 255, 300 } };
    std::vector<float> whole;
    for (const auto& pattern : blockPatterns)
    {
        IPP::FIRFilter filter(300, 64); // fewer taps than the maximum
        // The filter is given 37 taps while it is built for 64.
        filter.SetTaps((unsigned)h.size(), h.data());
        std::vector<float> y(x.size());
        ForEachBlock(x.size(), pattern, [&](std::size_t position, unsigned n) {
            filter.Process(n, x.data() + position, y.data() + position);
        });
        // The first block sees silence before its first sample.
        for (std::size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], reference[i], 1e-5) << i;
        // The first pattern's output is kept. Every later pattern must match it exactly, not just
        // within tolerance.
        if (whole.empty())
            whole = y;
        else
            EXPECT_EQ(y, whole) << "every output is summed in the same order";
    }
}

TEST(FIRFilter, NewTapsKeepThePastInput)
{
    const auto x = Noise(200, 1.0f, 4);
    const auto first = Noise(8, 1.0f, 5), second = Noise(8, 1.0f, 6);
    IPP::FIRFilter filter(100, 8);
    filter.SetTaps(8, first.data());
    std::vector<float> y(200);
    filter.Process(100, x.data(), y.data());
    filter.SetTaps(8, second.data());
    filter.Process(100, x.data() + 100, y.data() + 100);

    // The first taps are checked on the first 100 outputs only. The second taps are applied over
    // all of x, but compared only on outputs 100 to 199.
    const auto before = referenceConvolution(x, first, 100);
    const auto after = referenceConvolution(x, second, 200);
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_NEAR(y[i], before[i], 1e-6) << i;
    for (std::size_t i = 100; i < 200; ++i)
        ASSERT_NEAR(y[i], after[i], 1e-6) << i; // includes x[93..99] from the previous block
}

TEST(FIRFilter, ChangingTheTapCountKeepsThePastInput)
{
    // Each block is filtered with its own taps over the true past input, however many taps the
    // blocks before it used.
    const std::vector<std::vector<unsigned>> tapCounts = {
        { 16, 4, 16 }, { 16, 1, 16 }, { 3, 9, 16, 2, 12 }, { 1, 16 }
    };
    const std::vector<unsigned> blockSizes = { 40, 3, 64, 17, 1 };
    for (const auto& counts : tapCounts)
    {
        const auto x = Noise(600, 1.0f, 15);
        IPP::FIRFilter filter(64, 16);
        std::vector<float> y(x.size());
        std::size_t block = 0;
        ForEachBlock(x.size(), blockSizes, [&](std::size_t position, unsigned n) {
            // The tap count cycles with the block index, and the seed changes per block, so each
            // block gets fresh taps.
            const auto taps = Noise(counts[block % counts.size()], 1.0f, 30 + (unsigned)block);
            ++block;
            filter.SetTaps((unsigned)taps.size(), taps.data());
            filter.Process(n, x.data() + position, y.data() + position);
            // The reference runs from x[0] with the current taps. With counts {16, 1, 16}, the
            // third block needs 15 past samples even though the block before it used one tap.
            const auto reference = referenceConvolution(x, taps, position + n);
            for (std::size_t i = position; i < position + n; ++i)
                ASSERT_NEAR(y[i], reference[i], 1e-5) << "taps " << taps.size() << " in block " << block << " at " << i;
        });
    }
}

TEST(FIRFilter, InPlaceEqualsSeparateArrays)
{
    const auto x = Noise(500, 1.0f, 7);
    const auto h = Noise(20, 1.0f, 8);
    IPP::FIRFilter separate(128, 20), inPlace(128, 20);
    separate.SetTaps(20, h.data());
    inPlace.SetTaps(20, h.data());
    std::vector<float> y(500), z = x;
    for (std::size_t position = 0; position < x.size(); position += 125)
    {
        separate.Process(125, x.data() + position, y.data() + position);
        // The in-place filter reads and writes the same 125 samples. The result must still equal
        // the separate-array output exactly.
        inPlace.Process(125, z.data() + position, z.data() + position);
    }
    EXPECT_EQ(y, z);
}

TEST(FIRFilter, SingleTapScalesWithoutADelayLine)
{
    IPP::FIRFilter filter(4, 1);
    const float gain = -2.0f;
    filter.SetTaps(1, &gain);
    std::vector<float> x = { 1, 2, 3, 4 }, y(4);
    filter.Process(4, x.data(), y.data());
    // One tap of -2 gives plain scaling, exact in float.
    EXPECT_EQ(y, (std::vector<float>{ -2, -4, -6, -8 }));
}

TEST(Convolver, IdentityAndDelayByOne)
{
    const auto x = Noise(100, 1.0f, 9);
    IPP::Convolver convolver(100, 4);
    std::vector<float> y(100);

    const std::vector<float> identity = { 1, 0, 0, 0 };
    convolver.SetTaps(4, identity.data());
    convolver.Process(100, x.data(), y.data());
    // Identity taps must reproduce x exactly.
    EXPECT_EQ(y, x);

    const std::vector<float> delay = { 0, 1 };
    convolver.SetTaps(2, delay.data());
    convolver.Process(100, x.data(), y.data());
    // The previous call ended on x[99], yet y[0] is 0, so no input carries over from one call to
    // the next.
    EXPECT_EQ(y[0], 0.0f);
    for (std::size_t i = 1; i < 100; ++i)
        ASSERT_EQ(y[i], x[i - 1]) << i; // the last input sample is dropped
}

TEST(Convolver, ConvolvesWithTheTapsItReceived)
{
    // Short taps take the direct form, long ones the FFT form; blocks are independent.
    struct Case
    {
        unsigned block, taps;
    };
    // Tap counts run from 9 to 2000. The last case has taps 50 times longer than its block.
    const Case cases[] = { { 256, 9 }, { 256, 32 }, { 300, 33 }, { 1000, 700 }, { 40, 2000 } };
    for (const auto& c : cases)
    {
        const auto h = Noise(c.taps, 1.0f, 10 + c.taps);
        IPP::Convolver convolver(c.block, c.taps);
        convolver.SetTaps(c.taps, h.data());
        // Each convolver also takes a shorter block, for example 129 for 256 or 21 for 40.
        for (unsigned n : { c.block, c.block / 2 + 1 })
        {
            const auto x = Noise(n, 1.0f, 20 + n);
            std::vector<float> y(n);
            convolver.Process(n, x.data(), y.data());
            const auto reference = referenceConvolution(x, h, n);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_NEAR(y[i], reference[i], 2e-5 * std::sqrt((double)c.taps))
                    << c.block << "x" << c.taps << " at " << i;
        }
    }
}

TEST(Convolver, InPlaceEqualsSeparateArrays)
{
    for (unsigned taps : { 5u, 200u })
    {
        const auto h = Noise(taps, 1.0f, 11);
        IPP::Convolver convolver(256, taps);
        convolver.SetTaps(taps, h.data());
        auto x = Noise(256, 1.0f, 12);
        std::vector<float> y(256);
        convolver.Process(256, x.data(), y.data());
        // The same x, now in place, must give exactly the output of the separate-array call before
        // it.
        convolver.Process(256, x.data(), x.data());
        EXPECT_EQ(x, y) << taps;
    }
}

TEST(Convolver, WithoutTapsTheOutputIsSilence)
{
    const auto x = Noise(64, 1.0f, 16);
    const std::vector<float> taps = { 0.5f, 0.25f, 0.125f };
    for (bool processedBefore : { false, true })
    {
        IPP::Convolver convolver(64, 8);
        std::vector<float> y(64, 7.0f);
        if (processedBefore)
        {
            convolver.SetTaps(3, taps.data());
            convolver.Process(64, x.data(), y.data());
            // Zero taps after real ones must clear them. The output fill of 7 must be overwritten
            // with silence, not left or filtered.
            convolver.SetTaps(0, taps.data());
        }
        convolver.Process(64, x.data(), y.data());
        EXPECT_EQ(y, std::vector<float>(64, 0.0f)) << processedBefore;
    }
}

TEST(Convolver, RefusedSizesThrow)
{
    EXPECT_THROW(IPP::Convolver(0, 16), std::invalid_argument);
    EXPECT_THROW(IPP::Convolver(16, 0), std::invalid_argument);
    // A zero block size or zero tap count must throw, as must huge sizes. One and one is the
    // smallest pair accepted.
    EXPECT_THROW(IPP::Convolver(1u << 30, 1u << 30), std::invalid_argument);
    EXPECT_NO_THROW(IPP::Convolver(1, 1));
}

TEST(Convolve, DirectAndFFTFormsAgree)
{
    // The same lengths through both forms of the stand-in.
    for (int lengths : { 33, 100, 513, 1500 })
    {
        const auto a = Noise((std::size_t)lengths, 1.0f, 13), b = Noise((std::size_t)lengths + 7, 1.0f, 14);
        int size = 0;
        // The buffer is sized for both lengths with ippAlgAuto and reused for the direct call. The
        // full output holds lengths + (lengths + 7) - 1 = 2 lengths + 6 samples.
        ASSERT_EQ(ippsConvolveGetBufferSize(lengths, lengths + 7, ipp32f, ippAlgAuto, &size), ippStsNoErr);
        Ipp8u* buffer = ippsMalloc_8u(size);
        std::vector<float> viaFFT(2 * (std::size_t)lengths + 6), direct(viaFFT.size());
        ASSERT_EQ(ippsConvolve_32f(a.data(), lengths, b.data(), lengths + 7, viaFFT.data(), ippAlgAuto, buffer),
                  ippStsNoErr);
        ASSERT_EQ(ippsConvolve_32f(a.data(), lengths, b.data(), lengths + 7, direct.data(), ippAlgDirect, buffer),
                  ippStsNoErr);
        for (std::size_t i = 0; i < direct.size(); ++i)
            ASSERT_NEAR(viaFFT[i], direct[i], 1e-5 * std::sqrt((double)lengths)) << lengths << " at " << i;
        ippsFree(buffer);
    }
}
