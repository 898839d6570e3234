#include "HostTestSupport.h"

#include <cmath>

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
