#pragma once

// Signals and checks on JUCE audio buffers, for the tests that feed a processor or a hosted
// plug-in whole buffers. (TestSignals.h has the plain-vector signals the JUCE-free tests use.)

#include <cmath>
#include <string>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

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

// Whether a subnormal sample counts against a buffer's being clean (NaN and infinity always do).
enum class Subnormals
{
    Unclean,
    Allowed
};

// The first sample that is NaN, infinite or (unless allowed) subnormal, described; empty when
// there is none.
inline std::string FirstUncleanSample(const juce::AudioBuffer<float>& audio, Subnormals subnormals = Subnormals::Unclean)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float value = audio.getSample(channel, i);
            const int kind = std::fpclassify(value);
            if (kind == FP_NAN || kind == FP_INFINITE || (kind == FP_SUBNORMAL && subnormals == Subnormals::Unclean))
                return "channel " + std::to_string(channel) + " sample " + std::to_string(i) + " is "
                       + (kind == FP_NAN ? "NaN" : kind == FP_INFINITE ? "infinite" : "subnormal") + " ("
                       + std::to_string(value) + ")";
        }
    return {};
}
