#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "RealtimeProbe.h"
#include "TestBuffers.h"
#include "TestSignals.h"

// Test signals, block lengths, automation, the render loop and output checks shared by the
// validator's hosted and in-process checks.
namespace Validator
{
enum class Signal
{
    Noise,
    Silence,
    Impulses,
    FullScaleSquare
};

const char* SignalName(Signal signal);

// Stereo test signals. Noise is independent per channel with peaks of 0.5, below the limiter's
// threshold; the impulses are full-scale clicks every 1500 samples; the square wave alternates
// between +1 and -1 at 441 Hz of the given sample rate.
juce::AudioBuffer<float> MakeSignal(Signal signal, int numChannels, int numSamples, double sampleRate);

// The first sample where the two buffers differ in any bit, described; empty when they are equal.
std::string FirstDifference(const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual);

// Block lengths that cover numSamples: all of `size`, the last one shorter.
std::vector<int> FixedBlocks(int numSamples, int size);

// Block lengths that cover numSamples, changing from block to block between 1 and maxSize
// (a fixed pseudo-random walk, so a failure repeats).
std::vector<int> VaryingBlocks(int numSamples, int maxSize);

// A normalised value for host automation: often a range edge, otherwise anywhere.
float AutomationValue(juce::Random& random);

// Nothing inside the processor's audio callbacks may allocate, free or lock. (JUCE's format
// wrappers take the processor's callback lock around each callback, outside the watched functions.)
::testing::AssertionResult IsRealtimeSafe(const RealtimeProbe::Findings& findings, int calls);

struct Rendered
{
    juce::AudioBuffer<float> output;
    RealtimeProbe::Findings findings;
    int calls = 0;
};

// The shared block-by-block render (RenderInBlocks, with its bypass range) with each audio call
// watched by the probe. `beforeEachBlock`, where given, runs before each block, outside the
// probe's watch (the host's automation, say).
Rendered Render(juce::AudioProcessor& instance, const juce::AudioBuffer<float>& input, const std::vector<int>& blocks,
                juce::Range<int> bypassed = {}, const std::function<void()>& beforeEachBlock = {});
} // namespace Validator
