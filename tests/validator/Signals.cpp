/*
 * Builds the test signals and block-length lists, compares rendered buffers bit for bit, and runs
 * the block-by-block render with each audio call under the realtime probe. MakeSignal and the
 * block lists feed Render, which adds the probe's findings and a call count to the output for
 * IsRealtimeSafe to judge.
 */
#include "Signals.h"

#include "BlockRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Validator
{
const char* SignalName(Signal signal)
{
    switch (signal)
    {
        case Signal::Noise: return "noise";
        case Signal::Silence: return "silence";
        case Signal::Impulses: return "impulses";
        case Signal::FullScaleSquare: return "full-scale square";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return "?";
}

juce::AudioBuffer<float> MakeSignal(Signal signal, int numChannels, int numSamples, double sampleRate)
{
    if (signal == Signal::Noise)
        return Noise(numChannels, numSamples, 0.5f, 20240611);

    juce::AudioBuffer<float> audio(numChannels, numSamples);
    audio.clear();
    // At 48000 Hz this is 48000 / 441 / 2 = 54 samples, a 108-sample period; the floor of 1 keeps
    // very low rates from dividing by zero.
    const int halfPeriod = std::max(1, static_cast<int>(sampleRate / 441.0 / 2.0));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = audio.getWritePointer(channel);
        for (int i = 0; i < numSamples; ++i)
        {
            switch (signal)
            {
                case Signal::Noise:
                // Noise already returned above; it is listed only so the switch covers every
                // enumerator.
                case Signal::Silence: break;
                // The 700 offset staggers channels: channel 0 clicks at 0, 1500, …; channel 1 at
                // 800, 2300, ….
                case Signal::Impulses: samples[i] = (i + 700 * channel) % 1500 == 0 ? 1.0f : 0.0f; break;
                case Signal::FullScaleSquare: samples[i] = (i / halfPeriod) % 2 == 0 ? 1.0f : -1.0f; break;
            }
        }
    }
    return audio;
}

std::string FirstDifference(const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    if (expected.getNumChannels() != actual.getNumChannels() || expected.getNumSamples() != actual.getNumSamples())
        return "the buffers differ in shape";

    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const float a = expected.getSample(channel, i);
            const float b = actual.getSample(channel, i);
            // Comparing bytes rather than with == tells -0 from +0 and makes equal NaNs match.
            if (std::memcmp(&a, &b, sizeof a) != 0)
                return "channel " + std::to_string(channel) + " sample " + std::to_string(i) + ": expected "
                       + juce::String(a, 9).toStdString() + ", got " + juce::String(b, 9).toStdString();
        }
    return {};
}

std::vector<int> FixedBlocks(int numSamples, int size) { return CycledBlocks(numSamples, { size }); }

std::vector<int> VaryingBlocks(int numSamples, int maxSize)
{
    // Small, odd, power-of-two and largest sizes, in a shuffled order.
    std::vector<int> sizes = { 1, maxSize, 7, 64, maxSize - 1, 2, 333, maxSize / 2 + 1, 31, 1000, 5, maxSize / 3 };
    for (auto& size : sizes)
        size = std::clamp(size, 1, maxSize);
    return CycledBlocks(numSamples, sizes);
}

float AutomationValue(juce::Random& random)
{
    const int choice = random.nextInt(8);
    // A choice of 0 or 1 out of eight each picks an edge, so each edge comes up about one time in
    // eight.
    return choice == 0 ? 0.0f : choice == 1 ? 1.0f : random.nextFloat();
}

::testing::AssertionResult IsRealtimeSafe(const RealtimeProbe::Findings& findings, int calls)
{
    // distinctMutexes only appears in the message; it does not decide pass or fail.
    if (findings.allocations == 0 && findings.deallocations == 0 && findings.locks == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "over " << calls << " audio calls: " << findings.allocations
                                         << " allocations, " << findings.deallocations << " releases, "
                                         << findings.locks << " locks on " << findings.distinctMutexes << " mutexes\n"
                                         << findings.Describe();
}

Rendered Render(juce::AudioProcessor& instance, const juce::AudioBuffer<float>& input, const std::vector<int>& blocks,
                juce::Range<int> bypassed, const std::function<void()>& beforeEachBlock)
{
    Rendered result;
    result.output = RenderInBlocks(instance, input, blocks, bypassed, [&](auto&& processBlock) {
        if (beforeEachBlock)
            beforeEachBlock();
        {
            // The scope covers only processBlock, so the work done by beforeEachBlock is never
            // counted.
            RealtimeProbe::Scope probe;
            processBlock();
            RealtimeProbe::Accumulate(result.findings, probe.Seen());
        }
        ++result.calls;
    });
    return result;
}
} // namespace Validator
