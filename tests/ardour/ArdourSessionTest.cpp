#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <IPPWrapper.h>
#include <MessageLoop.h>

#include "ArdourSession.h"
#include "HostTestSupport.h"
#include "TestSignals.h"

// The built plug-ins in a real DAW: Ardour 7, headless, inserts Sorrowmill on a stereo track,
// reports its latency, bounces the track, saves the session and brings the plug-in back with its
// settings when a fresh Ardour opens the session again.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int reportedLatency = 5168; // one frame plus one hop, and 1 ms of limiter look-ahead
constexpr int inputLength = 48000;    // a second: many frames past the latency

// Three partials over quiet noise, different in each channel: turning the partials moves peaks
// that a spectrum shows (white noise alone would look the same turned or not).
constexpr std::size_t partialsPerChannel = 3;
juce::AudioBuffer<float> TestInput()
{
    auto input = QuietNoise(2, inputLength, 15);
    const double partials[2][partialsPerChannel] = { { 220.0, 1250.0, 3100.0 }, { 330.0, 1700.0, 5200.0 } };
    for (int channel = 0; channel < 2; ++channel)
    {
        input.applyGain(channel, 0, inputLength, 0.1f);
        for (double frequency : partials[channel])
        {
            const auto sine = Sine((std::size_t)inputLength, frequency, sampleRate, 0.1f);
            input.addFrom(channel, 0, sine.data(), inputLength);
        }
    }
    return input;
}

// The power spectrum of each channel, averaged over half-overlapping Hann-windowed frames.
std::vector<std::vector<double>> AveragePowerSpectra(const juce::AudioBuffer<float>& audio)
{
    constexpr int order = 12;
    constexpr int frameLength = 1 << order;
    FFTSpec_R_32f* spec = nullptr;
    unsigned char* buffer = nullptr;
    IPP::FFT::Init(&spec, order, &buffer);

    std::vector<float> window(frameLength), frame(frameLength), spectrum(frameLength + 2);
    for (int i = 0; i < frameLength; ++i)
        window[(std::size_t)i] = (float)(0.5 - 0.5 * std::cos(2.0 * M_PI * i / frameLength));

    std::vector<std::vector<double>> spectra;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        std::vector<double> power(frameLength / 2 + 1, 0.0);
        for (int start = 0; start + frameLength <= audio.getNumSamples(); start += frameLength / 2)
        {
            IPP::Mul(frameLength, audio.getReadPointer(channel, start), window.data(), frame.data());
            IPP::FFT::Forward(frame.data(), spectrum.data(), spec, buffer);
            for (std::size_t k = 0; k < power.size(); ++k)
                power[k] += (double)spectrum[2 * k] * spectrum[2 * k]
                            + (double)spectrum[2 * k + 1] * spectrum[2 * k + 1];
        }
        spectra.push_back(std::move(power));
    }
    IPP::FFT::Destroy(spec, buffer);
    return spectra;
}

// The bins of the strongest spectral peaks of one channel, lowest first.
std::vector<int> StrongestPeaks(const std::vector<double>& power, std::size_t count)
{
    std::vector<int> peaks;
    for (int k = 1; k + 1 < (int)power.size(); ++k)
        if (power[(std::size_t)k] > power[(std::size_t)k - 1] && power[(std::size_t)k] >= power[(std::size_t)k + 1])
            peaks.push_back(k);
    std::sort(peaks.begin(), peaks.end(), [&](int a, int b) { return power[(std::size_t)a] > power[(std::size_t)b]; });
    peaks.resize(std::min(peaks.size(), count));
    std::sort(peaks.begin(), peaks.end());
    return peaks;
}

