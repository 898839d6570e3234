/*
 * Tests the processor's whole signal chain from end to end: the latency it reports at each sample
 * rate, the time constants it derives from the rate, how Tooth and the Aether controls map to
 * rotator ratios, delay targets and levels, the bypass fade, independence from block size, mono
 * handling, and how it copes with non-finite input and hostile parameter values. Each test builds
 * a fresh processor, sets plain values with SetPlain where needed, calls prepareToPlay and renders
 * through Render with a list of block sizes. Results are checked sample by sample against the
 * input delayed by getLatencySamples, by spectral level with LevelAt, or bit for bit with
 * SameBits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "DelayLine.h"
#include "PVOCRotate.h"
#include "ProcessorFixture.h"
#include "TestSignals.h"

namespace
{
// The gain between input and output at default settings; comparisons multiply the delayed input by
// it before matching exactly.
constexpr float trim = 0.99884939f;
// Values written into the input by Spoil to check that non-finite samples are treated as zeros.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The index of the first sample where the two differ in any bit, or -1.
long FirstBitDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Only the common length is compared sample by sample; any length mismatch is handled after
    // the loop.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!SameBits(a[i], b[i]))
            return static_cast<long>(i);
    // If every shared sample matches but the sizes differ, the first index past the shorter vector
    // is reported; sizes 5 and 7 give 5.
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// Noise with non-finite samples at a few places, and the same noise with zeros there.
struct SpoiltInput
{
    // Both vectors equal the input except at places, where spoilt holds the bad value and zeroed
    // holds 0.
    std::vector<float> spoilt, zeroed;
    std::vector<size_t> places;
};

SpoiltInput Spoil(std::vector<float> input, float bad, const std::vector<size_t>& places)
{
    // Each entry in places must be a valid index into input, because operator[] does no range
    // check.
    SpoiltInput result{ input, input, places };
    for (size_t place : places)
    {
        result.spoilt[place] = bad;
        result.zeroed[place] = 0.0f;
    }
    return result;
}
} // namespace

TEST(Chain, ReportedLatencyPerSampleRate)
{
    struct Case
    {
        double rate;
        int latency;
    };
    // Latency grows with the rate but is not linear in it: 176.4 kHz and 192 kHz both report 5248
    // samples.
    for (const auto& c : { Case{ 44100, 5164 }, Case{ 48000, 5168 }, Case{ 88200, 5208 }, Case{ 96000, 5216 },
                           Case{ 176400, 5248 }, Case{ 192000, 5248 }, Case{ 22050, 5142 } })
    {
        SorrowmillAudioProcessor p;
        p.prepareToPlay(c.rate, 512);
        EXPECT_EQ(p.getLatencySamples(), c.latency) << c.rate;
    }
}

TEST(Chain, DerivedTimesAt44k1And48k)
{
    struct Case
    {
        double rate;
        int glide, shortTime, toothTime;
    };
    // toothTime is 0.2 s at each rate (8820 at 44.1 kHz, 9600 at 48 kHz), and glide and shortTime
    // are listed per rate.
    for (const auto& c : { Case{ 44100, 14685, 440, 8820 }, Case{ 48000, 15984, 479, 9600 } })
    {
        SorrowmillAudioProcessor p;
        p.prepareToPlay(c.rate, 512);
        EXPECT_EQ(p.aetherUpDelays[1]->delaySmoother.coef, OnePoleCoefficient(c.glide));
        EXPECT_EQ(p.aetherLevelSmoothers[1].coef, OnePoleCoefficient(c.shortTime));
        EXPECT_EQ(p.bypassSmoothers[0].coef, OnePoleCoefficient(c.shortTime));
        EXPECT_EQ(p.toothMixSmoothers[0].coef, OnePoleCoefficient(c.toothTime));
        // The down delay line holds three seconds, so 132300 samples at 44.1 kHz.
        EXPECT_EQ(p.aetherDownDelays[0]->size, static_cast<int>(3 * c.rate));
        // The Tooth dry scratch buffer is sized to the block size passed to prepareToPlay.
        EXPECT_EQ(p.toothDryScratch.size(), 512u);
    }
}

TEST(Chain, DefaultSettingsGiveTheInputDelayedAndTrimmed)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        SorrowmillAudioProcessor p;
        p.prepareToPlay(rate, 512);
        const auto latency = static_cast<size_t>(p.getLatencySamples());
        auto input = Noise(30000, 0.84f, 5);
        input[12345] = 0.84139f; // just below the limiter's threshold
        const auto output = Render{ p }(input, { 512 });
        // The comparison is exact, so at the defaults nothing but the trim may touch the signal,
        // the limiter included, and the first latency samples must be silent.
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], i < latency ? 0.0f : input[i - latency] * trim) << rate << " sample " << i;
    }
}

TEST(Chain, BypassGivesTheDryInputDelayedFromTheFirstBlock)
{
    SorrowmillAudioProcessor p;
    SetPlain(p.toothParam, 60.0f);
    SetPlain(p.aetherParam, 5000.0f);
    p.prepareToPlay(48000, 256);
    const auto latency = static_cast<size_t>(p.getLatencySamples());
    const auto input = Noise(20000, 1.0f, 5);
    Render render{ p };
    // Bypass is on before the first block, so no fade shows and the delayed dry input appears
    // untrimmed from the start, even with Tooth and Aether moved.
    render.bypassed = true;
    const auto output = render(input, { 256 });
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i], i < latency ? 0.0f : input[i - latency]) << i;
}

TEST(Chain, BypassSwitchFadesOverTenMillisecondsWithoutAClick)
{
    SorrowmillAudioProcessor p;
    SetPlain(p.toothParam, 0.0f);
    // Blocks of 441 samples are 10 ms each at 44.1 kHz, and the switch comes after exactly half a
    // second (22050 samples).
    p.prepareToPlay(44100, 441);
    const auto input = Sine(44100, 440.0, 44100, 0.5f);
    Render render{ p };
    std::vector<float> output;
    const std::vector<float> first(input.begin(), input.begin() + 22050);
    const std::vector<float> second(input.begin() + 22050, input.end());
    output = render(first, { 441 });
    render.bypassed = true;
    const auto after = render(second, { 441 });
    output.insert(output.end(), after.begin(), after.end());

    // Dry and processed differ only by the trim here, so the fade shows as a smooth gain change.
    double largestStep = 0;
    for (size_t i = 22050 - 100; i < 22050 + 2000; ++i)
        largestStep = std::max(largestStep, static_cast<double>(std::fabs(output[i] - output[i - 1])));
    // The largest per-sample change of a 0.5-amplitude 440 Hz sine at 44.1 kHz, 2π·440/44100·0.5 ≈
    // 0.0313; the fade may add at most 1% to it.
    const double sineStep = 2.0 * M_PI * 440.0 / 44100.0 * 0.5;
    EXPECT_LT(largestStep, sineStep * 1.01);

    // After a few time constants the output is the delayed dry input, untrimmed.
    const auto latency = static_cast<size_t>(p.getLatencySamples());
    // From 4410 samples (100 ms) after the switch onward, the output must match the untrimmed
    // delayed input within 1e-6.
    for (size_t i = 22050 + 4410; i < output.size(); ++i)
        ASSERT_NEAR(output[i], input[i - latency], 1e-6f) << i;
    EXPECT_EQ(p.bypassSmoothers[0].current, 1.0f);
}

TEST(Chain, ToothAmountAndRatio)
{
    struct Case
    {
        float tooth, ratio, amount;
    };
    // The rows follow 1 + Tooth/45 above zero (45 → 2, 90 → 3) and 1 + Tooth/180 below (-90 →
    // 0.5). The mix target is 0 up to 0.3, 0.5 at 0.75 and 1 from 1 outward.
    const Case cases[] = { { -135, 0.25f, 1 },
                           { -90, 0.5f, 1 },
                           { -45, 0.75f, 1 },
                           { -1, 0.99444443f, 1 },
                           { -0.75f, 0.99583334f, 0.5f },
                           { 0, 1.0f, 0 },
                           { 0.3f, 1.0066667f, 0 },
                           { 0.75f, 1.0166665f, 0.5f },
                           { 1, 1.0222223f, 1 },
                           { 45, 2.0f, 1 },
                           { 90, 3.0f, 1 },
                           { 135, 4.0f, 1 } };
    for (const auto& c : cases)
    {
        SorrowmillAudioProcessor p;
        p.prepareToPlay(44100, 64);
        SetPlain(p.toothParam, c.tooth);
        // Parameters are set after prepareToPlay, and one block of 64 zeros is what carries them
        // into the rotator ratio and smoother target.
        Render{ p }(std::vector<float>(64, 0.0f), { 64 });
        EXPECT_FLOAT_EQ(p.mainRotators[0]->ratio, c.ratio) << c.tooth;
        EXPECT_EQ(p.toothMixSmoothers[0].target, c.amount) << c.tooth;
    }
}

TEST(Chain, AetherMappingSetsDelaysShiftAndLevel)
{
    SorrowmillAudioProcessor p;
    p.prepareToPlay(44100, 64);
    SetPlain(p.aetherAspectParam, 0.0f);
    SetPlain(p.aetherParam, 8008.0f);
    SetPlain(p.aetherFocusParam, 2.0f);
    SetPlain(p.toothParam, -135.0f);
    Render{ p }(std::vector<float>(64, 0.0f), { 64 });
    // At 44.1 kHz and Aspect 0 the up delay targets 441 samples and the down delay 882; with Tooth
    // at -135 the down rotator turns by -0.25 and the up rotator by 0.75.
    EXPECT_EQ(p.aetherUpDelays[0]->delaySmoother.target, 441.0f);
    EXPECT_EQ(p.aetherDownDelays[0]->delaySmoother.target, 882.0f);
    EXPECT_EQ(p.downRotators[0]->ratio, -0.25f);
    EXPECT_EQ(p.upRotators[0]->ratio, 0.75f);
    EXPECT_FLOAT_EQ(p.aetherLevelSmoothers[0].target, 1.2792415f);

    SetPlain(p.aetherAspectParam, 2.0f);
    Render{ p }(std::vector<float>(64, 0.0f), { 64 });
    // Raising Aspect to 2 adds 2 × 10584 samples to the up delay target and leaves the 441-sample
    // base in place.
    EXPECT_EQ(p.aetherUpDelays[0]->delaySmoother.target, 2.0f * 10584.0f + 441.0f);
}

TEST(Chain, BlockSplitDoesNotChangeTheStream)
{
    auto run = [](const std::vector<int>& blocks) {
        SorrowmillAudioProcessor p;
        SetPlain(p.toothParam, 45.0f);
        SetPlain(p.cageParam, 10.0f);
        SetPlain(p.aetherParam, 3000.0f);
        SetPlain(p.aetherFocusParam, 1.5f);
        SetPlain(p.aetherAspectParam, 0.5f);
        p.prepareToPlay(48000, 512);
        return Render{ p }(Noise(90000, 0.5f, 9), blocks);
    };
    const auto reference = run({ 512 });
    // The block lists include single samples, blocks larger than the prepared 512, one
    // 40000-sample block and empty blocks. Each must reproduce the 512-block stream exactly.
    for (const auto& blocks : std::vector<std::vector<int>>{ { 1, 7, 64, 300, 8192 }, { 40000 }, { 0, 1000, 0, 3 } })
        EXPECT_EQ(run(blocks), reference) << "blocks starting " << blocks[0];
}

TEST(Chain, MonoRunsOnlyChannelZero)
{
    SorrowmillAudioProcessor p;
    ASSERT_TRUE(p.setBusesLayout({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    p.prepareToPlay(44100, 256);
    // A mono layout still allocates the second channel's rotator; the checks that follow show it
    // is never fed.
    ASSERT_NE(p.mainRotators[1], nullptr);
    Render render{ p };
    render.channels = 1;
    const auto input = Noise(8000, 0.5f, 5);
    const auto output = render(input, { 256 });
    // Write indices still at 0 show that neither the rotator nor the limiter of channel 1
    // processed a sample.
    EXPECT_EQ(p.mainRotators[1]->inputFifo.writeIndex, 0u);
    EXPECT_EQ(p.limiters[1]->writeIndex, 0u);
    const auto latency = static_cast<size_t>(p.getLatencySamples());
    EXPECT_EQ(output[latency + 10], input[10] * trim);
}

TEST(Chain, ZeroSampleBlockSetsTargetsAndTouchesNoAudio)
{
    SorrowmillAudioProcessor p;
    p.prepareToPlay(44100, 256);
    SetPlain(p.aetherParam, 8008.0f);
    SetPlain(p.aetherAspectParam, 0.0f);
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    // A zero-length buffer still reads the parameters into their targets, but every delay and
    // limiter write index stays at 0.
    p.processBlock(empty, midi);
    EXPECT_EQ(p.aetherUpDelays[0]->delaySmoother.target, 441.0f);
    EXPECT_EQ(p.aetherUpDelays[0]->writeIndex, 0);
    EXPECT_EQ(p.limiters[0]->writeIndex, 0u);
    EXPECT_EQ(p.toothDryDelays[0]->writeIndex, 0);
    EXPECT_FLOAT_EQ(p.aetherLevelSmoothers[0].target, 1.2792415f);
}

TEST(Chain, RotatedSineLandsWhereToothAndCageSay)
{
    const double rate = 44100;
    SorrowmillAudioProcessor p;
    SetPlain(p.toothParam, 45.0f); // ratio 2
    SetPlain(p.cageParam, 1.0f);   // one band from 20 Hz up: nothing wraps
    p.prepareToPlay(rate, 1024);
    const auto output = Render{ p }(Sine(4 * 44100, 1000.0, rate, 0.3f), { 1024 });
    const float* tail = output.data() + 3 * 44100;
    // Only the last second is measured, after three seconds of settling; the rotated partial at
    // 2000 Hz must dominate and the source at 1000 Hz must nearly vanish.
    EXPECT_GT(LevelAt(tail, 8192, 2000.0, rate), 0.1);
    EXPECT_LT(LevelAt(tail, 8192, 1000.0, rate), 0.01);
}

TEST(Chain, AetherAddsTheDelayedLayerAboveAndBelow)
{
    const double rate = 44100;
    SorrowmillAudioProcessor p;
    SetPlain(p.toothParam, 0.0f); // main path dry
    SetPlain(p.cageParam, 1.0f);
    SetPlain(p.aetherParam, 8008.0f);    // a = 1: shift 0.25 with Focus 1
    SetPlain(p.aetherAspectParam, 0.0f); // delays of 10 and 20 ms
    p.prepareToPlay(rate, 1024);
    const auto output = Render{ p }(Sine(4 * 44100, 1000.0, rate, 0.1f), { 1024 });
    const float* tail = output.data() + 3 * 44100;
    // The turned copies come out well above the floor between the partials; how loud each is
    // depends on how the turned bins fall (at 1.25 neighbouring bins spread apart, at 0.75 they
    // gather).
    EXPECT_GT(LevelAt(tail, 8192, 1250.0, rate), 0.02);
    EXPECT_GT(LevelAt(tail, 8192, 750.0, rate), 0.1);
    // The dry 1000 Hz partial passes at its input level times trim.
    EXPECT_NEAR(LevelAt(tail, 8192, 1000.0, rate), 0.1 * trim, 0.002);
    EXPECT_LT(LevelAt(tail, 8192, 875.0, rate), 0.002);
}

TEST(Chain, HostileParameterValuesStayFinite)
{
    SorrowmillAudioProcessor p;
    p.prepareToPlay(44100, 512);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each value, whether NaN, out of range or huge, is written as a normalised value to every
    // parameter at once before rendering.
    for (float normalised : { nan, 2.0f, -1.0f, 1.0e30f, -1.0e30f, 0.0f, 1.0f })
    {
        for (auto* parameter : p.getParameters())
            parameter->setValue(normalised);
        const auto output = Render{ p }(Noise(3000, 1.0f, 5), { 512 });
        // An empty string from FirstUncleanSample means no sample was non-finite; subnormal values
        // are tolerated.
        ASSERT_EQ(FirstUncleanSample(output.data(), output.size(), Subnormals::Allowed), "") << normalised;
    }
}

TEST(Chain, ProcessingBeforePrepareIsSilent)
{
    SorrowmillAudioProcessor p;
    const auto output = Render{ p }(Noise(1000, 1.0f, 5), { 500 });
    // Before prepareToPlay every output sample must be exactly zero.
    for (float y : output)
        ASSERT_EQ(y, 0.0f);
}

// A non-finite input sample counts as 0 everywhere but in the copy bypass fades to: the output is
// bit for bit what zeros in its place give, at any setting, and stays so afterwards.
TEST(Chain, NonFiniteInputActsAsZero)
{
    struct Setting
    {
        float tooth, aether, aspect;
    };
    for (const auto& setting : { Setting{ 0, 455, 1 }, Setting{ -135, 8008, 2 }, Setting{ 22.5f, 3000, 0.4f } })
        for (float bad : { notANumber, infinity, -infinity })
        {
            SCOPED_TRACE(testing::Message()
                         << "Tooth " << setting.tooth << ", Aether " << setting.aether << ", " << bad);
            // Bad samples sit at the first and last positions and at two neighbours (700, 701), so
            // edges and runs are both covered.
            const auto input = Spoil(Noise(30000, 0.9f, 3), bad, { 0, 700, 701, 12000, 29999 });
            auto render = [&](const std::vector<float>& signal) {
                SorrowmillAudioProcessor p;
                SetPlain(p.toothParam, setting.tooth);
                SetPlain(p.aetherParam, setting.aether);
                SetPlain(p.aetherAspectParam, setting.aspect);
                p.prepareToPlay(48000, 512);
                // Mixed block sizes place the bad samples at different positions within blocks.
                return Render{ p }(signal, { 512, 33, 1 });
            };
            // -1 means the two outputs are identical in every bit and have the same length.
            EXPECT_EQ(FirstBitDifference(render(input.spoilt), render(input.zeroed)), -1);
        }

    // At the defaults that is the zeroed input delayed and trimmed.
    SorrowmillAudioProcessor p;
    p.prepareToPlay(48000, 512);
    const auto latency = static_cast<size_t>(p.getLatencySamples());
    const auto input = Spoil(Noise(20000, 0.8f, 4), notANumber, { 100, 9000 });
    const auto output = Render{ p }(input.spoilt, { 512 });
    // Samples before latency are not checked here; from latency on, each must equal the zeroed
    // input times trim, bit for bit.
    for (size_t i = latency; i < output.size(); ++i)
        ASSERT_TRUE(SameBits(output[i], input.zeroed[i - latency] * trim)) << i;
}

// Under host bypass the input passes as it came, non-finite samples too, whatever the processing
// path holds; once the host turns bypass off again the output is what zeros would have given.
TEST(Chain, SettledBypassPassesTheInputAsItCame)
{
    const auto input = Spoil(Noise(40000, 1.0f, 6), notANumber, { 3000, 9000, 9001, 15000, 26000 });
    // 20480 samples is exactly 40 blocks of 512, so bypass ends on a block boundary.
    constexpr size_t bypassEnd = 20480;
    auto renderBypassedThenActive = [&](const std::vector<float>& signal) {
        SorrowmillAudioProcessor p;
        SetPlain(p.toothParam, 60.0f);
        SetPlain(p.aetherParam, 8008.0f);
        p.prepareToPlay(44100, 512);
        Render render{ p };
        render.bypassed = true;
        auto output = render({ signal.begin(), signal.begin() + bypassEnd }, { 512 });
        render.bypassed = false;
        const auto after = render({ signal.begin() + bypassEnd, signal.end() }, { 512 });
        output.insert(output.end(), after.begin(), after.end());
        return std::make_pair(output, static_cast<size_t>(p.getLatencySamples()));
    };
    const auto [spoilt, latency] = renderBypassedThenActive(input.spoilt);
    const auto zeroed = renderBypassedThenActive(input.zeroed).first;

    for (size_t i = 0; i < spoilt.size(); ++i)
    {
        // During bypass the spoilt input, NaNs included, must come out unchanged after the latency
        // delay. After bypass ends the output must match the zeroed run bit for bit, so nothing
        // seen during bypass lingers in the processing state.
        if (i < bypassEnd)
            ASSERT_TRUE(SameBits(spoilt[i], i < latency ? 0.0f : input.spoilt[i - latency])) << i;
        else
            ASSERT_TRUE(SameBits(spoilt[i], zeroed[i])) << i;
    }
}

// Full-scale noise bursts after silence leave the plug-in below full scale at every rate, also
// where the limiter's ring caps its look-ahead (from 176.4 kHz up).
TEST(Chain, FullScaleBurstsStayBelowFullScaleAtEveryRate)
{
    struct Setting
    {
        float tooth, aether;
    };
    for (double rate : { 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        for (const auto& setting : { Setting{ -135, 8008 }, Setting{ -60, 455 } })
        {
            SorrowmillAudioProcessor p;
            SetPlain(p.toothParam, setting.tooth);
            SetPlain(p.aetherParam, setting.aether);
            p.prepareToPlay(rate, 512);
            auto input = Noise(static_cast<size_t>(rate), 1.0f, 17);
            // Each burst period is 5% of the rate, so 50 ms; of every four periods only the fourth
            // keeps its noise.
            const auto burst = static_cast<size_t>(rate * 0.05);
            for (size_t i = 0; i < input.size(); ++i)
                if ((i / burst) % 4 != 3)
                    input[i] = 0.0f; // 50 ms of noise after 150 ms of silence
            const auto output = Render{ p }(input, { 512 });
            float peak = 0.0f;
            for (float y : output)
                peak = std::max(peak, std::fabs(y));
            // The peak is taken over the whole rendered output, silence and bursts alike.
            EXPECT_LT(peak, 0.96f) << rate << " Hz, Tooth " << setting.tooth << ", Aether " << setting.aether;
        }
}
