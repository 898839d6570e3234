#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameters of a hosted plug-in, addressed the way a user names them. The formats list them in
// different orders and add parameters of their own (VST3 a "Bypass", LV2 the inverted "enabled"
// port), so a parameter is found by name or ID, never by index.
namespace Hosting
{
// By display name first, then by the format's own ID (VST3: the decimal parameter ID; LV2: the
// property URI). nullptr if neither matches.
juce::AudioProcessorParameter* FindParameter(const juce::AudioProcessor& processor, const juce::String& nameOrId);

// The display names of all parameters, for error messages.
juce::StringArray ParameterNames(const juce::AudioProcessor& processor);

// Plain (unnormalised) values. The formats hand out only normalised values, so the conversion
// goes through the plug-in's own text: its text for a value, its value for a text.
float PlainValue(const juce::AudioProcessorParameter& parameter);
float PlainValueAt(const juce::AudioProcessorParameter& parameter, float normalisedValue);
float PlainMinimum(const juce::AudioProcessorParameter& parameter);
float PlainMaximum(const juce::AudioProcessorParameter& parameter);
float PlainDefault(const juce::AudioProcessorParameter& parameter);
void SetPlainValue(juce::AudioProcessorParameter& parameter, float plainValue);
} // namespace Hosting
