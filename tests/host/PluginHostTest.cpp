#include "HostTestSupport.h"

#include <functional>
#include <limits>

using Hosting::PluginFormat;

namespace
{
class BuiltPluginTest : public HostedPluginTest, public ::testing::WithParamInterface<PluginFormat>
{
};

TEST_P(BuiltPluginTest, LoadsHeadlessUnderItsName)
{
    const auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getName(), "Sorrowmill");
    EXPECT_FALSE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
}

// Looked up by name: the formats order the parameters differently and add their own bypass.
TEST_P(BuiltPluginTest, ExposesTheFiveParametersWithTheirRangesAndDefaults)
{
    const auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);

    for (const auto& expected : pluginParameters)
    {
        SCOPED_TRACE(expected.name);
        const auto* parameter = Hosting::FindParameter(*instance, expected.name);
        ASSERT_NE(parameter, nullptr);
        EXPECT_NEAR(Hosting::PlainMinimum(*parameter), expected.minimum, 1e-4);
        EXPECT_NEAR(Hosting::PlainMaximum(*parameter), expected.maximum, 1e-4);
        EXPECT_NEAR(Hosting::PlainDefault(*parameter), expected.defaultValue, 1e-4);
        EXPECT_NEAR(Hosting::PlainValue(*parameter), expected.defaultValue, 1e-4);
    }
}

TEST_P(BuiltPluginTest, SetsAParameterByItsPlainValue)
{
    const auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);
    auto* focus = Hosting::FindParameter(*instance, "Aether: Focus");
    ASSERT_NE(focus, nullptr);

    Hosting::SetPlainValue(*focus, 1.5f);

    EXPECT_NEAR(Hosting::PlainValue(*focus), 1.5f, 1e-5);
    EXPECT_NEAR(focus->getValue(), 0.75f, 1e-6);
}

// The plug-in adds no bypass parameter of its own; each format's wrapper supplies the host's.
TEST_P(BuiltPluginTest, HasTheHostBypassBesideItsOwnParameters)
{
    const auto instance = Load(GetParam());
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->getBypassParameter(), nullptr);
    EXPECT_EQ(instance->getBypassParameter(), Hosting::FindParameter(*instance, "Bypass"));
    EXPECT_EQ(instance->getParameters().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(HostFormats, BuiltPluginTest, ::testing::Values(PluginFormat::VST3, PluginFormat::LV2),
                         FormatTestName);

struct LayoutCase
{
    PluginFormat format;
    int inputChannels;
    int outputChannels;
    bool accepted;
};

std::string LayoutName(const LayoutCase& layout)
{
    return (Hosting::FormatName(layout.format) + "_" + juce::String(layout.inputChannels) + "in"
            + juce::String(layout.outputChannels) + "out")
        .toStdString();
}

void PrintTo(const LayoutCase& layout, std::ostream* stream) { *stream << LayoutName(layout); }

class BusLayoutTest : public HostedPluginTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(BusLayoutTest, AcceptsOnlyEqualMonoOrStereoBuses)
{
    const auto& layoutCase = GetParam();
    const auto instance = Load(layoutCase.format);
    ASSERT_NE(instance, nullptr);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(layoutCase.inputChannels));
    layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(layoutCase.outputChannels));
    EXPECT_EQ(instance->checkBusesLayoutSupported(layout), layoutCase.accepted);
}

// A VST3 host negotiates the layout with the plug-in. An LV2 plug-in has a fixed set of ports,
// written into its Turtle for the default stereo layout, so the LV2 offers stereo only.
INSTANTIATE_TEST_SUITE_P(
    HostLayouts, BusLayoutTest,
    ::testing::Values(LayoutCase{ PluginFormat::VST3, 1, 1, true }, LayoutCase{ PluginFormat::VST3, 2, 2, true },
                      LayoutCase{ PluginFormat::VST3, 1, 2, false }, LayoutCase{ PluginFormat::VST3, 2, 1, false },
                      LayoutCase{ PluginFormat::LV2, 2, 2, true }, LayoutCase{ PluginFormat::LV2, 1, 1, false },
                      LayoutCase{ PluginFormat::LV2, 1, 2, false }, LayoutCase{ PluginFormat::LV2, 2, 1, false }),
    [](const auto& info) { return LayoutName(info.param); });

struct ProcessingCase
{
    PluginFormat format;
    int channels;
};

std::string ProcessingName(const ProcessingCase& processing)
{
    return (Hosting::FormatName(processing.format) + (processing.channels == 1 ? "_mono" : "_stereo")).toStdString();
}

void PrintTo(const ProcessingCase& processing, std::ostream* stream) { *stream << ProcessingName(processing); }

class ProcessingTest : public HostedPluginTest, public ::testing::WithParamInterface<ProcessingCase>
{
protected:
    // Renders quiet noise long enough to show a few blocks past the reported latency.
    void RenderNoise(bool bypassed, int& latency, juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                     const std::function<void(juce::AudioPluginInstance&)>& adjust = {})
    {
        const auto [format, channels] = GetParam();
        const auto instance = LoadPrepared(format, channels);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getTotalNumInputChannels(), channels);
        EXPECT_EQ(instance->getTotalNumOutputChannels(), channels);
        if (adjust)
            adjust(*instance);
        Hosting::FlushMessages();

