// IPP::Resample: its history and buffer sizes, streaming without loss whatever the block sizes, and
// the quality of a conversion there and back.

#include "IPPFilters.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Runs `input` through a fresh resampler in blocks of the given sizes (cycled), collecting output.
std::vector<float> resampleInBlocks(IPP::Resample::Quality quality, int inRate, int outRate,
                                    const std::vector<float>& input, const std::vector<unsigned>& blockSizes)
{
    unsigned largest = 0;
    for (unsigned b : blockSizes)
        largest = std::max(largest, b);
    IPP::Resample resampler(quality, inRate, outRate, (int)largest);
    const auto lengths = IPP::Resample::BufferLengthsFor(resampler.factor, resampler.history, (int)largest);
    std::vector<float> out(lengths.out), result;
    ForEachBlock(input.size(), blockSizes, [&](std::size_t position, unsigned n) {
        const int count = resampler.Process(n, input.data() + position, out.data());
        EXPECT_GE(resampler.time, resampler.history - 0.5);
        EXPECT_LE(resampler.time, resampler.history + 0.5);
        result.insert(result.end(), out.begin(), out.begin() + count);
    });
    return result;
}

// Least-squares fit of a sine of known frequency over [begin, end); returns its amplitude and the
// RMS of what remains, relative to that amplitude's RMS (everything that is not the tone).
struct ToneFit
{
    double amplitude;
    double residualDecibels;
};

ToneFit fitTone(const std::vector<float>& x, std::size_t begin, std::size_t end, double frequency, double rate)
{
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t i = begin; i < end; ++i)
    {
        const double s = std::sin(2.0 * M_PI * frequency * (double)i / rate);
        const double c = std::cos(2.0 * M_PI * frequency * (double)i / rate);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double determinant = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / determinant;
    const double b = (xc * ss - xs * sc) / determinant;
    double residual = 0;
    for (std::size_t i = begin; i < end; ++i)
    {
        const double s = std::sin(2.0 * M_PI * frequency * (double)i / rate);
        const double c = std::cos(2.0 * M_PI * frequency * (double)i / rate);
        const double e = x[i] - a * s - b * c;
        residual += e * e;
    }
    const double amplitude = std::hypot(a, b);
    const double residualRms = std::sqrt(residual / (double)(end - begin));
    return { amplitude, 20.0 * std::log10(residualRms / (amplitude / std::sqrt(2.0))) };
}
} // namespace

TEST(Resample, HistoryFollowsWindowAndRateRatio)
{
    struct Case
    {
        IPP::Resample::Quality quality;
        int inRate, outRate, history;
    };
    const Case cases[] = {
        { IPP::Resample::Window24, 44100, 48000, 13 }, { IPP::Resample::Window24, 22050, 44100, 13 },
        { IPP::Resample::Window24, 48000, 44100, 14 }, { IPP::Resample::Window24, 44100, 22050, 25 },
        { IPP::Resample::Window16, 48000, 48000, 9 },  { IPP::Resample::Window16, 44100, 22050, 17 },
        { IPP::Resample::Window64, 44100, 44100, 33 }, { IPP::Resample::Window64, 48000, 44100, 35 },
    };
    for (const auto& c : cases)
    {
        IPP::Resample resampler(c.quality, c.inRate, c.outRate, 64);
        EXPECT_EQ(resampler.history, c.history) << c.quality << " " << c.inRate << " -> " << c.outRate;
        EXPECT_EQ(resampler.lastRead, c.history);
        EXPECT_EQ(resampler.time, (double)c.history);
    }
}

TEST(Resample, BufferLengthsForABlockOf512)
{
    struct Case
    {
        int inRate, outRate;
        unsigned in, out;
    };
    const Case cases[] = { { 44100, 48000, 1050, 1144 }, { 48000, 44100, 1146, 1052 }, { 44100, 44100, 1050, 1050 } };
    for (const auto& c : cases)
    {
        IPP::Resample resampler(IPP::Resample::Window24, c.inRate, c.outRate, 512);
        const auto lengths = IPP::Resample::BufferLengthsFor(resampler.factor, resampler.history, 512);
        EXPECT_EQ(lengths.in, c.in) << c.inRate << " -> " << c.outRate;
        EXPECT_EQ(lengths.out, c.out) << c.inRate << " -> " << c.outRate;
    }
}

TEST(Resample, WithoutItsBuffersItTakesAndWritesNothing)
{
    // Rate ratios whose output or input buffer no allocator can serve.
    const std::pair<int, int> rates[] = { { 1, 1 << 30 }, { 1, 2000000 }, { 1000000, 1 } };
    for (const auto& [inRate, outRate] : rates)
    {
        IPP::Resample resampler(IPP::Resample::Window24, inRate, outRate, 512);
        EXPECT_TRUE(resampler.inBuffer == nullptr || resampler.outBuffer == nullptr) << inRate << " -> " << outRate;
        const auto in = Noise(512, 1.0f, 3);
        std::vector<float> out(4096, 7.0f);
        for (int call = 0; call < 20; ++call)
            ASSERT_EQ(resampler.Process(512, in.data(), out.data()), 0)
                << inRate << " -> " << outRate << ", call " << call;
        EXPECT_EQ(out, std::vector<float>(4096, 7.0f));
        EXPECT_EQ(resampler.lastRead, resampler.history);
    }
}

