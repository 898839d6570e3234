#pragma once

#include <vector>

#include "PluginParameters.h"
#include "PluginProcessor.h"
#include "TestSignals.h"

// Runs one channel layout's worth of blocks through a processor and collects the output.
struct Render
{
    SorrowmillAudioProcessor& processor;
    int channels = 2;
    bool bypassed = false;

    // Processes `input` (the same signal on every channel) in blocks of the given sizes, cycling,
    // and returns the first channel's output.
    std::vector<float> operator()(const std::vector<float>& input, const std::vector<int>& blocks)
    {
        std::vector<float> output(input.size());
        juce::MidiBuffer midi;
        ForEachBlock(input.size(), blocks, [&](size_t pos, int n) {
            juce::AudioBuffer<float> buffer(channels, n);
            for (int c = 0; c < channels; ++c)
                std::copy(input.begin() + static_cast<long>(pos), input.begin() + static_cast<long>(pos) + n, buffer.getWritePointer(c));
            if (bypassed)
                processor.processBlockBypassed(buffer, midi);
            else
                processor.processBlock(buffer, midi);
            std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, output.begin() + static_cast<long>(pos));
        });
        return output;
    }
};
