// sorrowmill_snapshot: draws the editor of a fresh processor into a PNG.
//
//   sorrowmill_snapshot OUT.png [--set "Name=value"]... [--help on|off] [--caption cage|focus|aspect]
//                               [--mouse X,Y] [--wrapper undefined|vst|vst3|au|auv3|aax|standalone|lv2]
//
// --set      sets a parameter (by name or ID, in its own units) before the editor is built
// --help     the help toggle, as the processor hands it to the editor
// --caption  shows a caption as if its knob had just been let go
// --mouse    puts the pointer at X,Y in editor coordinates for the help text (needs an X display;
//            run under `xvfb-run -a`)
// --wrapper  the plug-in format the version line names

#include <cstdio>

#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace
{
int Fail(const juce::String& message)
{
    std::fprintf(stderr, "sorrowmill_snapshot: %s\n", message.toRawUTF8());
    return 1;
}

bool ParseWrapper(const juce::String& name, juce::AudioProcessor::WrapperType& type)
{
    using P = juce::AudioProcessor;
    const std::pair<const char*, P::WrapperType> names[] = {
        { "undefined", P::wrapperType_Undefined },
        { "vst", P::wrapperType_VST },
        { "vst3", P::wrapperType_VST3 },
        { "au", P::wrapperType_AudioUnit },
        { "auv3", P::wrapperType_AudioUnitv3 },
        { "aax", P::wrapperType_AAX },
        { "standalone", P::wrapperType_Standalone },
        { "lv2", P::wrapperType_LV2 },
    };
    for (const auto& [text, value] : names)
        if (name.equalsIgnoreCase(text))
        {
            type = value;
            return true;
        }
    return false;
}

juce::AudioParameterFloat* FindParameter(juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (auto* p = dynamic_cast<juce::AudioParameterFloat*>(parameter))
            if (p->getName(100) == name || p->paramID == name)
                return p;
    return nullptr;
}

int Run(const juce::StringArray& args)
{
    if (args.isEmpty() || args[0].startsWith("--"))
        return Fail("usage: sorrowmill_snapshot OUT.png [--set Name=value]... [--help on|off] "
                    "[--caption cage|focus|aspect] [--mouse X,Y] [--wrapper NAME]");

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(args[0]);
    juce::StringPairArray settings;
    juce::String help = "off", caption, mouse;
    auto wrapper = juce::AudioProcessor::wrapperType_Undefined;

    for (int i = 1; i < args.size(); i += 2)
    {
        const auto option = args[i];
        if (i + 1 >= args.size())
            return Fail("missing value after " + option);
        const auto value = args[i + 1];

        if (option == "--set")
        {
            if (!value.contains("="))
                return Fail("--set wants Name=value");
            settings.set(value.upToFirstOccurrenceOf("=", false, false),
                         value.fromFirstOccurrenceOf("=", false, false));
        }
        else if (option == "--help")
            help = value;
        else if (option == "--caption")
            caption = value;
        else if (option == "--mouse")
            mouse = value;
        else if (option == "--wrapper")
        {
            if (!ParseWrapper(value, wrapper))
                return Fail("unknown wrapper " + value);
        }
        else
            return Fail("unknown option " + option);
    }

    juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
    SorrowmillAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    for (const auto& name : settings.getAllKeys())
    {
        auto* parameter = FindParameter(processor, name);
        if (parameter == nullptr)
            return Fail("no parameter named " + name);
        *parameter = settings[name].getFloatValue();
    }
    processor.helpOverlayEnabled = help == "on";

    std::unique_ptr<SorrowmillAudioProcessorEditor> editor(
        dynamic_cast<SorrowmillAudioProcessorEditor*>(processor.createEditor()));

    if (caption.isNotEmpty())
    {
        const juce::Image* picture = caption == "cage"     ? &editor->subtitleCage
                                     : caption == "focus"  ? &editor->subtitleFocus
                                     : caption == "aspect" ? &editor->subtitleAspect
                                                           : nullptr;
        if (picture == nullptr)
            return Fail("unknown caption " + caption);
        editor->currentSubtitle = picture;
        editor->subtitleCountdown = 30;
    }

    if (mouse.isNotEmpty())
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
            return Fail("--mouse needs an X display (run under xvfb-run -a)");
        // The pointer cannot leave the screen: move the editor away from the origin so that
        // points left of or above it can be reached too.
        constexpr int margin = 200;
        editor->setTopLeftPosition(margin, margin);
        const auto xy = juce::StringArray::fromTokens(mouse, ",", "");
        juce::Desktop::setMousePosition({ xy[0].getIntValue() + margin, xy[1].getIntValue() + margin });
    }

    const auto image = editor->createComponentSnapshot(editor->getLocalBounds());
    editor.reset();

    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        return Fail("cannot write " + out.getFullPathName());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return Run(args);
}
