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

// Hands the plug-in's block to the instance through its format's state call. A VST3 instance gets
// the bytes as its whole component state, so they may carry a private trailer of JUCE's, or not.
void SetPluginState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState);

// A VST3 instance's whole component state, as a VST3 host keeps it in its project: the plug-in's
// block followed by the private trailer of JUCE's wrapper (eight zero bytes, a ValueTree holding
// the bypass, its size as a 64-bit number, "JUCEPrivateData"). Empty when it cannot be read.
juce::MemoryBlock GetVST3ComponentState(juce::AudioPluginInstance& instance);

// Hands an LV2 instance a preset whose state property holds `text`: normally the block in JUCE's
// base64 ("size.characters"), as the LV2 wrapper saves it.
void SetLV2StateText(juce::AudioPluginInstance& instance, const juce::String& text);
} // namespace Hosting
