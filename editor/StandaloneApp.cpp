// The Standalone app: JUCE's own Standalone application, which first makes sure that a display
// answers. JUCE's window code centres the window on the primary display without asking whether
// there is one, and crashes when JUCE could open none; without a display the app instead says which
// one it tried and quits with a failing status, before it makes its window or opens an audio device.
// It also drops a damaged saved state from its settings before JUCE's app restores it.

// The Standalone target sets JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP, so that JUCE's wrapper leaves
// its application class out and starts the one juce_CreateApplication() below returns. The class
// is compiled here instead, to be derived from.
#undef JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>

#include <cstdlib>
#include <iostream>

#include "StateBlock.h"

namespace
{
// Where JUCE looks for a display, as it opens its connection: DISPLAY, or ":0.0" when DISPLAY is
// unset or empty; and why there.
juce::String DisplayTried()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        return "\":0.0\" (DISPLAY is not set)";
    if (*display == '\0')
        return "\":0.0\" (DISPLAY is empty)";
    return "\"" + juce::String::fromUTF8(display) + "\" (from DISPLAY)";
}

class StandaloneApp : public juce::StandaloneFilterApp
{
public:
    void initialise(const juce::String& commandLine) override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << getApplicationName() << " needs a display to show its window and could not open "
                      << DisplayTried() << "." << std::endl;
            setApplicationReturnValue(1);
            quit();
            return;
        }
        DropDamagedSavedState();
        juce::StandaloneFilterApp::initialise(commandLine);
    }

private:
    // JUCE's app restores the state kept in its settings file at every start, with a decoder that
    // throws on a damaged size, so a damaged file would stop every start until someone deleted it.
    // Such a state is dropped here instead: the app starts with its defaults and says so, and the
    // settings file is rewritten without it on the next save. The user settings fall back on the
    // common ones (on Linux a second reading of the same file), which are looked at too.
    void DropDamagedSavedState()
    {
        const juce::String key = "filterState";
        bool told = false;
        for (juce::PropertySet* settings = appProperties.getUserSettings(); settings != nullptr;
             settings = settings->getFallbackPropertySet())
        {
            if (!settings->containsKey(key) || StateBlock::FromBase64(settings->getValue(key)))
                continue;
            if (auto* file = dynamic_cast<juce::PropertiesFile*>(settings); file != nullptr && !told)
            {
                std::cerr << getApplicationName() << " ignored a damaged saved state in "
                          << file->getFile().getFullPathName() << " and starts with its defaults." << std::endl;
                told = true;
            }
            settings->removeValue(key);
        }
    }
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE(StandaloneApp)
