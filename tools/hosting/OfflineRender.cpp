#include "OfflineRender.h"

#include <algorithm>

#include "MessageLoop.h"

namespace Hosting
{
namespace
{
juce::AudioChannelSet ChannelSetFor(int numChannels)
{
    return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}
} // namespace

bool PrepareForOfflineRendering(juce::AudioPluginInstance& instance, int numChannels, double sampleRate,
                                int blockSize, juce::String& error)
{
    if (numChannels != 1 && numChannels != 2)
    {
        error = "only mono and stereo audio can be rendered, not " + juce::String(numChannels) + " channels";
        return false;
    }

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(ChannelSetFor(numChannels));
    layout.outputBuses.add(ChannelSetFor(numChannels));
    if (!instance.setBusesLayout(layout))
    {
        error = instance.getName() + " refuses " + juce::String(numChannels == 1 ? "mono" : "stereo")
              + " in and out";
        return false;
    }

    instance.setNonRealtime(true);
    instance.prepareToPlay(sampleRate, blockSize);
    ProcessSilentBlock(instance, blockSize);
    instance.releaseResources();
    instance.prepareToPlay(sampleRate, blockSize);

    if (!FlushMessages())
    {
        error = instance.getName() + " kept the message loop busy";
        return false;
    }
    return true;
}

void ProcessSilentBlock(juce::AudioPluginInstance& instance, int blockSize)
{
    juce::AudioBuffer<float> silence(std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                     blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock(silence, midi);
}

juce::AudioBuffer<float> Render(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                const RenderSettings& settings)
{
    const int numChannels = input.getNumChannels();
    const juce::int64 inputLength = input.getNumSamples();
    const juce::int64 dropped = settings.compensateLatency ? instance.getLatencySamples() : 0;
    const juce::int64 fedLength = inputLength + dropped;

    juce::AudioBuffer<float> output(numChannels, input.getNumSamples());
    output.clear();

    juce::AudioBuffer<float> block(numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    auto* bypassParameter = instance.getBypassParameter();
    bool bypassing = false;
    if (bypassParameter != nullptr)
        bypassParameter->setValueNotifyingHost(0.0f);

    for (juce::int64 position = 0; position < fedLength; position += block.getNumSamples())
    {
        const int length = (int) std::min<juce::int64>(settings.blockSize, fedLength - position);
        block.setSize(numChannels, length, false, false, true);
        block.clear();

        // The input, then zeros.
        if (position < inputLength)
        {
            const int fromInput = (int) std::min<juce::int64>(length, inputLength - position);
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom(channel, 0, input, channel, (int) position, fromInput);
        }

        // JUCE's VST3 host switches the plug-in's bypass parameter itself when processBlockBypassed
        // is called; its LV2 host does not, so the parameter is set here for both.
        const bool bypass = settings.bypassed.contains(position);
        if (bypassParameter != nullptr && bypass != bypassing)
            bypassParameter->setValueNotifyingHost(bypass ? 1.0f : 0.0f);
        bypassing = bypass;

        midi.clear();
        if (bypass)
            instance.processBlockBypassed(block, midi);
        else
            instance.processBlock(block, midi);

        // Output sample i belongs at position + i - dropped.
        const juce::int64 first = std::max<juce::int64>(position, dropped);
        const juce::int64 last = std::min<juce::int64>(position + length, dropped + inputLength);
        if (first < last)
            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom(channel, (int) (first - dropped), block, channel, (int) (first - position),
                                (int) (last - first));
    }
    return output;
}
} // namespace Hosting