// Whether two signals have their partials in the same places: in every channel, the strongest
// peaks (as many as the input has partials) lie within a bin of each other, and the overall level
// agrees within 3 dB. Levels of single peaks are left out: where turned partials land close
// together they add with phases that depend on the rotators' running phase.
::testing::AssertionResult SamePartials(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const auto spectraA = AveragePowerSpectra(a);
    const auto spectraB = AveragePowerSpectra(b);
    for (std::size_t channel = 0; channel < spectraA.size(); ++channel)
    {
        const auto peaksA = StrongestPeaks(spectraA[channel], partialsPerChannel);
        const auto peaksB = StrongestPeaks(spectraB[channel], partialsPerChannel);
        if (peaksA.size() != peaksB.size())
            return ::testing::AssertionFailure()
                   << "channel " << channel << ": " << peaksA.size() << " peaks against " << peaksB.size();
        for (std::size_t i = 0; i < peaksA.size(); ++i)
            if (std::abs(peaksA[i] - peaksB[i]) > 1)
                return ::testing::AssertionFailure() << "channel " << channel << ": peak " << i << " at bin "
                                                     << peaksA[i] << " against " << peaksB[i];
        const auto total = [](const std::vector<double>& power) {
            return std::accumulate(power.begin(), power.end(), 0.0);
        };
        const auto levelDifference = 10.0 * std::log10(total(spectraA[channel]) / total(spectraB[channel]));
        if (std::abs(levelDifference) > 3.0)
            return ::testing::AssertionFailure()
                   << "channel " << channel << ": levels " << levelDifference << " dB apart";
    }
    return ::testing::AssertionSuccess();
}

float LargestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        largest = std::max(largest, MaxAbsDifference(a.getReadPointer(channel), b.getReadPointer(channel),
                                                     (std::size_t)a.getNumSamples()));
    return largest;
}

// The number that a script printed on a line "<label> <number>"; -1 if there is none.
int PrintedNumber(const juce::String& output, const juce::String& label)
{
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.startsWith(label + " "))
            return line.fromFirstOccurrenceOf(" ", false, false).getIntValue();
    return -1;
}

struct SessionCase
{
    const char* name;
    Hosting::PluginFormat format;
    float tooth;
    float cage;
};

void PrintTo(const SessionCase& sessionCase, std::ostream* stream) { *stream << sessionCase.name; }

class ArdourSessionTest : public HostedPluginTest, public ::testing::WithParamInterface<SessionCase>
{
protected:
    // Our own offline bounce of the input through the same format at the case's settings,
    // latency compensated as Ardour compensates it.
    juce::AudioBuffer<float> OwnRender(const juce::AudioBuffer<float>& input)
    {
        const auto& sessionCase = GetParam();
        auto instance = LoadPrepared(sessionCase.format, input.getNumChannels(), sampleRate);
        if (instance == nullptr)
            return {};
        EXPECT_EQ(instance->getLatencySamples(), reportedLatency);
        SetParameter(*instance, "Tooth", sessionCase.tooth);
        SetParameter(*instance, "Cage", sessionCase.cage);
        Hosting::FlushMessages();
        Hosting::RenderSettings settings;
        settings.compensateLatency = true;
        return Hosting::Render(*instance, input, settings);
    }

    // Inserts the plug-in at the top of the track, sets Tooth and Cage through Ardour's controls
    // (the VST3's read 0 to 1, the LV2's plain values) and saves the session.
    juce::String InsertScript() const
    {
        const auto& sessionCase = GetParam();
        const auto lv2 = sessionCase.format == Hosting::PluginFormat::LV2;
        juce::String values;
        for (const auto& [name, value] : { std::pair<juce::String, float>{ "Tooth", sessionCase.tooth },
                                           std::pair<juce::String, float>{ "Cage", sessionCase.cage } })
        {
            const auto& range = *std::find_if(std::begin(pluginParameters), std::end(pluginParameters),
                                              [&](const ParameterInfo& p) { return name == p.name; });
            const auto control = lv2 ? "property-" + Hosting::BuiltLV2().lv2Uri + ":" + name : name;
            const auto controlValue = lv2 ? value : (value - range.minimum) / (range.maximum - range.minimum);
            values << "[" << LuaString(control) << "] = " << juce::String(controlValue, 9) << ", ";
        }
        return "local proc = ARDOUR.LuaAPI.new_plugin(Session, \"Sorrowmill\", ARDOUR.PluginType."
               + juce::String(lv2 ? "LV2" : "VST3")
               + ", \"\")\n"
                 "assert(not proc:isnil(), \"Ardour does not know the plug-in\")\n"
                 "assert(Session:route_by_name(\"Track\"):add_processor_by_index(proc, 0, nil, true) == 0, \"cannot "
                 "insert the plug-in\")\n"
                 "local values = { "
               + values
               + "}\n"
                 "local set = 0\n"
                 "local automatable = proc:to_automatable()\n"
                 "for parameter in automatable:all_automatable_params():iter() do\n"
                 "  local control = automatable:automation_control(parameter, false)\n"
                 "  if values[control:name()] then\n"
                 "    control:set_value(values[control:name()], PBD.GroupControlDisposition.NoGroup)\n"
                 "    set = set + 1\n"
                 "  end\n"
                 "end\n"
                 "print(\"set \" .. set)\n"
                 // An LV2 plug-in takes property values as messages in its next cycles.
                 "ARDOUR.LuaAPI.wait_for_process_callback(8, 5000)\n"
                 "print(\"latency \" .. proc:signal_latency())\n"
                 "Session:save_state(\"\", false, false, false, false, false)\n"
                 "print(\"saved 1\")\n";
    }

