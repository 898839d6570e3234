#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "PVOCRotate.h"
#include "TestSignals.h"

namespace
{
constexpr unsigned frameSize = 4096;
constexpr unsigned overlap = 4;
constexpr unsigned latency = 5120;

// Runs a stream through a fresh rotator in blocks of the given sizes, cycling through them.
std::vector<float> Rotated(std::vector<float> stream, const std::vector<unsigned>& blocks, float ratio, float cage,
                           unsigned rate = 44100)
{
    PVOC::Rotate rotator(frameSize, rate, overlap);
    rotator.ratio = ratio;
    rotator.cage = cage;
    ForEachBlock(stream.size(), blocks, [&](size_t pos, unsigned n) { rotator.Process(n, stream.data() + pos); });
    return stream;
}

std::vector<uint32_t> BandStarts(unsigned rate, float cage)
{
    PVOC::Rotate rotator(frameSize, rate, overlap);
    std::vector<uint32_t> starts;
    rotator.ForEachBand(cage, [&](double lo, double) { starts.push_back(static_cast<uint32_t>(lo)); });
    return starts;
}

// The band [lo, hi) holding bin k at 44.1 kHz and the given Cage.
std::pair<double, double> BandOf(uint32_t k, float cage)
{
    PVOC::Rotate rotator(frameSize, 44100, overlap);
    std::pair<double, double> band{ 0, 0 };
    rotator.ForEachBand(cage, [&](double lo, double hi) {
        if (lo <= k && k < hi)
            band = { lo, hi };
    });
    return band;
}

// The strongest frequency of a stretch of signal, searched on a fine grid.
double PeakFrequency(const float* x, size_t n, double rate, double from, double to)
{
    double best = from, bestLevel = -1;
    for (double f = from; f <= to; f += 0.5)
    {
        const double level = LevelAt(x, n, f, rate);
        if (level > bestLevel)
        {
            bestLevel = level;
            best = f;
        }
    }
    return best;
}
} // namespace

