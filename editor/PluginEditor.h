#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SorrowmillAudioProcessor;

class SorrowmillAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit SorrowmillAudioProcessorEditor(SorrowmillAudioProcessor& p);
    ~SorrowmillAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;

private:
    SorrowmillAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorrowmillAudioProcessorEditor)
};
