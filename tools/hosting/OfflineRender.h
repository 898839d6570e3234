#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Offline rendering through a hosted plug-in, the way a DAW bounces a track: fixed host-sized
// blocks, the host's bypass switched per block, latency compensation only when asked for.
namespace Hosting
{
// Sets an input-equals-output layout of one or two channels, switches the instance to
// non-realtime processing and prepares it, so that every format reports its latency once this
// returns. Neither does after a single prepareToPlay: JUCE's VST3 host reads the latency before
// it activates the plug-in, which sets it only on activation and then announces it through its
// own message thread and the host's message loop; the LV2 host learns it from the latency port
// after a block has run. So one block of silence is processed, the instance is prepared afresh
// behind it (a plug-in prepared again starts from silence) and the message queue is flushed.
bool PrepareForOfflineRendering(juce::AudioPluginInstance& instance, int numChannels, double sampleRate, int blockSize,
                                juce::String& error);

// Runs one block of silence through all of the instance's channels. A host learns what the
// plug-in reports after a block (the LV2 host its latency, and parameter values that the plug-in
// changed itself, as on a state restore) only from the plug-in's output after one.
void ProcessSilentBlock(juce::AudioPluginInstance& instance, int blockSize = 512);

struct RenderSettings
{
    int blockSize = 512;

    // Samples of the fed signal (input followed by any padding) during which the host bypasses
    // the plug-in. Bypass is switched per block: a block is bypassed when its first sample lies
    // in the range.
    juce::Range<juce::int64> bypassed;

    // Drops the reported latency from the start of the output and feeds that many zeros after
    // the input, so that the output lines up with the input. Otherwise the output is the
    // plug-in's output for the input's duration, as it comes.
    bool compensateLatency = false;
};

// Runs the input through a prepared instance. The output has the input's channels and length.
juce::AudioBuffer<float> Render(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                const RenderSettings& settings);
} // namespace Hosting
