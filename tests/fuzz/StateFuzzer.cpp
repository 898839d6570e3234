// libFuzzer target: a saved state of any content restored into a fresh processor, which then
// processes audio. Whatever the block held, the restore leaves every parameter inside its range
// and the chain produces only clean samples (no NaN, infinity or subnormal) from clean input.
//
// Input layout: one byte choosing the sample rate and the block size, then the state block as the
// host would hand it over.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginProcessor.h"

namespace
{
// Low rates keep each run short: preparing clears the Aether delay lines' three seconds.
constexpr double sampleRates[] = { 8000.0, 11025.0, 16000.0, 22050.0 };
constexpr int blockSizes[] = { 1, 64, 333, 512, 1024, 4096, 8192, 30000 };

void Fail(const char* what, double value)
{
    std::fprintf(stderr, "state fuzzer: %s (%g)\n", what, value);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The processor's parameters and JUCE's strings expect JUCE's message system, as in a host.
    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const double sampleRate = sampleRates[data[0] & 3];
    const int blockSize = blockSizes[(data[0] >> 2) & 7];

    SorrowmillAudioProcessor processor;
    processor.setStateInformation(data + 1, static_cast<int>(size - 1));

    for (auto* parameter : { processor.toothParam, processor.cageParam, processor.aetherParam,
                             processor.aetherFocusParam, processor.aetherAspectParam })
    {
        const float value = parameter->get();
        const auto& range = parameter->getNormalisableRange();
        if (!(value >= range.start && value <= range.end))
            Fail("a restored value outside its parameter's range", value);
    }

    // Long enough for the rotators' first frames to reach the output, past the latency.
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    const int numSamples = processor.getLatencySamples() + 1500;

    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random(static_cast<juce::int64>(size));
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int length = std::min(blockSize, numSamples - done);
        block.setSize(2, length, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                block.setSample(channel, i, ((done + i) / 50) % 2 == 0 ? random.nextFloat() : -1.0f);

        processor.processBlock(block, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const float y = block.getSample(channel, i);
                if (!std::isfinite(y) || std::fpclassify(y) == FP_SUBNORMAL)
                    Fail("an unclean output sample", y);
            }
    }
    return 0;
}
