#pragma once

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <BuiltPlugins.h>
#include <HostedParameters.h>
#include <OfflineRender.h>
#include <Parameters.h>
#include <PluginLoader.h>

// For tests that host the plug-in binaries of this build through JUCE's VST3 and LV2 hosting, as
// a DAW would. Their executable runs every test inside JUCE's message system (JuceTestMain.cpp),
// with the main thread as its message thread: hosting needs it, and the VST3 host delivers latency
// changes through it.

// Loads built plug-ins; the loader outlives every instance it made.
class HostedPluginTest : public ::testing::Test
{
protected:
    // nullptr (with a test failure) when the bundle cannot be loaded.
    std::unique_ptr<juce::AudioPluginInstance> Load(Hosting::PluginFormat format, double sampleRate = 44100.0,
                                                    int blockSize = 512);

    // Load, then prepare for rendering numChannels in and out; nullptr (with a test failure) when
    // either fails.
    std::unique_ptr<juce::AudioPluginInstance> LoadPrepared(Hosting::PluginFormat format, int numChannels,
                                                            double sampleRate = 44100.0, int blockSize = 512);

    Hosting::PluginLoader loader;
};

namespace Hosting
{
// Test names and failure messages show the format by name.
void PrintTo(PluginFormat format, std::ostream* stream);
} // namespace Hosting

std::string FormatTestName(const ::testing::TestParamInfo<Hosting::PluginFormat>& info);

// A plug-in parameter by name or ID; a test failure and nullptr when there is none.
juce::AudioProcessorParameter* ParameterNamed(juce::AudioPluginInstance& instance, const juce::String& name);

// Sets a parameter found by name to a plain value; a test failure if there is none.
void SetParameter(juce::AudioPluginInstance& instance, const juce::String& name, float plainValue);

// The five parameters of the plug-in, by name, with their plain ranges and defaults.
inline constexpr const auto& pluginParameters = Parameters::all;
