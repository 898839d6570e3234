#include "HostTestSupport.h"

#include <cmath>

#include <juce_gui_basics/juce_gui_basics.h>

#include <Headless.h>

namespace
{
// JUCE's message system for the whole run, with the main thread as its message thread, as in a
// host. Hosting needs it; the VST3 host also delivers latency changes through it.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The editor tests start virtual displays of their own, in parallel with these.
        Hosting::StayOffImplicitDisplay();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
} // namespace

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::Load(Hosting::PluginFormat format, double sampleRate,
                                                                  int blockSize)
{
    juce::String error;
    auto instance = loader.Load(Hosting::BuiltPlugin(format), sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "loading the built " << Hosting::FormatName(format) << ": " << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::LoadPrepared(Hosting::PluginFormat format,
                                                                          int numChannels, double sampleRate,
                                                                          int blockSize)
{
    auto instance = Load(format, sampleRate, blockSize);
    if (instance == nullptr)
        return nullptr;
    juce::String error;
    if (!Hosting::PrepareForOfflineRendering(*instance, numChannels, sampleRate, blockSize, error))
    {
        ADD_FAILURE() << "preparing the " << Hosting::FormatName(format) << ": " << error;
        return nullptr;
    }
    return instance;
}

void Hosting::PrintTo(PluginFormat format, std::ostream* stream) { *stream << FormatName(format); }

std::string FormatTestName(const ::testing::TestParamInfo<Hosting::PluginFormat>& info)
{
    return Hosting::FormatName(info.param).toStdString();
}

void SetParameter(juce::AudioPluginInstance& instance, const juce::String& name, float plainValue)
{
    if (auto* parameter = Hosting::FindParameter(instance, name))
        Hosting::SetPlainValue(*parameter, plainValue);
    else
        ADD_FAILURE() << "no parameter named " << name;
}

juce::AudioBuffer<float> QuietNoise(int numChannels, int numSamples, juce::int64 seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> noise(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample(channel, i, 0.1f * (2.0f * random.nextFloat() - 1.0f));
    return noise;
}

bool AllFinite(const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite(audio.getSample(channel, i)))
                return false;
    return true;
}

DelayedCopyFit FitDelayedCopy(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay)
{
    const auto delayed = [&](int channel, int i) {
        return i >= delay && i - delay < input.getNumSamples() ? (double) input.getSample(channel, i - delay) : 0.0;
    };

    double crossEnergy = 0.0, inputEnergy = 0.0;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            crossEnergy += output.getSample(channel, i) * delayed(channel, i);
            inputEnergy += delayed(channel, i) * delayed(channel, i);
        }

    DelayedCopyFit fit;
    fit.gain = inputEnergy > 0.0 ? crossEnergy / inputEnergy : 0.0;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            fit.largestDifference = std::max(fit.largestDifference,
                                             std::abs(output.getSample(channel, i) - fit.gain * delayed(channel, i)));
    return fit;
}
