#include "HostedPlugin.h"

#include <algorithm>

namespace Validator
{
std::unique_ptr<juce::AudioPluginInstance> WatchedPluginTest::Load(PluginFormat format, double sampleRate,
                                                                   int blockSize)
{
    auto instance = HostedPluginTest::Load(format, sampleRate, blockSize);
    // What the processor's audio callbacks do counts; the host's side of each call and the format
    // wrapper's code around the callback are JUCE's.
    if (instance != nullptr)
        EXPECT_GE(RealtimeProbe::WatchFunctions("Sorrowmill", "SorrowmillAudioProcessor::processBlock"), 2)
            << "the plug-in's processBlock was not found in its symbol table";
    return instance;
}

void Prepare(juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize, int numChannels,
             bool releaseFirst)
{
    // JUCE's VST3 host skips a prepareToPlay with the rate and block size it already has, unless
    // the instance was released in between.
    if (releaseFirst)
        instance.releaseResources();

    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    EXPECT_TRUE(instance.setBusesLayout(layout));
    instance.setNonRealtime(false);
    instance.prepareToPlay(sampleRate, maximumBlockSize);
    Hosting::FlushMessages();
}

int ExpectedLatency(double sampleRate)
{
    const auto lookahead = static_cast<int>(sampleRate * static_cast<double>(0.001f));
    return 4096 + 1024 + std::min(lookahead, 128);
}

int ReportedLatency(juce::AudioPluginInstance& instance, int expected)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (instance.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
        Hosting::FlushMessages(100);
    return instance.getLatencySamples();
}
} // namespace Validator
