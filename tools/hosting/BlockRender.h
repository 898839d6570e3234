#pragma once

#include <algorithm>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// Runs the input through a processor (the plug-in's own, or a hosted instance) in blocks of the
// given lengths, as a host's audio thread calls it, and returns what comes out: the input's
// channels and length. A block whose first sample lies in `bypassed` runs under the host's bypass,
// as a DAW does it: the bypass parameter, where there is one, set and processBlockBypassed called.
// `call(processBlock)` makes each audio call, so that a test can act around it (watch it, automate
// before it); by default it just calls.
struct CallDirectly
{
    template <typename ProcessBlock>
    void operator()(ProcessBlock&& processBlock) const
    {
        processBlock();
    }
};

template <typename Call = CallDirectly>
juce::AudioBuffer<float> RenderInBlocks(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                        const std::vector<int>& blocks, juce::Range<int> bypassed = {},
                                        Call&& call = {})
{
    auto* bypass = processor.getBypassParameter();
    const int numChannels = input.getNumChannels();
    juce::AudioBuffer<float> output(numChannels, input.getNumSamples());

    // The audio calls see blocks in storage made beforehand, and a MIDI buffer with room.
    const int largest = blocks.empty() ? 0 : *std::max_element(blocks.begin(), blocks.end());
    juce::AudioBuffer<float> storage(numChannels, largest);
    juce::MidiBuffer midi;
    midi.ensureSize(256);

    int position = 0;
    for (const int length : blocks)
    {
        juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), numChannels, length);
        for (int channel = 0; channel < numChannels; ++channel)
            block.copyFrom(channel, 0, input, channel, position, length);

        const bool bypassBlock = bypassed.contains(position);
        if (bypass != nullptr && bypassBlock != (bypass->getValue() >= 0.5f))
            bypass->setValue(bypassBlock ? 1.0f : 0.0f);
        call([&] {
            if (bypassBlock)
                processor.processBlockBypassed(block, midi);
            else
                processor.processBlock(block, midi);
        });
        midi.clear();

        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom(channel, position, block, channel, 0, length);
        position += length;
    }
    return output;
}
