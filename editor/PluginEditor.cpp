#include "PluginEditor.h"

#include "PluginProcessor.h"

SorrowmillAudioProcessorEditor::SorrowmillAudioProcessorEditor(SorrowmillAudioProcessor& p)
    : AudioProcessorEditor(p), processorRef(p)
{
    setResizable(false, false);
    setSize(620, 451);
}

SorrowmillAudioProcessorEditor::~SorrowmillAudioProcessorEditor() = default;

void SorrowmillAudioProcessorEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colours::black); }
