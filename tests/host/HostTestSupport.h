#pragma once

#include <memory>

#include <MessageLoop.h>
#include <OfflineRender.h>
#include <PluginState.h>

#include "HostedPluginFixture.h"
#include "TestBuffers.h"

// These tests host the plug-in binaries of this build through JUCE's VST3 and LV2 hosting, as a
// DAW would, without a window.

// Independent white noise per channel with peaks of 0.1: quiet enough that nothing in the chain
// limits it, and any shift or channel swap shows.
inline juce::AudioBuffer<float> QuietNoise(int numChannels, int numSamples, unsigned seed)
{
    return Noise(numChannels, numSamples, 0.1f, seed);
}

// How well the output matches gain × the input delayed by the given number of samples (zeros
// before the input starts): the least-squares gain and the largest remaining difference.
struct DelayedCopyFit
{
    double gain = 0.0;
    double largestDifference = 0.0;
};
DelayedCopyFit FitDelayedCopy(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay);
