#pragma once

// Signals and checks on JUCE audio buffers, for the tests that feed a processor or a hosted
// plug-in whole buffers, built on TestSignals.h's plain-vector ones where they share the work.

#include <cstddef>
#include <string>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "TestSignals.h"

// White noise, uniform in [-amplitude, amplitude], independent per channel: one juce::Random
// seeded with `seed` draws the first channel's samples, then the next channel's.
inline juce::AudioBuffer<float> Noise(int numChannels, int numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> noise(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample(channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return noise;
}

// The first sample of any channel that is NaN, infinite or (unless allowed) subnormal, described;
// empty when there is none.
inline std::string FirstUncleanSample(const juce::AudioBuffer<float>& audio, Subnormals subnormals = Subnormals::Unclean)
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
