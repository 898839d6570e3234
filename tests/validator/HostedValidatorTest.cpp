// The validator run on the built VST3 and LV2 bundles: what a strict plug-in validator checks
// before release, through JUCE's own hosting, without a window.

#include <limits>
#include <tuple>

#include "HostedPlugin.h"
#include "Signals.h"

namespace Validator
{
namespace
{
class FormatTest : public WatchedPluginTest, public ::testing::WithParamInterface<PluginFormat>
{
};

// ---------------------------------------------------------------------------------------------
// Identity, buses, parameters and latency, over repeated opening and closing.

TEST_P(FormatTest, OpensAndClosesRepeatedlyWithTheSameDescription)
{
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto instance = Load(GetParam());
        ASSERT_NE(instance, nullptr);

        EXPECT_EQ(instance->getName(), "Sorrowmill");
        EXPECT_FALSE(instance->acceptsMidi());
        EXPECT_FALSE(instance->producesMidi());
        EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);

        ASSERT_EQ(instance->getBusCount(true), 1);
        ASSERT_EQ(instance->getBusCount(false), 1);
        EXPECT_EQ(instance->getChannelLayoutOfBus(true, 0), juce::AudioChannelSet::stereo());
        EXPECT_EQ(instance->getChannelLayoutOfBus(false, 0), juce::AudioChannelSet::stereo());

        // The five parameters and the wrapper's own bypass.
        EXPECT_EQ(instance->getParameters().size(), 6);
        ASSERT_NE(instance->getBypassParameter(), nullptr);
        for (const auto& spec : pluginParameters)
        {
            SCOPED_TRACE(spec.name);
            const auto* parameter = ParameterNamed(*instance, spec.name);
            ASSERT_NE(parameter, nullptr);
            EXPECT_NEAR(Hosting::PlainMinimum(*parameter), spec.minimum, 1e-4);
            EXPECT_NEAR(Hosting::PlainMaximum(*parameter), spec.maximum, 1e-4);
            EXPECT_NEAR(Hosting::PlainDefault(*parameter), spec.defaultValue, 1e-4);
            EXPECT_NEAR(Hosting::PlainValue(*parameter), spec.defaultValue, 1e-4);
        }

        // A mono instance and a stereo one, as the host may ask (an LV2 has fixed ports, stereo
        // here); latency once prepared (an LV2 reports it through its latency port, so after a
        // block).
        const int channels = round % 2 == 1 && GetParam() == PluginFormat::VST3 ? 1 : 2;
        Prepare(*instance, 44100.0, 512, channels);
        const auto silence = MakeSignal(Signal::Silence, channels, 512, 44100.0);
        const auto rendered = Render(*instance, silence, { 512 });
        EXPECT_EQ(FirstUncleanSample(rendered.output), "");
        EXPECT_EQ(ReportedLatency(*instance, ExpectedLatency(44100.0)), ExpectedLatency(44100.0));

        if (round % 3 == 0)
            instance->releaseResources();
    }
}

TEST_P(FormatTest, RefusesLayoutsOtherThanMonoOrStereoThrough)
{
    auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);

    const auto layoutOf = [](juce::AudioChannelSet in, juce::AudioChannelSet out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        return layout;
    };
    using Set = juce::AudioChannelSet;
    // An LV2 plug-in has a fixed set of ports: the stereo pair of the default layout.
    EXPECT_EQ(instance->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::mono())),
              GetParam() == PluginFormat::VST3);
    EXPECT_TRUE(instance->checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::stereo())));
    EXPECT_FALSE(instance->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::stereo())));
    EXPECT_FALSE(instance->checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::mono())));
    EXPECT_FALSE(instance->checkBusesLayoutSupported(layoutOf(Set::create5point1(), Set::create5point1())));
}