TEST(Rotate, FirstOutputsAreExactlyTheLatencyInZeros)
{
    const auto out = Rotated(Noise(latency + 4000, 0.5f, 1), { 512 }, 1.0f, 16.0f);
    for (size_t i = 0; i < latency; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    double energy = 0;
    for (size_t i = latency; i < out.size(); ++i)
        energy += out[i] * out[i];
    EXPECT_GT(energy, 1.0);
}

TEST(Rotate, LatencyFieldsGive5120)
{
    PVOC::Rotate rotator(frameSize, 48000, overlap);
    EXPECT_EQ(rotator.hopSize, 1024u);
    EXPECT_EQ(static_cast<int>(static_cast<float>(rotator.fftSize) + rotator.hopSizeFloat), 5120);
    EXPECT_EQ(rotator.outputRing.GetAvailable(), 5120u);
    EXPECT_EQ(rotator.ratio, 1.0f);
    EXPECT_EQ(rotator.cage, 32.0f);
}

TEST(Rotate, OutputDoesNotDependOnBlockSplit)
{
    // Blocks beyond the longest piece the rotator takes in one go (27648) included, at rates from
    // far below the frame length per second to 384 kHz.
    const auto input = Noise(120000, 0.5f, 7);
    for (unsigned rate : { 44100u, 100u, 384000u })
    {
        const auto reference = Rotated(input, { 1024 }, 1.37f, 11.5f, rate);
        for (const auto& blocks : std::vector<std::vector<unsigned>>{
                 { 1, 7, 64, 513 }, { 4096 }, { 27648 }, { 27649 }, { 40000 }, { 0, 300, 0, 1000 }, { 120000 } })
            EXPECT_EQ(Rotated(input, blocks, 1.37f, 11.5f, rate), reference)
                << rate << " Hz, first block size " << blocks[0];
    }
}

TEST(Rotate, BandLayouts)
{
    struct Case
    {
        unsigned rate;
        float cage;
        std::vector<uint32_t> starts;
    };
    const std::vector<Case> cases = {
        { 44100, 16.0f, { 2, 4, 6, 8, 10, 13, 16, 20, 25, 32, 41, 52, 67, 86, 110, 141 } },
        { 48000, 16.0f, { 2, 4, 6, 8, 10, 13, 16, 20, 25, 31, 39, 49, 62, 79, 101, 130 } },
        { 44100, 1.0f, { 2 } },
        { 44100, 0.25f, { 2 } },
        { 44100, 1.5f, { 2, 4 } },
        { 44100, 0.0f, {} },
        { 44100, -0.5f, {} },
        { 22050, 1.0f, { 4 } },
        { 88200, 1.0f, { 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BandStarts(c.rate, c.cage), c.starts) << c.rate << " Hz, Cage " << c.cage;

    EXPECT_EQ(BandStarts(44100, 64.0f).back(), 743u);
    EXPECT_EQ(BandStarts(44100, 64.0f).size(), 64u);

    PVOC::Rotate rotator(frameSize, 44100, overlap);
    double lastHi = 0;
    rotator.ForEachBand(16.0f, [&](double, double hi) { lastHi = hi; });
    EXPECT_EQ(lastHi, 2047.0); // the last band ends before bin N/2 - 1
}

TEST(Rotate, WrappingExamplesAt44k1Cage16)
{
    const double b = 44100.0 / 4096.0;
    struct Case
    {
        uint32_t k;
        float measured;
        float ratio;
        uint32_t bin;
        float frequency;
        float tolerance;
    };
    const std::vector<Case> cases = {
        { 500, static_cast<float>(500 * b), 2.0f, 1000, 10766.60f, 0.01f },
        { 600, static_cast<float>(600 * b), 4.0f, 494, 5318.70f, 0.01f },
        { 600, static_cast<float>(600 * b), 0.25f, 150, 1614.99f, 0.01f },
        { 100, static_cast<float>(100 * b), -0.25f, 95, 1022.83f, 0.01f },
        { 37, 398.4f, 1.5f, 37, 403.80f, 0.01f },
        { 32, 340.0f, 1.0f, 32, 436.8994f, 0.001f },
    };
    for (const auto& c : cases)
    {
        const auto [lo, hi] = BandOf(c.k, 16.0f);
        const auto target = PVOC::Rotate::WrapPartial(lo, hi, b, c.measured, c.k, c.ratio);
        EXPECT_EQ(target.bin, c.bin) << "bin " << c.k << " ratio " << c.ratio;
        EXPECT_NEAR(target.frequency, c.frequency, c.tolerance) << "bin " << c.k << " ratio " << c.ratio;
    }

    // Ratio 0 gathers the whole band of bins 32 to 40 on bin 36 (41 - 32 mod 9).
    for (uint32_t k = 32; k < 41; ++k)
    {
        const auto target = PVOC::Rotate::WrapPartial(32, 41, b, static_cast<float>(k * b), k, 0.0f);
        EXPECT_EQ(target.bin, 36u) << k;
        EXPECT_NEAR(target.frequency, 387.59766f, 0.0001f) << k;
    }
}

TEST(Rotate, TargetAnIntegerNumberOfCountsBelowLandsOnHi)
{
    // kk = lo - count exactly: x = hi - fmod(count, count) = hi.
    const auto target = PVOC::Rotate::WrapPartial(141, 2047, 44100.0 / 4096.0, 100.0f, 1000, -1.0f + 0.0f);
    EXPECT_LE(target.bin, 2047u);
    const auto exact = PVOC::Rotate::WrapPartial(32, 41, 44100.0 / 4096.0, 300.0f, 23, 1.0f);
    EXPECT_EQ(exact.bin, 41u);
}

TEST(Rotate, SeveralSourcesOnOneBinAddUpAndTheHighestFrequencyStays)
{
    PVOC::Rotate rotator(frameSize, 44100, overlap);
    rotator.cage = 16.0f;
    rotator.ratio = 0.0f;
    const double b = 44100.0 / 4096.0;
    for (uint32_t k = 0; k < frameSize; ++k)
    {
        rotator.magnitude[k] = k >= 32 && k < 41 ? 1.0f : 0.0f;
        rotator.analysisFrequency[k] = static_cast<float>(k * b);
    }
    rotator.WrapBands();
    EXPECT_EQ(rotator.synthesisMagnitude[36], 9.0f);
    EXPECT_NEAR(rotator.synthesisFrequency[36], 387.59766f, 0.0001f);
    for (uint32_t k = 32; k < 41; ++k)
        if (k != 36)
            EXPECT_EQ(rotator.synthesisMagnitude[k], 0.0f) << k;
    EXPECT_EQ(rotator.synthesisMagnitude[2047], 0.0f);
    EXPECT_EQ(rotator.synthesisMagnitude[2048], 0.0f);
}

// The band mapping of a frame against its plain statement: band by band, source bin by source bin
// in order, each bin wrapped by WrapPartial with the library fmod. The frame's vectorised passes
// must give every source bin WrapPartial's target bin and frequency, bit for bit, and gather the
// same spectrum. The settings are the table's ratios under each of its Cage values (hostile ones
// included), the ratio changing from frame to frame and, where the sweep of ratios turns back, the
// Cage setting alone; then random pairs: ratios of either sign and every magnitude from 2^-20 to
// beyond the clamp at 1e30 (on the way the quotients outgrow what the passes take, and the library
// fmod takes over), and Cage values from 1 to 64, whole and fractional. Measured frequencies are
// random: a third exact bin centres, a third within two bins of the centre, a third anywhere up
// to the sample rate.
TEST(Rotate, WrapBandsMatchesTheBandByBandMapping)
{
    constexpr float ratioLimit = 1.0e30f; // the rotator applies no ratio beyond this, either sign
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> ratios = { 1.37f,
                                        1.0f,
                                        0.6f,
                                        0.5f,
                                        2.0f,
                                        4.0f,
                                        0.0f,
                                        -0.25f,
                                        -1.0f,
                                        7.3f,
                                        1.0e6f,
                                        -3.3e29f,
                                        1.0e30f,
                                        -1.0e30f,
                                        std::nextafter(ratioLimit, 0.0f),
                                        std::nextafter(ratioLimit, inf),
                                        -std::numeric_limits<float>::max(),
                                        inf };
    const float cages[] = { 16.0f, 22.5f, 1.0f, 1.5f, 64.0f, 0.0f, -5.0f, 1.0e10f };
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    const auto bits = [](float x) {
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (unsigned rate : { 44100u, 48000u, 8000u, 22050u, 96000u, 384000u })
    {
        std::vector<std::pair<float, float>> settings; // Cage, ratio
        std::size_t sweep = 0;
        for (float cage : cages)
            for (std::size_t r = 0; r < ratios.size(); ++r)
                settings.emplace_back(cage, ratios[sweep++ / ratios.size() % 2 == 0 ? r : ratios.size() - 1 - r]);
        for (int i = 0; i < 200; ++i)
        {
            const float cage = i % 2 == 0 ? std::floor(unit(random) * 64.0f) + 1.0f : 1.0f + unit(random) * 63.0f;
            const float sign = unit(random) < 0.5f ? -1.0f : 1.0f;
            settings.emplace_back(cage, sign * std::exp2(unit(random) * 130.0f - 20.0f));
        }

        PVOC::Rotate rotator(frameSize, rate, overlap);
        const double b = static_cast<double>(rate) / frameSize;
        for (const auto& [cage, ratio] : settings)
        {
            const float applied = std::clamp(ratio, -ratioLimit, ratioLimit);
            for (uint32_t k = 0; k < frameSize; ++k)
            {
                rotator.magnitude[k] = 2.0f * unit(random);
                const double near = static_cast<double>(k) + 4.0 * unit(random) - 2.0;
                rotator.analysisFrequency[k] = k % 3 == 0   ? static_cast<float>(k * b)
                                               : k % 3 == 1 ? static_cast<float>(near * b)
                                                            : unit(random) * static_cast<float>(rate);
            }
            rotator.cage = cage;
            rotator.ratio = ratio;
            rotator.WrapBands();

            std::vector<float> frequency(frameSize / 2 + 1, 0.0f), magnitude(frameSize / 2 + 1, 0.0f);
            uint32_t mismatch = frameSize; // the first source bin the passes wrap otherwise
            PVOC::Rotate::Target expected{};
            const uint32_t lo0 = rotator.ForEachBand(cage, [&](double lo, double hi) {
                for (auto k = static_cast<uint32_t>(lo); k < hi; ++k)
                {
                    const auto target = PVOC::Rotate::WrapPartial(lo, hi, b, rotator.analysisFrequency[k], k, applied);
                    if (mismatch == frameSize
                        && (rotator.wrappedBin[k] != target.bin
                            || bits(rotator.wrappedFrequency[k]) != bits(target.frequency)))
                    {
                        mismatch = k;
                        expected = target;
                    }
                    frequency[target.bin] = target.frequency;
                    magnitude[target.bin] = rotator.magnitude[k] + magnitude[target.bin];
                }
            });
            ASSERT_EQ(mismatch, frameSize)
                << rate << " Hz, Cage " << cage << ", ratio " << ratio << ": bin " << mismatch << " goes to bin "
                << rotator.wrappedBin[mismatch] << " at " << rotator.wrappedFrequency[mismatch]
                << " Hz, WrapPartial says bin " << expected.bin << " at " << expected.frequency << " Hz";
            for (uint32_t k = 0; k < lo0; ++k)
            {
                frequency[k] = rotator.analysisFrequency[k];
                magnitude[k] = rotator.magnitude[k];
            }
            ASSERT_EQ(std::memcmp(frequency.data(), rotator.synthesisFrequency.get(), frequency.size() * sizeof(float)),
                      0)
                << rate << " Hz, Cage " << cage << ", ratio " << ratio;
            ASSERT_EQ(std::memcmp(magnitude.data(), rotator.synthesisMagnitude.get(), magnitude.size() * sizeof(float)),
                      0)
                << rate << " Hz, Cage " << cage << ", ratio " << ratio;
        }
    }
}

TEST(Rotate, BinsBelowTwentyHertzKeepTheirFrequency)
{
    PVOC::Rotate rotator(frameSize, 44100, overlap);
    rotator.ratio = 3.0f;
    rotator.cage = 0.0f; // no band: only the bins below 20 Hz carry anything
    for (uint32_t k = 0; k < frameSize; ++k)
    {
        rotator.magnitude[k] = 1.0f;
        rotator.analysisFrequency[k] = static_cast<float>(k) * 10.0f + 1.0f;
    }
    rotator.WrapBands();
    for (uint32_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ(rotator.synthesisMagnitude[k], 1.0f);
        EXPECT_EQ(rotator.synthesisFrequency[k], static_cast<float>(k) * 10.0f + 1.0f);
    }
    for (uint32_t k = 2; k <= frameSize / 2; ++k)
        ASSERT_EQ(rotator.synthesisMagnitude[k], 0.0f) << k;
}

TEST(Rotate, SineAtRatioOneComesOutAsTheSameSine)
{
    const double rate = 44100;
    const auto out = Rotated(Sine(6 * 44100, 1000.0, rate, 0.5f), { 512 }, 1.0f, 16.0f);

    const size_t start = latency + 4 * frameSize;
    EXPECT_NEAR(PeakFrequency(out.data() + start, 8192, rate, 980, 1020), 1000.0, 44100.0 / 4096.0);

    // The level holds steady from hop to hop once the frames overlap fully.
    double lowest = 1e9, highest = 0;
    for (size_t pos = start; pos + 4096 < out.size(); pos += 1024)
    {
        const double level = LevelAt(out.data() + pos, 4096, 1000.0, rate);
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
    }
    EXPECT_GT(lowest, 0.1);
    EXPECT_LT((highest - lowest) / highest, 0.02);
}

TEST(Rotate, RotatedSineLandsWhereRatioAndCageSay)
{
    const double rate = 44100;
    const double b = rate / 4096.0;
    struct Case
    {
        float ratio;
        float cage;
        double expected;
    };
    // Cage 1: one band from bin 2 up, so 1 kHz x 2 is 2 kHz. Cage 16: 1 kHz lies in the band of
    // bins 86 to 109; 2 kHz leaves it at the top and comes back in at 925.9 + (2000 - 925.9) mod 258.4.
    const double loHz = 86 * b, width = 24 * b;
    const std::vector<Case> cases = {
        { 2.0f, 1.0f, 2000.0 },
        { 0.5f, 1.0f, 500.0 },
        { 2.0f, 16.0f, loHz + std::fmod(2000.0 - loHz, width) },
    };
    for (const auto& c : cases)
    {
        const auto out = Rotated(Sine(4 * 44100, 1000.0, rate, 0.5f), { 1024 }, c.ratio, c.cage);
        const double peak = PeakFrequency(out.data() + latency + 4 * frameSize, 8192, rate, 100, 5000);
        EXPECT_NEAR(peak, c.expected, b) << "ratio " << c.ratio << " cage " << c.cage;
    }
}

TEST(Rotate, HostileSettingsFinishAndStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto input = Noise(3 * 4096, 0.5f, 3);
    for (float cage : { -1.0f, -5.0f, -1.0e30f, 65.0f, 1.0e10f, 4294967296.0f, 1.0e30f, nan, inf, -inf })
        for (float ratio : { 1.0f, nan, inf, -inf, 1.0e38f, -1.0e38f, 1.0e6f })
        {
            const auto out = Rotated(input, { 1000 }, ratio, cage);
            for (float y : out)
                ASSERT_TRUE(std::isfinite(y)) << "cage " << cage << " ratio " << ratio;
        }
}

TEST(Rotate, HugeRatiosKeepTargetsInsideTheBand)
{
    const double b = 44100.0 / 4096.0;
    for (float ratio : { 1.0e30f, -1.0e30f, 3.3e29f, -7.7e12f })
        for (uint32_t k : { 141u, 1000u, 2046u })
        {
            const auto target = PVOC::Rotate::WrapPartial(141, 2047, b, static_cast<float>(k * b), k, ratio);
            EXPECT_GE(target.bin, 141u);
            EXPECT_LE(target.bin, 2047u);
            EXPECT_TRUE(std::isfinite(target.frequency));
        }
}

TEST(Rotate, SteadyToneKeepsItsLevelOverALongSession)
{
    // Eight minutes of a 15 kHz tone: the synthesis phases of its bins pass millions of radians.
    const double rate = 48000, frequency = 15000;
    PVOC::Rotate rotator(frameSize, 48000, overlap);
    rotator.ratio = 1.0f;
    rotator.cage = 16.0f;
    std::vector<float> block(1024);
    double phase = 0;
    auto levelOfNextSeconds = [&](double seconds, bool measure) {
        double sum = 0;
        size_t count = 0;
        for (size_t done = 0; done < static_cast<size_t>(seconds * rate); done += block.size())
        {
            for (auto& x : block)
            {
                x = 0.5f * static_cast<float>(std::sin(phase));
                phase = std::fmod(phase + 2.0 * M_PI * frequency / rate, 2.0 * M_PI);
            }
            rotator.Process(static_cast<unsigned>(block.size()), block.data());
            if (measure)
                for (float y : block)
                {
                    sum += static_cast<double>(y) * y;
                    ++count;
                }
        }
        return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    };
    levelOfNextSeconds(1, false);
    const double early = levelOfNextSeconds(2, true);
    levelOfNextSeconds(8 * 60, false);
    const double late = levelOfNextSeconds(2, true);
    EXPECT_GT(early, 0.3);
    EXPECT_NEAR(late, early, early * 0.001);
}
