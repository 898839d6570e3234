#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <MessageLoop.h>
#include <PluginState.h>

#include "HostedPluginFixture.h"
#include "RealtimeProbe.h"
#include "Signals.h"

// The validator's view of a built plug-in: loaded from its bundle through JUCE's VST3 or LV2
// hosting, driven as a DAW drives it, with the audio calls watched by the realtime probe.
namespace Validator
{
using Hosting::PluginFormat;

class WatchedPluginTest : public HostedPluginTest
{
protected:
    // The shared fixture's load, and the probe set to watch the loaded plug-in's processBlock.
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
} // namespace Validator