// Every parameter's value survives the trip through its own text, as a host's text entry does it.
// A VST3 asks the plug-in for the text (seven decimals); LV2 has no text interface, so there the
// text is JUCE's host formatting the plain value to six significant digits, and the host's bypass
// is its own "enabled" port, whose text JUCE's LV2 host does not read back.
TEST_P(FormatTest, EveryParameterValueSurvivesItsText)
{
    auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);
    const bool vst3 = GetParam() == PluginFormat::VST3;
    const double tolerance = vst3 ? 2.0e-6 : 1.0e-5;

    juce::Random random(7);
    for (auto* parameter : instance->getParameters())
    {
        if (!vst3 && parameter == instance->getBypassParameter())
            continue;
        SCOPED_TRACE(parameter->getName(1024).toStdString());
        const bool discrete = parameter->isDiscrete() || parameter->isBoolean();
        std::vector<float> values = { 0.0f, 1.0f };
        if (!discrete)
        {
            for (const float v : { 0.1f, 0.25f, 0.5f, 0.75f, 0.999f, 1.0e-6f })
                values.push_back(v);
            for (int i = 0; i < 8; ++i)
                values.push_back(random.nextFloat());
        }

        for (const float value : values)
        {
            const auto text = parameter->getText(value, 1024);
            EXPECT_FALSE(text.isEmpty()) << "value " << value;
            EXPECT_NEAR(parameter->getValueForText(text), value, tolerance)
                << "value " << value << " as \"" << text << "\"";

            parameter->setValue(value);
            EXPECT_NEAR(parameter->getValue(), value, 1.0e-6);
        }
    }
}

// A host that changes its sample rate prepares again without releasing first. The new chain
// must behave exactly like a fresh instance's at that rate, with the new latency.
TEST_P(FormatTest, PreparesAgainAtANewRateWithoutRelease)
{
    const auto settings = [](juce::AudioPluginInstance& instance) {
        SetParameter(instance, "Tooth", 45.0f);
        SetParameter(instance, "Cage", 7.0f);
        SetParameter(instance, "Aether", 3000.0f);
    };

    auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);
    settings(*instance);

    for (const double sampleRate : { 44100.0, 96000.0, 22050.0, 192000.0, 48000.0 })
    {
        SCOPED_TRACE(sampleRate);
        const int latency = ExpectedLatency(sampleRate);
        const auto input = MakeSignal(Signal::Noise, 2, latency + 2 * 4096, sampleRate);
        const auto blocks = FixedBlocks(input.getNumSamples(), 512);

        Prepare(*instance, sampleRate, 512, 2, false);
        const auto rendered = Render(*instance, input, blocks);
        EXPECT_EQ(FirstUncleanSample(rendered.output), "");
        EXPECT_TRUE(IsRealtimeSafe(rendered.findings, rendered.calls));
        EXPECT_EQ(ReportedLatency(*instance, latency), latency);

        auto fresh = Load(GetParam(), sampleRate);
        ASSERT_NE(fresh, nullptr);
        settings(*fresh);
        Prepare(*fresh, sampleRate, 512);
        EXPECT_EQ(FirstDifference(Render(*fresh, input, blocks).output, rendered.output), "");
    }
}

// The host switches its bypass (the wrapper's "Bypass" parameter) on and off while audio runs,
// with the settings far from their defaults: the crossfades stay clean, and the processor's
// callbacks neither allocate nor lock on either path.
TEST_P(FormatTest, HostBypassSwitchingStaysCleanAndRealtime)
{
    auto instance = Load(GetParam(), 96000.0);
    ASSERT_NE(instance, nullptr);
    SetParameter(*instance, "Tooth", 135.0f);
    SetParameter(*instance, "Aether", 8008.0f);
    SetParameter(*instance, "Aether: Focus", 2.0f);
    Prepare(*instance, 96000.0, 256);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr);

    const auto input = MakeSignal(Signal::FullScaleSquare, 2, 256, 96000.0);
    juce::AudioBuffer<float> block(2, 256);
    juce::MidiBuffer midi;
    RealtimeProbe::Findings findings;
    std::string unclean;
    constexpr int numBlocks = 200;
    for (int b = 0; b < numBlocks; ++b)
    {
        // JUCE's LV2 host does not switch the wrapper's bypass by itself; a DAW sets both.
        const bool bypassed = (b / 16) % 2 == 1;
        bypass->setValue(bypassed ? 1.0f : 0.0f);
        block.makeCopyOf(input, true);
        {
            RealtimeProbe::Scope probe;
            if (bypassed)
                instance->processBlockBypassed(block, midi);
            else
                instance->processBlock(block, midi);
            RealtimeProbe::Accumulate(findings, probe.Seen());
        }
        if (unclean.empty())
            unclean = FirstUncleanSample(block);
    }
    EXPECT_EQ(unclean, "");
    EXPECT_TRUE(IsRealtimeSafe(findings, numBlocks));
}

