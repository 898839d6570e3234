#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PluginLoader.h"

// The plug-in's own state block, whichever format carries it. A hosted instance's
// getStateInformation returns the format's wrapping, not the plug-in's bytes: the VST3 host an
// XML element holding the component state (the plug-in's block followed by JUCE's private
// trailer), the LV2 host a Turtle document whose state property holds the block in base64. The
// functions below take that wrapping off and put it on again, so a state saved in one format can
// be restored in the other.
namespace Hosting
{
// The plug-in's block; empty when the instance's state could not be read.
juce::MemoryBlock GetPluginState(juce::AudioPluginInstance& instance);

// Hands the plug-in's block to the instance through its format's state call.
void SetPluginState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState);
} // namespace Hosting