    // Checks Ardour's bounce against our own.
    void ExpectSameAsOwnRender(const juce::AudioBuffer<float>& exported, const juce::AudioBuffer<float>& rendered,
                               const juce::AudioBuffer<float>& input)
    {
        ASSERT_EQ(exported.getNumChannels(), rendered.getNumChannels());
        ASSERT_EQ(exported.getNumSamples(), rendered.getNumSamples());
        ASSERT_EQ(FirstUncleanSample(exported, Subnormals::Allowed), "");
        if (GetParam().tooth == 0.0f)
        {
            // Nothing turns: the output is the delayed input, trimmed, the same sample for sample
            // however much the host played before.
            EXPECT_EQ(LargestDifference(exported, rendered), 0.0f);
        }
        else
        {
            // The rotators' running phase depends on how much the host had played before the
            // bounce, so the samples differ; the partials must land in the same places.
            EXPECT_TRUE(SamePartials(exported, rendered));
            EXPECT_FALSE(SamePartials(input, rendered)) << "the settings turn no partial";
        }
    }
};

TEST_P(ArdourSessionTest, BouncesLikeOurRenderAndComesBackWithItsSettings)
{
    const auto input = TestInput();
    const auto rendered = OwnRender(input);
    ASSERT_EQ(rendered.getNumSamples(), inputLength);

    ArdourSession ardour(sampleRate);
    ASSERT_EQ(ardour.SetUpError(), "");
    ASSERT_EQ(ardour.Create(input), "");

    const auto inserted = ardour.RunWithSession(InsertScript());
    ASSERT_EQ(PrintedNumber(inserted.output, "saved"), 1) << inserted.output;
    EXPECT_EQ(PrintedNumber(inserted.output, "set"), 2) << inserted.output;
    EXPECT_EQ(PrintedNumber(inserted.output, "latency"), reportedLatency) << inserted.output;

    juce::AudioBuffer<float> exported;
    ASSERT_EQ(ardour.Export(exported), "");
    ExpectSameAsOwnRender(exported, rendered, input);

    // A fresh Ardour restores the plug-in from the saved session: its latency, and its settings,
    // which only its output shows (Ardour's own LV2 controls are not told the restored values).
    const auto reopened = ardour.RunWithSession("local proc = Session:route_by_name(\"Track\"):nth_plugin(0)\n"
                                                "assert(not proc:isnil(), \"the plug-in is gone\")\n"
                                                "print(\"latency \" .. proc:signal_latency())\n");
    EXPECT_EQ(PrintedNumber(reopened.output, "latency"), reportedLatency) << reopened.output;

    ASSERT_EQ(ardour.Export(exported), "");
    ExpectSameAsOwnRender(exported, rendered, input);
}

INSTANTIATE_TEST_SUITE_P(Ardour, ArdourSessionTest,
                         ::testing::Values(SessionCase{ "VST3AtToothZero", Hosting::PluginFormat::VST3, 0.0f, 5.0f },
                                           SessionCase{ "LV2AtToothZero", Hosting::PluginFormat::LV2, 0.0f, 5.0f },
                                           SessionCase{ "VST3Turned", Hosting::PluginFormat::VST3, 45.0f, 5.0f },
                                           SessionCase{ "LV2Turned", Hosting::PluginFormat::LV2, -60.0f, 9.0f }),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