TEST(Resample, NothingComesOutUntilTheHistoryIsExceeded)
{
    IPP::Resample resampler(IPP::Resample::Window24, 44100, 48000, 16);
    std::vector<float> out(64);
    const float one = 1.0f;
    for (int i = 0; i < resampler.history; ++i)
        EXPECT_EQ(resampler.Process(1, &one, out.data()), 0) << i;
    // Upward, one more input sample yields one or two outputs (positions 0 and 0.91875).
    EXPECT_EQ(resampler.Process(1, &one, out.data()), 2);
}

TEST(Resample, BlockSizesDoNotChangeTheOutput)
{
    const auto input = Noise(20000, 1.0f, 17);

    struct Case
    {
        IPP::Resample::Quality quality;
        int inRate, outRate;
    };
    const Case cases[] = { { IPP::Resample::Window24, 44100, 48000 },
                           { IPP::Resample::Window24, 48000, 44100 },
                           { IPP::Resample::Window16, 44100, 22050 },
                           { IPP::Resample::Window64, 22050, 44100 },
                           { IPP::Resample::Window24, 44100, 44100 } };
    for (const auto& c : cases)
    {
        const auto whole = resampleInBlocks(c.quality, c.inRate, c.outRate, input, { (unsigned)input.size() });
        const auto blocked = resampleInBlocks(c.quality, c.inRate, c.outRate, input,
                                              { 1, 7, 512, 300, 33, 2, 129, 64 });
        // Both cover the same stream positions; only the last output may fall on either side of
        // the final boundary.
        ASSERT_LE(std::abs((long)whole.size() - (long)blocked.size()), 1L) << c.inRate << " -> " << c.outRate;
        const double expectedCount = (double)(input.size()
                                              - (std::size_t)IPP::Resample(c.quality, c.inRate, c.outRate, 1).history)
                                     * c.outRate / c.inRate;
        EXPECT_NEAR((double)whole.size(), expectedCount, 2.0);
        const std::size_t common = std::min(whole.size(), blocked.size());
        for (std::size_t i = 0; i < common; ++i)
            ASSERT_NEAR(blocked[i], whole[i], 5e-7f) << c.inRate << " -> " << c.outRate << " sample " << i;
    }
}

TEST(Resample, SineThereAndBackKeepsFrequencyAndLevel)
{
    // Output k of a conversion sits at input position k / factor, so there and back lines up with
    // the original sample for sample.
    for (double frequency : { 997.0, 9973.0 })
    {
        const auto input = Sine(44100, frequency, 44100.0, 0.5f);
        const std::vector<unsigned> blocks = { 512, 100, 37, 512, 256 };
        const auto up = resampleInBlocks(IPP::Resample::Window24, 44100, 48000, input, blocks);
        const auto back = resampleInBlocks(IPP::Resample::Window24, 48000, 44100, up, blocks);

        // Away from the start-up (the filter's reach) and the end of the stream.
        const auto atHigherRate = fitTone(up, 1000, up.size() - 1000, frequency, 48000.0);
        EXPECT_NEAR(atHigherRate.amplitude, 0.5, 0.5 * 1e-4) << frequency;
        EXPECT_LT(atHigherRate.residualDecibels, -80.0) << frequency;

        const auto returned = fitTone(back, 1000, back.size() - 1000, frequency, 44100.0);
        EXPECT_NEAR(returned.amplitude, 0.5, 0.5 * 2e-4) << frequency;
        EXPECT_LT(returned.residualDecibels, -80.0) << frequency;

        const double worst = MaxAbsDifference(back.data() + 1000, input.data() + 1000, back.size() - 2000);
        EXPECT_LT(20.0 * std::log10(worst / 0.5), -70.0) << frequency;
    }
}

TEST(Resample, DownsamplingRejectsWhatTheLowerRateCannotCarry)
{
    // 30 kHz at 96 kHz lies well above the 22.05 kHz Nyquist frequency of 44.1 kHz: it must not
    // fold back into the band.
    const auto input = Sine(96000, 30000.0, 96000.0, 0.5f);
    const auto down = resampleInBlocks(IPP::Resample::Window24, 96000, 44100, input, { 480 });
    double energy = 0.0;
    for (std::size_t i = 1000; i < down.size() - 1000; ++i)
        energy += (double)down[i] * down[i];
    const double rms = std::sqrt(energy / (double)(down.size() - 2000));
    EXPECT_LT(20.0 * std::log10(rms / (0.5 / std::sqrt(2.0))), -80.0);
}
