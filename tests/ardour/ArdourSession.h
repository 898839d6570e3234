#pragma once

#include <memory>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include <PluginLoader.h>
#include <ScopedEnvironmentVariable.h>

// Drives Debian's Ardour 7 headless, as a user's session would run it: ardour7-lua (with the dummy
// audio backend) builds and edits the session, ardour7-export bounces it. Everything Ardour reads
// or writes lives under one private folder, with its own HOME in which the built bundles are the
// only plug-ins in ~/.vst3 and ~/.lv2, so several of these run side by side with the rest of the
// suite and none sees a plug-in installed for the user.
class ArdourSession
{
public:
    struct ToolRun
    {
        bool finished = false; // ended within its time, by itself
        int exitCode = -1;
        juce::String output; // standard output and error together
    };

    // Makes the private folder and HOME (removed again with this object) and links the built
    // bundles in. Ardour's VST3 support reads only what its scanner cached, so the scanner runs
    // over the VST3 once here.
    explicit ArdourSession(double sampleRate);
    ~ArdourSession();

    // Empty when the set-up worked, otherwise what went wrong.
    juce::String SetUpError() const { return setUpError; }

    // A new session with one stereo track that plays the given audio from the start, and the
    // session range around exactly that audio. Ardour 7.3's Lua tool cannot import audio without
    // its editor, so the track's region (and its source files) go into the session file after
    // create_session has written it. Empty on success, otherwise what went wrong.
    juce::String Create(const juce::AudioBuffer<float>& audio);

    // Runs a Lua script in a fresh ardour7-lua process that has the session loaded as `Session`
    // (with the dummy backend running) and closes it afterwards.
    ToolRun RunWithSession(const juce::String& script);

    // Bounces the session range of the master bus to a 32-bit float WAV file. ardour7-export
    // now and then hangs as it starts, or finishes with a file shorter than the range; such a try
    // is stopped or set aside and the export tried again.
    // Empty on success, otherwise what went wrong.
    juce::String Export(juce::AudioBuffer<float>& audio);

private:
    ToolRun Run(const juce::StringArray& command, int timeoutSeconds);
    ToolRun RunScript(const juce::String& script);
    juce::File SessionFile() const;
    juce::String AddRegion(const juce::AudioBuffer<float>& audio);

    double sampleRate;
    juce::File folder, home, sessionFolder;
    std::vector<std::unique_ptr<Hosting::ScopedEnvironmentVariable>> environment;
    juce::String setUpError;
    int exports = 0;
    int sessionLength = 0; // samples in the session range
};

// A Lua string literal holding the text.
juce::String LuaString(const juce::String& text);
