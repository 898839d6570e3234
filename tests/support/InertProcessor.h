#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parts of a processor that a test's stand-in has no use for: no editor, no MIDI, no tail,
// one unnamed program and no state. A stand-in derives from this (over juce::AudioProcessor, or
// over juce::AudioPluginInstance where it plays a hosted plug-in) and writes only what it shows.
template <typename Base = juce::AudioProcessor>
class InertProcessor : public Base
{
public:
    using Base::Base;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};
