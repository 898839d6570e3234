#pragma once

// Signals and checks on JUCE audio buffers, for the tests that feed a processor or a hosted
// plug-in whole buffers, built on TestSignals.h's plain-vector ones where they share the work.

#include <cstddef>
#include <string>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "TestSignals.h"

// TestSignals.h's white noise in every channel, each channel from its own seed: `seed` for the
// first, then `seed + 1` and on.
inline juce::AudioBuffer<float> Noise(int numChannels, int numSamples, float amplitude, unsigned seed)
{
    juce::AudioBuffer<float> noise(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto samples = Noise(static_cast<std::size_t>(numSamples), amplitude,
                                   seed + static_cast<unsigned>(channel));
        noise.copyFrom(channel, 0, samples.data(), numSamples);
    }
    return noise;
}

// The first sample of any channel that is NaN, infinite or (unless allowed) subnormal, described;
// empty when there is none.
inline std::string FirstUncleanSample(const juce::AudioBuffer<float>& audio,
                                      Subnormals subnormals = Subnormals::Unclean)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto unclean = FirstUncleanSample(audio.getReadPointer(channel),
                                                static_cast<std::size_t>(audio.getNumSamples()), subnormals);
        if (!unclean.empty())
            return "channel " + std::to_string(channel) + " " + unclean;
    }
    return {};
}
