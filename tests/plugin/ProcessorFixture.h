#pragma once

#include <vector>

#include "BlockRender.h"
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
        const int length = static_cast<int>(input.size());
        juce::AudioBuffer<float> buffer(channels, length);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input.data(), length);
        const auto output = RenderInBlocks(processor, buffer, CycledBlocks(length, blocks),
                                           bypassed ? juce::Range<int>(0, length) : juce::Range<int>());
        return std::vector<float>(output.getReadPointer(0), output.getReadPointer(0) + length);
    }
};
