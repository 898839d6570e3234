// sorrowmill-render: hosts the built plug-in (VST3 or LV2) outside a DAW and renders a WAV file
// through it. See RenderUsage() for the command line.

#include <cmath>
#include <iostream>
#include <limits>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <BuiltPlugins.h>
#include <Headless.h>
#include <HostedParameters.h>
#include <MessageLoop.h>
#include <OfflineRender.h>
#include <PluginLoader.h>
#include <WavFiles.h>

#include "RenderCommandLine.h"

namespace
{
// These values are the exit statuses listed in the usage text.
enum ExitCode
{
    rendered = 0,
    badCommandLine = 1,
    fileError = 2,
    pluginError = 3
};

int Fail(ExitCode code, const juce::String& message)
{
    std::cerr << "sorrowmill-render: " << message << std::endl;
    // Only command-line errors point to --help, because other failures are not fixed by changing
    // options.
    if (code == badCommandLine)
        std::cerr << "Try 'sorrowmill-render --help'." << std::endl;
    return code;
}

// The input as the tool can render it: mono or stereo, at a valid rate, short enough for the
// latency padding on top within the int sample counts of an audio buffer.
bool ReadInput(const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    if (!Hosting::ReadWav(file, audio, sampleRate, error))
        return false;
    if (audio.getNumChannels() != 1 && audio.getNumChannels() != 2)
    {
        error = file.getFullPathName() + " has " + juce::String(audio.getNumChannels())
                + " channels; only mono and stereo files can be rendered";
        return false;
    }
    // Written as a negation so that NaN is caught too.
    if (!(sampleRate > 0.0))
    {
        error = file.getFullPathName() + " has no valid sample rate";
        return false;
    }
    // Half of INT_MAX leaves room for latency padding of up to the input's own length without
    // overflowing int.
    if (audio.getNumSamples() > std::numeric_limits<int>::max() / 2)
    {
        error = file.getFullPathName() + " is too long to render in one piece";
        return false;
    }
    return true;
}

bool SetParameters(juce::AudioPluginInstance& instance, const RenderCommand& command, juce::String& error)
{
    // The names listed leave out the bypass, because setting it is refused below.
    auto* bypass = instance.getBypassParameter();
    juce::StringArray names;
    for (auto* parameter : instance.getParameters())
        if (parameter != bypass)
            names.add("\"" + parameter->getName(1024) + "\"");

    for (const auto& [name, value] : command.parameters)
    {
        auto* parameter = Hosting::FindParameter(instance, name);
        if (parameter == nullptr)
        {
            error = "no parameter named \"" + name + "\"; the plug-in has " + names.joinIntoString(", ");
            return false;
        }
        if (parameter == bypass)
        {
            error = "\"" + name + "\" is the host's bypass: use --bypass or --bypass-range";
            return false;
        }
        const auto minimum = Hosting::PlainMinimum(*parameter);
        const auto maximum = Hosting::PlainMaximum(*parameter);
        // The bounds are in plain units from PlainMinimum and PlainMaximum, the same units --set
        // takes.
        if (value < minimum || value > maximum)
        {
            error = "\"" + name + "\" takes values from " + juce::String(minimum) + " to " + juce::String(maximum)
                    + ", not " + juce::String(value);
            return false;
        }
        Hosting::SetPlainValue(*parameter, (float)value);
    }
    return true;
}

int Run(const juce::StringArray& arguments)
{
    RenderCommand command;
    juce::String error;
    if (!ParseRenderCommand(arguments, command, error))
        return Fail(badCommandLine, error);
    if (command.help)
    {
        std::cout << RenderUsage();
        return rendered;
    }

    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;
    if (!ReadInput(command.input, input, sampleRate, error))
        return Fail(fileError, error);

    // Starts from the build's own bundle and URI, and only the parts given on the command line
    // replace them.
    auto location = Hosting::BuiltPlugin(command.format);
    if (command.plugin != juce::File())
        location.bundle = command.plugin;
    if (command.lv2Uri.isNotEmpty())
        location.lv2Uri = command.lv2Uri;

    // The input is read before any plug-in is loaded, so a bad file fails without loading one.
    Hosting::PluginLoader loader;
    auto instance = loader.Load(location, sampleRate, command.blockSize, error);
    if (instance == nullptr)
        return Fail(pluginError, error);

    if (!Hosting::PrepareForOfflineRendering(*instance, input.getNumChannels(), sampleRate, command.blockSize, error))
    {
        // A mono file given to the LV2 gets a hint, because that plug-in's ports are stereo.
        if (command.format == Hosting::PluginFormat::LV2 && input.getNumChannels() == 1)
            error
                << " (an LV2 plug-in has a fixed set of ports; this one is stereo: use --format vst3 or a stereo file)";
        return Fail(pluginError, error);
    }

    // Parameters are set after the instance is prepared, and a rejected setting counts as a
    // command-line error.
    if (!SetParameters(*instance, command, error))
        return Fail(badCommandLine, error);
    Hosting::FlushMessages();

    Hosting::RenderSettings settings;
    settings.blockSize = command.blockSize;
    settings.compensateLatency = command.compensateLatency;
    if (command.bypassAll)
        settings.bypassed = { 0, std::numeric_limits<juce::int64>::max() };
    else if (command.bypassSeconds)
        settings.bypassed = { (juce::int64)std::llround(command.bypassSeconds->first * sampleRate),
                              (juce::int64)std::llround(command.bypassSeconds->second * sampleRate) };

    const auto output = Hosting::Render(*instance, input, settings);

    // The latency is read after rendering, so the printed value is the one reported during the
    // render.
    std::cout << "plug-in: " << instance->getName() << " (" << Hosting::FormatName(command.format) << ") "
              << location.bundle.getFullPathName() << "\n"
              << "input: " << command.input.getFullPathName() << ", " << input.getNumChannels() << " channel(s), "
              << sampleRate << " Hz, " << input.getNumSamples() << " samples, blocks of " << command.blockSize << "\n"
              << "latency: " << instance->getLatencySamples() << " samples ("
              << (command.compensateLatency ? "compensated" : "not compensated") << ")\n";

    // The plug-in instance is destroyed before the output is written, while the loader that made
    // it still exists.
    instance.reset();

    if (!Hosting::WriteFloatWav(command.output, output, sampleRate, error))
        return Fail(fileError, error);
    std::cout << "output: " << command.output.getFullPathName() << std::endl;
    return rendered;
}
} // namespace

int main(int argc, char* argv[])
{
    // This call comes before the GUI initialiser is constructed.
    Hosting::StayOffImplicitDisplay();
    juce::ScopedJuceInitialiser_GUI juceSystem;

    juce::StringArray arguments;
    // Starting at 1 leaves out the program name, which ParseRenderCommand does not expect.
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::CharPointer_UTF8(argv[i]));
    return Run(arguments);
}