// Input samples that are not finite numbers (a broken track, a faulty plug-in ahead of this one)
// do no lasting harm: the output is bit for bit what zeros in their place give, and while the host
// bypasses the plug-in they pass as they came, delayed by the latency like the rest of the input.
TEST_P(FormatTest, NonFiniteInputActsAsZeroAndPassesAsItCameUnderBypass)
{
    auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);
    SetParameter(*instance, "Tooth", -135.0f);
    SetParameter(*instance, "Aether", 8008.0f);

    const int latency = ExpectedLatency(44100.0);
    const int numSamples = 3 * latency + 1000;
    auto spoilt = MakeSignal(Signal::Noise, 2, numSamples, 44100.0);
    auto zeroed = spoilt;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    const int places[] = { 10, 700, latency + 5, 2 * latency - 1000, 2 * latency + 300 };
    for (int k = 0; k < 5; ++k)
    {
        spoilt.setSample(k % 2, places[k], bad[k % 3]);
        zeroed.setSample(k % 2, places[k], 0.0f);
    }
    const auto blocks = FixedBlocks(numSamples, 512);
    const auto render = [&](const juce::AudioBuffer<float>& input, juce::Range<int> bypassed) {
        Prepare(*instance, 44100.0, 512);
        return Render(*instance, input, blocks, bypassed).output;
    };

    EXPECT_EQ(FirstDifference(render(zeroed, {}), render(spoilt, {})), "");

    // Bypassed up to the block that holds twice the latency, processing after that.
    const juce::Range<int> bypassed(0, 2 * latency);
    const int bypassEnd = (2 * latency + 511) / 512 * 512;
    const auto output = render(spoilt, bypassed);
    auto expected = render(zeroed, bypassed);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = latency; i < bypassEnd; ++i)
            expected.setSample(channel, i, spoilt.getSample(channel, i - latency));
    EXPECT_EQ(FirstDifference(expected, output), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::Values(PluginFormat::VST3, PluginFormat::LV2), FormatTestName);

// ---------------------------------------------------------------------------------------------
// Audio at every host sample rate: clean output, the reported latency, and a stream that does
// not depend on how the host cuts it into blocks.

using RateCase = std::tuple<PluginFormat, double>;

class SampleRateTest : public WatchedPluginTest, public ::testing::WithParamInterface<RateCase>
{
};

std::string RateCaseName(const ::testing::TestParamInfo<RateCase>& info)
{
    return Hosting::FormatName(std::get<0>(info.param)).toStdString() + "_"
           + std::to_string(static_cast<int>(std::get<1>(info.param)));
}

struct BlockScheme
{
    std::string name;
    int preparedSize;
    std::vector<int> blocks;
};

std::vector<BlockScheme> BlockSchemes(PluginFormat format, int numSamples)
{
    std::vector<BlockScheme> schemes;
    for (const int size : { 1, 7, 64, 1024, 4096, 8192 })
        schemes.push_back({ "blocks of " + std::to_string(size), size, FixedBlocks(numSamples, size) });
    schemes.push_back({ "varying blocks up to 1024", 1024, VaryingBlocks(numSamples, 1024) });

    // A host that sends more than it prepared for. JUCE's VST3 wrapper copies each block into
    // buffers of the prepared size before the plug-in sees it, so there such a block overruns the
    // wrapper's memory; only the LV2 wrapper takes it (and grows its buffer on the first one).
    if (format == PluginFormat::LV2)
        schemes.push_back({ "blocks of twice the prepared 512", 512, FixedBlocks(numSamples, 1024) });
    return schemes;
}

