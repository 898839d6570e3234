#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a parameter by its plain value, in its own units, as a host or the editor would.
inline void SetPlain(juce::AudioParameterFloat* parameter, float value)
{
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}
