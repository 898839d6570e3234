#pragma once

#include <array>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Limiter.h"
#include "OnePoleSmoother.h"

namespace PVOC
{
class Rotate;
}
class BasicDelay;
class FractionalDelay;

// The plug-in's audio processor: two buses, five parameters, the per-channel signal chain and the
// saved state. The chain objects are rebuilt for two channels on every prepareToPlay.
class SorrowmillAudioProcessor : public juce::AudioProcessor
{
public:
    SorrowmillAudioProcessor();
    ~SorrowmillAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    enum class BypassState
    {
        Bypassed = 0,
        Active = 1
    };

    juce::AudioParameterFloat* toothParam = nullptr;
    juce::AudioParameterFloat* cageParam = nullptr;
    juce::AudioParameterFloat* aetherParam = nullptr;
    juce::AudioParameterFloat* aetherFocusParam = nullptr;
    juce::AudioParameterFloat* aetherAspectParam = nullptr;

    // The editor's help toggle, kept here so it survives from one editor to the next; not saved.
    bool helpOverlayEnabled = false;

    std::vector<float> aetherUpScratch;
    std::vector<float> aetherDownScratch;
    std::vector<float> toothDryScratch;
    std::vector<float> bypassDryScratch;

    std::array<std::shared_ptr<PVOC::Rotate>, 2> mainRotators;
    std::array<std::shared_ptr<PVOC::Rotate>, 2> upRotators;
    std::array<std::shared_ptr<PVOC::Rotate>, 2> downRotators;
    std::array<std::shared_ptr<FractionalDelay>, 2> aetherUpDelays;
    std::array<std::shared_ptr<FractionalDelay>, 2> aetherDownDelays;
    std::array<OnePoleSmoother, 2> aetherLevelSmoothers;
    std::array<OnePoleSmoother, 2> toothMixSmoothers;
    std::array<std::shared_ptr<Limiter>, 2> limiters;
    std::array<std::shared_ptr<BasicDelay>, 2> toothDryDelays;
    std::array<std::shared_ptr<BasicDelay>, 2> bypassDryDelays;
    std::array<OnePoleSmoother, 2> bypassSmoothers;

private:
    // What the parameters and the bypass state ask of one block.
    struct BlockSettings
    {
        float ratio;       // the main rotator's ratio; the Aether rotators turn above and below it
        float toothAmount; // share of the rotated signal against the dry copy
        float cage;
        float aetherDelay; // in samples; the lower copy lies twice as far back
        float aetherShift; // the Aether rotators' ratio offset
        float aetherLevel;
        float bypass; // 0 active, 1 bypassed
    };

    void processBlockInternal(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, BypassState state);
    // One channel's stages up to the limiter: splitInput, mixTooth, addAetherLayer.
    void processChannel(size_t channel, float* samples, int numSamples, const BlockSettings& settings);

    // The stages of the chain, in the order a block runs through them.
    void splitInput(size_t channel, float* samples, int numSamples);
    void mixTooth(size_t channel, float* samples, int numSamples, const BlockSettings& settings);
    void addAetherLayer(size_t channel, float* samples, int numSamples, const BlockSettings& settings);
    // Both channels' limiters, then each channel's crossfadeToBypass; right is null for mono.
    void limitTrimAndBypass(float* left, float* right, int numSamples, float bypass);
    // Trims one channel and crossfades it toward its delayed dry copy by the bypass amount.
    void crossfadeToBypass(size_t channel, float* samples, int numSamples, float bypass);

    // The channel's stretch of bypassDryScratch.
    float* bypassDryOf(size_t channel);
    void announceParameterValuesToLV2Host();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorrowmillAudioProcessor)
};