TEST_P(SampleRateTest, StreamIsCleanDelayedByTheLatencyAndIndependentOfTheBlockSplit)
{
    const auto [format, sampleRate] = GetParam();
    auto instance = Load(format, sampleRate);
    ASSERT_NE(instance, nullptr);

    // Long enough for the first three frames of the rotators to come out after the latency.
    const int latency = ExpectedLatency(sampleRate);
    const int numSamples = latency + 3 * 4096 + 333;

    for (const auto signal : { Signal::Noise, Signal::Silence, Signal::Impulses, Signal::FullScaleSquare })
    {
        SCOPED_TRACE(SignalName(signal));
        const auto input = MakeSignal(signal, 2, numSamples, sampleRate);

        // Each render starts from a fresh prepareToPlay, which rebuilds the whole chain.
        Prepare(*instance, sampleRate, 512);
        const auto reference = Render(*instance, input, FixedBlocks(numSamples, 512));
        ASSERT_EQ(FirstUncleanSample(reference.output), "");
        EXPECT_TRUE(IsRealtimeSafe(reference.findings, reference.calls));
        EXPECT_EQ(ReportedLatency(*instance, latency), latency);

        if (signal == Signal::Silence)
            EXPECT_EQ(reference.output.getMagnitude(0, numSamples), 0.0f);

        // At the default settings quiet input comes out exactly as it went in, delayed by the
        // reported latency and trimmed by the output gain.
        if (signal == Signal::Noise)
        {
            juce::AudioBuffer<float> expected(2, numSamples);
            expected.clear();
            for (int channel = 0; channel < 2; ++channel)
                for (int i = latency; i < numSamples; ++i)
                    expected.setSample(channel, i, input.getSample(channel, i - latency) * 0.99884939f);
            EXPECT_EQ(FirstDifference(expected, reference.output), "");
        }

        for (const auto& scheme : BlockSchemes(format, numSamples))
        {
            SCOPED_TRACE(scheme.name);
            Prepare(*instance, sampleRate, scheme.preparedSize);
            const auto rendered = Render(*instance, input, scheme.blocks);
            EXPECT_EQ(FirstUncleanSample(rendered.output), "");
            EXPECT_EQ(FirstDifference(reference.output, rendered.output), "");
            EXPECT_TRUE(IsRealtimeSafe(rendered.findings, rendered.calls));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SampleRateTest,
                         ::testing::Combine(::testing::Values(PluginFormat::VST3, PluginFormat::LV2),
                                            ::testing::Values(22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                                                              192000.0)),
                         RateCaseName);
} // namespace
} // namespace Validator

namespace Validator
{
namespace
{
// The probe attributes each allocation and lock to the functions on its stack. Pointed at the
// format wrapper's process call instead of the processor's, it must see what JUCE's wrappers do
// around every block: both take the processor's callback lock, and the VST3 wrapper of JUCE 7.0.5
// also copies a channel mapping (a heap allocation) on every call. If the probe saw nothing here,
// the clean findings of the processor's own callbacks would prove nothing either.
struct WrapperCase
{
    PluginFormat format;
    const char* wrapperFunction;
    bool allocatesPerCall;
};

void PrintTo(const WrapperCase& wrapper, std::ostream* stream) { *stream << wrapper.wrapperFunction; }

class ProbeSelfTest : public WatchedPluginTest, public ::testing::WithParamInterface<WrapperCase>
{
};

TEST_P(ProbeSelfTest, SeesTheWrappersOwnLockAndAllocations)
{
    ASSERT_TRUE(RealtimeProbe::AllocatorIsWatched());
    ASSERT_TRUE(RealtimeProbe::LocksAreWatched());

    const auto& wrapper = GetParam();
    auto instance = Load(wrapper.format);
    ASSERT_NE(instance, nullptr);
    Prepare(*instance, 48000.0, 256);

    ASSERT_GE(RealtimeProbe::WatchFunctions("Sorrowmill", wrapper.wrapperFunction), 1);
    const auto input = MakeSignal(Signal::Noise, 2, 256 * 8, 48000.0);
    const auto rendered = Render(*instance, input, FixedBlocks(input.getNumSamples(), 256));
    RealtimeProbe::WatchFunctions("Sorrowmill", "SorrowmillAudioProcessor::processBlock");

    EXPECT_EQ(rendered.findings.locks, static_cast<std::uint64_t>(rendered.calls));
    EXPECT_EQ(rendered.findings.distinctMutexes, 1);
    if (wrapper.allocatesPerCall)
        EXPECT_GE(rendered.findings.allocations, static_cast<std::uint64_t>(rendered.calls));
}

INSTANTIATE_TEST_SUITE_P(Formats, ProbeSelfTest,
                         ::testing::Values(WrapperCase{ PluginFormat::VST3, "juce::JuceVST3Component::process", true },
                                           WrapperCase{ PluginFormat::LV2, "juce::lv2_client::LV2PluginInstance::run",
                                                        false }),
                         [](const auto& info) { return Hosting::FormatName(info.param.format).toStdString(); });
} // namespace
} // namespace Validator
