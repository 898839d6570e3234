#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MessageLoop.h>
#include <PluginState.h>

#include "HostedPluginFixture.h"
#include "RealtimeProbe.h"

// The validator's view of a built plug-in: loaded from its bundle through JUCE's VST3 or LV2
// hosting, driven as a DAW drives it, with the audio calls watched by the realtime probe.
namespace Validator
{
using Hosting::PluginFormat;

class HostedPluginTest : public HostedPluginFixture
{
protected:
    // The fixture's load, and the probe set to watch the loaded plug-in's processBlock.
    std::unique_ptr<juce::AudioPluginInstance> Load(PluginFormat format, double sampleRate = 44100.0,
                                                    int blockSize = 512);
};

// Stereo (or mono) in and out, realtime mode, prepared from scratch (released first, unless
// asked not to); then whatever the format delivers through the message loop (a VST3's new
// latency) is delivered.
void Prepare(juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize, int numChannels = 2,
             bool releaseFirst = true);

// The latency that the plug-in reports for a sample rate: the rotator's frame plus hop and the
// limiter's look-ahead of 1 ms, at most 128 samples.
int ExpectedLatency(double sampleRate);

// The latency the host knows, once it has had time to learn the expected one (a VST3 reports a
// change through the message loop, which a busy machine may deliver late): the expected value, or
// whatever the host holds after ten seconds.
int ReportedLatency(juce::AudioPluginInstance& instance, int expected);

struct Rendered
{
    juce::AudioBuffer<float> output;
    RealtimeProbe::Findings findings;
    int calls = 0;
};

// Runs the input through the instance in blocks of the given lengths, each processBlock call
// watched by the probe. A block whose first sample lies in `bypassed` runs under the host's bypass,
// as a DAW does it: the bypass parameter set and processBlockBypassed called.
Rendered Render(juce::AudioProcessor& instance, const juce::AudioBuffer<float>& input, const std::vector<int>& blocks,
                juce::Range<int> bypassed = {});
} // namespace Validator
