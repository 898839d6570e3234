#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

// Users of this library compile against the same module configuration as the library itself.
#if !(JUCE_MODULE_AVAILABLE_juce_audio_processors && JUCE_MODULE_AVAILABLE_juce_audio_formats                          \
      && JUCE_MODULE_AVAILABLE_juce_gui_basics && JUCE_PLUGINHOST_VST3 && JUCE_PLUGINHOST_LV2)
#    error "Link sorrowmill_host to get its JUCE module configuration"
#endif

namespace Hosting
{
enum class PluginFormat
{
    VST3,
    LV2
};

// Where a built plug-in lives: the .vst3 bundle, or the .lv2 bundle folder together with the
// plug-in's URI (an LV2 bundle may hold several plug-ins).
struct PluginLocation
{
    PluginFormat format = PluginFormat::VST3;
    juce::File bundle;
    juce::String lv2Uri;
};

juce::String FormatName(PluginFormat format);

// Loads built plug-ins through JUCE's own VST3 and LV2 hosting, without a window. All calls
// belong on the message thread (the thread that set up JUCE).
class PluginLoader
{
public:
    PluginLoader();

    // The instance, prepared for nothing yet; nullptr with a reason in error on failure.
    std::unique_ptr<juce::AudioPluginInstance> Load(const PluginLocation& location, double sampleRate, int blockSize,
                                                    juce::String& error);

    // What the format reports about the plug-in without instantiating it.
    bool Describe(const PluginLocation& location, juce::PluginDescription& description, juce::String& error);

private:
    juce::AudioPluginFormat* FindFormat(PluginFormat format) const;

    juce::AudioPluginFormatManager formatManager;
    juce::StringArray searchedLV2Folders;
    juce::Array<juce::File> lv2FoldersLoadedFirst; // the standard folders, as the LV2 format read them
};
} // namespace Hosting
