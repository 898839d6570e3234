#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <PluginLoader.h>

// What sorrowmill-render was asked to do.
struct RenderCommand
{
    juce::File input;
    juce::File output;

    Hosting::PluginFormat format = Hosting::PluginFormat::VST3;
    juce::File plugin;   // empty: the bundle built alongside the tool
    juce::String lv2Uri; // empty: the plug-in's own URI

    std::vector<std::pair<juce::String, double>> parameters; // name or ID, plain value
    int blockSize = 512;

    bool bypassAll = false;
    std::optional<std::pair<double, double>> bypassSeconds; // [start, end)
    bool compensateLatency = false;

    bool help = false;
};

constexpr int maximumBlockSize = 65536;

// Fills the command from the arguments (without the program name); false with a message on a
// malformed command line.
bool ParseRenderCommand(const juce::StringArray& arguments, RenderCommand& command, juce::String& error);

juce::String RenderUsage();
