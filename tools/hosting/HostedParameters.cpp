/*
 * Finds a hosted plug-in's parameters by name or ID, and converts between normalised and plain
 * values through the parameter's own text. getText turns a normalised value into text that is read
 * back as a float, and getValueForText turns a plain value's text into a normalised value. Every
 * plain reader goes through PlainValueAt.
 */
#include "HostedParameters.h"

namespace Hosting
{
juce::AudioProcessorParameter* FindParameter(const juce::AudioProcessor& processor, const juce::String& nameOrId)
{
    // A maximum length of 1024 asks for the full name rather than a shortened one.
    constexpr int fullName = 1024;
    for (auto* parameter : processor.getParameters())
        if (parameter->getName(fullName) == nameOrId)
            return parameter;

    // Only a hosted parameter carries an ID, and a name match from the first loop wins over any ID
    // match.
    for (auto* parameter : processor.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == nameOrId)
                return parameter;

    return nullptr;
}

juce::StringArray ParameterNames(const juce::AudioProcessor& processor)
{
    juce::StringArray names;
    for (auto* parameter : processor.getParameters())
        names.add(parameter->getName(1024));
    return names;
}

float PlainValueAt(const juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    // Text that does not start with a number reads as 0.
    return parameter.getText(normalisedValue, 1024).getFloatValue();
}

float PlainValue(const juce::AudioProcessorParameter& parameter)
{
    return PlainValueAt(parameter, parameter.getValue());
}
float PlainMinimum(const juce::AudioProcessorParameter& parameter) { return PlainValueAt(parameter, 0.0f); }
float PlainMaximum(const juce::AudioProcessorParameter& parameter) { return PlainValueAt(parameter, 1.0f); }
float PlainDefault(const juce::AudioProcessorParameter& parameter)
{
    return PlainValueAt(parameter, parameter.getDefaultValue());
}

void SetPlainValue(juce::AudioProcessorParameter& parameter, float plainValue)
{
    // The plug-in's own parsing turns the number's text into the normalised value, which is then
    // set and reported to listeners.
    parameter.setValueNotifyingHost(parameter.getValueForText(juce::String(plainValue)));
}
} // namespace Hosting