        latency = instance->getLatencySamples();
        ASSERT_GE(latency, 0);
        input = QuietNoise(channels, latency + 3 * 512 + 77, 1234);

        Hosting::RenderSettings settings;
        if (bypassed)
            settings.bypassed = { 0, std::numeric_limits<juce::int64>::max() };
        output = Hosting::Render(*instance, input, settings);
    }
};

// At the default settings the chain adds nothing and the limiter has nothing to do: what comes
// out is the input, later by the reported latency and under the small output trim.
TEST_P(ProcessingTest, DefaultSettingsGiveTheInputDelayedByTheReportedLatency)
{
    int latency = 0;
    juce::AudioBuffer<float> input, output;
    RenderNoise(false, latency, input, output);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(output.getNumChannels(), GetParam().channels);
    ASSERT_EQ(FirstUncleanSample(output, Subnormals::Allowed), "");

    const auto fit = FitDelayedCopy(output, input, latency);
    EXPECT_GE(fit.gain, 0.998);
    EXPECT_LE(fit.gain, 1.0);
    EXPECT_LT(fit.largestDifference, 1e-5);
}

// Under the host's bypass, from the first block on, the output is the dry input delayed by the
// reported latency, untrimmed, whatever the settings.
TEST_P(ProcessingTest, HostBypassGivesTheDryInputDelayedByTheReportedLatency)
{
    int latency = 0;
    juce::AudioBuffer<float> input, output;
    RenderNoise(true, latency, input, output, [](juce::AudioPluginInstance& instance) {
        SetParameter(instance, "Tooth", 45.0f);
        SetParameter(instance, "Aether", 4000.0f);
    });
    if (HasFatalFailure())
        return;
    ASSERT_EQ(FirstUncleanSample(output, Subnormals::Allowed), "");

    const auto fit = FitDelayedCopy(output, input, latency);
    EXPECT_NEAR(fit.gain, 1.0, 1e-6);
    EXPECT_LT(fit.largestDifference, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(HostFormats, ProcessingTest,
                         ::testing::Values(ProcessingCase{ PluginFormat::VST3, 1 },
                                           ProcessingCase{ PluginFormat::VST3, 2 },
                                           ProcessingCase{ PluginFormat::LV2, 2 }),
                         [](const auto& info) { return ProcessingName(info.param); });

class LatencyTest : public HostedPluginTest, public ::testing::WithParamInterface<double>
{
};

// The VST3 reports its latency through the message loop, the LV2 through its latency port after
// a block: once prepared for rendering, both report the same figure.
TEST_P(LatencyTest, BothFormatsReportTheSameLatency)
{
    const auto sampleRate = GetParam();
    const auto vst3 = LoadPrepared(PluginFormat::VST3, 2, sampleRate);
    const auto lv2 = LoadPrepared(PluginFormat::LV2, 2, sampleRate);
    ASSERT_NE(vst3, nullptr);
    ASSERT_NE(lv2, nullptr);
    EXPECT_EQ(vst3->getLatencySamples(), lv2->getLatencySamples());
}

INSTANTIATE_TEST_SUITE_P(HostSampleRates, LatencyTest, ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const auto& info) { return std::to_string((int)info.param) + "Hz"; });
} // namespace

namespace
{
// Both formats wrap the same processor: with the same settings they must render the same audio,
// and settings that change the sound must reach it through either wrapper.
TEST_F(HostedPluginTest, BothFormatsRenderTheSameAtTheSameSettings)
{
    const auto input = QuietNoise(2, 3 * 4096, 77);
    juce::AudioBuffer<float> rendered[2];
    int index = 0;
    for (const auto format : { PluginFormat::VST3, PluginFormat::LV2 })
    {
        SCOPED_TRACE(Hosting::FormatName(format).toStdString());
        const auto instance = LoadPrepared(format, 2);
        ASSERT_NE(instance, nullptr);
        SetParameter(*instance, "Tooth", 45.0f);
        SetParameter(*instance, "Cage", 7.0f);
        SetParameter(*instance, "Aether", 3000.0f);
        SetParameter(*instance, "Aether: Aspect", 0.2f);
        Hosting::FlushMessages();

        Hosting::RenderSettings settings;
        settings.compensateLatency = true;
        rendered[index++] = Hosting::Render(*instance, input, settings);
    }

    ASSERT_EQ(FirstUncleanSample(rendered[0], Subnormals::Allowed), "");
    const auto sameAsInput = FitDelayedCopy(rendered[0], input, 0);
    EXPECT_GT(sameAsInput.largestDifference, 0.01) << "the settings changed nothing";

    const auto vst3AgainstLV2 = FitDelayedCopy(rendered[1], rendered[0], 0);
    EXPECT_NEAR(vst3AgainstLV2.gain, 1.0, 1e-6);
    EXPECT_LT(vst3AgainstLV2.largestDifference, 1e-6);
}
} // namespace
