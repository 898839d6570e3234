/*
 * Prepares a hosted instance and renders audio through it offline. PrepareForOfflineRendering must
 * run before Render: it sets a matching mono or stereo layout, runs a silent block between two
 * prepareToPlay calls and flushes the message queue, so that the latency is known. Render then
 * pads the input by that latency when asked, cuts it into fixed blocks, and hands them to
 * RenderInBlocks with the bypass range clipped to the fed length. Finally it drops the latency
 * from the start of the output.
 */
#include "OfflineRender.h"

#include <algorithm>
#include <vector>

#include "BlockRender.h"
#include "MessageLoop.h"

namespace Hosting
{
namespace
{
juce::AudioChannelSet ChannelSetFor(int numChannels)
{
    // Any count but 1 maps to stereo, which is sound only because the caller rejects everything
    // but 1 and 2 first.
    return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}
} // namespace

bool PrepareForOfflineRendering(juce::AudioPluginInstance& instance, int numChannels, double sampleRate, int blockSize,
                                juce::String& error)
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
        error = instance.getName() + " refuses " + juce::String(numChannels == 1 ? "mono" : "stereo") + " in and out";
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
    juce::AudioBuffer<float> silence(
        std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock(silence, midi);
}

juce::AudioBuffer<float> Render(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                const RenderSettings& settings)
{
    const int numChannels = input.getNumChannels();
    const int inputLength = input.getNumSamples();
    // For example, with a latency of 128 and an input of 1000 samples, fed is 1128 long. A block
    // size of 512 gives blocks of 512, 512 and 104, and the output takes rendered samples 128 to
    // 1127.
    const int dropped = settings.compensateLatency ? instance.getLatencySamples() : 0;

    // The input, then zeros for as long as the latency that is dropped from the output's start.
    juce::AudioBuffer<float> fed(numChannels, inputLength + dropped);
    fed.clear();
    for (int channel = 0; channel < numChannels; ++channel)
        fed.copyFrom(channel, 0, input, channel, 0, inputLength);

    std::vector<int> blocks;
    for (int position = 0; position < fed.getNumSamples(); position += settings.blockSize)
        blocks.push_back(std::min(settings.blockSize, fed.getNumSamples() - position));

    // JUCE's VST3 host switches the plug-in's bypass parameter itself when processBlockBypassed is
    // called; its LV2 host does not, so the loop sets the parameter for both.
    if (auto* bypassParameter = instance.getBypassParameter())
        bypassParameter->setValueNotifyingHost(0.0f);
    // Clipping to the fed length keeps both ends of the 64-bit range within int before they are
    // narrowed.
    const auto bypassed = settings.bypassed.getIntersectionWith({ 0, fed.getNumSamples() });
    const auto rendered = RenderInBlocks(
        instance, fed, blocks, { static_cast<int>(bypassed.getStart()), static_cast<int>(bypassed.getEnd()) });

    juce::AudioBuffer<float> output(numChannels, inputLength);
    for (int channel = 0; channel < numChannels; ++channel)
        output.copyFrom(channel, 0, rendered, channel, dropped, inputLength);
    return output;
}
} // namespace Hosting
