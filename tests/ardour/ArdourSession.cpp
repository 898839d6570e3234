#include "ArdourSession.h"

#include <BuiltPlugins.h>
#include <TemporaryFolder.h>
#include <WavFiles.h>

namespace
{
const juce::String sessionName = "sorrowmill";
const juce::String trackName = "Track";

// ardour7-lua and ardour7-export take a few seconds on a session this small; these bounds only stop
// a process that hangs. ardour7-export 7.3 now and then hangs as it starts writing (with the
// plug-in inserted, about one export in three here): a try that hangs is given up after a while
// and the export tried again.
constexpr int luaTimeoutSeconds = 120;
constexpr int exportTimeoutSeconds = 30;
constexpr int exportTries = 4;

// What every script starts with: the dummy backend, which needs no sound card and no server.
const juce::String backend = "AudioEngine:set_backend(\"None (Dummy)\", \"\", \"\")\n";
} // namespace

juce::String LuaString(const juce::String& text)
{
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n") + "\"";
}

ArdourSession::ArdourSession(double sampleRateIn) : sampleRate(sampleRateIn)
{
    folder = Hosting::TemporaryFolderName("sorrowmill-ardour");
    home = folder.getChildFile("home");
    sessionFolder = folder.getChildFile(sessionName);
    if (!home.createDirectory())
    {
        setUpError = "cannot make " + home.getFullPathName();
        return;
    }

    // Ardour keeps its configuration, plug-in cache and scan results under these.
    const std::pair<const char*, juce::File> variables[] = {
        { "HOME", home },
        { "XDG_CONFIG_HOME", home.getChildFile(".config") },
        { "XDG_CACHE_HOME", home.getChildFile(".cache") },
        { "XDG_DATA_HOME", home.getChildFile(".local/share") },
        { "LV2_PATH", home.getChildFile(".lv2") },
    };
    for (const auto& [name, value] : variables)
        environment.push_back(std::make_unique<Hosting::ScopedEnvironmentVariable>(name, value.getFullPathName()));

    const auto vst3 = Hosting::BuiltVST3().bundle;
    const auto lv2 = Hosting::BuiltLV2().bundle;
    const auto linkedVst3 = home.getChildFile(".vst3").getChildFile(vst3.getFileName());
    const auto linkedLv2 = home.getChildFile(".lv2").getChildFile(lv2.getFileName());
    if (!linkedVst3.getParentDirectory().createDirectory() || !linkedLv2.getParentDirectory().createDirectory()
        || !vst3.createSymbolicLink(linkedVst3, true) || !lv2.createSymbolicLink(linkedLv2, true))
    {
        setUpError = "cannot link the built bundles into " + home.getFullPathName();
        return;
    }

    const auto scan = Run({ "env", "LD_LIBRARY_PATH=" SORROWMILL_ARDOUR_LIBRARIES, SORROWMILL_ARDOUR_VST3_SCANNER,
                            linkedVst3.getFullPathName() },
                          luaTimeoutSeconds);
    if (scan.exitCode != 0)
        setUpError = "the VST3 scanner failed:\n" + scan.output;
}

ArdourSession::~ArdourSession()
{
    environment.clear();
    folder.deleteRecursively();
}

ArdourSession::ToolRun ArdourSession::Run(const juce::StringArray& command, int timeoutSeconds)
{
    // timeout(1) runs the tool in a process group of its own and, when time is up, ends the whole
    // group (with a kill shortly after if asked politely is not enough), so nothing is left behind
    // and the output pipe closes.
    juce::StringArray withTimeout{ "timeout", "--kill-after=5", juce::String(timeoutSeconds) };
    withTimeout.addArray(command);

    ToolRun run;
    juce::ChildProcess process;
    if (!process.start(withTimeout))
    {
        run.output = "cannot start " + command.joinIntoString(" ");
        return run;
    }
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(-1);
    run.exitCode = (int)process.getExitCode();
    run.finished = run.exitCode != 124 && run.exitCode != 137; // timeout's own codes for a stopped tool
    return run;
}

ArdourSession::ToolRun ArdourSession::RunScript(const juce::String& script)
{
    const auto file = folder.getNonexistentChildFile("script", ".lua");
    if (!file.replaceWithText(script))
        return { false, -1, "cannot write " + file.getFullPathName() };
    auto run = Run({ SORROWMILL_ARDOUR_LUA, file.getFullPathName() }, luaTimeoutSeconds);
    file.deleteFile();
    return run;
}

ArdourSession::ToolRun ArdourSession::RunWithSession(const juce::String& script)
{
    return RunScript(backend + "assert(load_session(" + LuaString(sessionFolder.getFullPathName()) + ", "
                     + LuaString(sessionName) + "), \"cannot load the session\")\n" + script + "\nclose_session()\n");
}

juce::File ArdourSession::SessionFile() const { return sessionFolder.getChildFile(sessionName + ".ardour"); }

juce::String ArdourSession::Create(const juce::AudioBuffer<float>& audio)
{
    sessionLength = audio.getNumSamples();
    const auto created = RunScript(backend + "assert(create_session(" + LuaString(sessionFolder.getFullPathName())
                                   + ", " + LuaString(sessionName) + ", " + juce::String((int)sampleRate)
                                   + "), \"cannot create the session\")\n"
                                   + "local tracks = Session:new_audio_track(2, 2, nil, 1, " + LuaString(trackName)
                                   + ", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)\n"
                                     "assert(tracks:size() == 1, \"no track\")\n"
                                     "Session:save_state(\"\", false, false, false, false, false)\n"
                                     "close_session()\n"
                                     "print(\"created\")\n");
    if (!created.output.contains("\ncreated") && !created.output.startsWith("created"))
        return "ardour7-lua did not create the session:\n" + created.output;
    return AddRegion(audio);
}

juce::String ArdourSession::AddRegion(const juce::AudioBuffer<float>& audio)
{
    auto session = juce::XmlDocument::parse(SessionFile());
    if (session == nullptr)
        return "cannot read " + SessionFile().getFullPathName();

    // New objects take IDs above the session's counter, which then moves past them.
    auto nextId = session->getIntAttribute("id-counter") + 1;
    const auto newId = [&nextId] { return juce::String(nextId++); };

    // One mono float file per channel, where Ardour keeps the session's own audio.
    auto* sources = session->getChildByName("Sources");
    const auto audioFiles =
        sessionFolder.getChildFile("interchange").getChildFile(sessionName).getChildFile("audiofiles");
    juce::StringArray sourceIds;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto fileName = "input-" + juce::String(channel + 1) + ".wav";
        juce::AudioBuffer<float> mono(1, audio.getNumSamples());
        mono.copyFrom(0, 0, audio, channel, 0, audio.getNumSamples());
        juce::String error;
        if (!Hosting::WriteFloatWav(audioFiles.getChildFile(fileName), mono, sampleRate, error))
            return error;

        sourceIds.add(newId());
        auto* source = sources->createNewChildElement("Source");
        source->setAttribute("name", fileName);
        source->setAttribute("type", "audio");
        source->setAttribute("flags", "");
        source->setAttribute("id", sourceIds[channel]);
        source->setAttribute("captured-for", trackName);
        source->setAttribute("channel", 0);
        source->setAttribute("origin", "");
        source->setAttribute("gain", 1);
    }

    // A region over all of the audio, from the session's start. Positions and lengths given as
    // plain sample counts are read as such. No fades and no gain envelope, so the track plays the
    // samples unchanged.
    const auto length = juce::String(audio.getNumSamples());
    const auto makeRegion = [&](juce::XmlElement& parent, bool wholeFile) {
        auto* region = parent.createNewChildElement("Region");
        const std::pair<const char*, juce::String> attributes[] = {
            { "name", "input" },
            { "muted", "0" },
            { "opaque", "1" },
            { "locked", "0" },
            { "video-locked", "0" },
            { "automatic", "0" },
            { "whole-file", wholeFile ? "1" : "0" },
            { "import", "0" },
            { "external", "0" },
            { "sync-marked", "0" },
            { "left-of-split", "0" },
            { "right-of-split", "0" },
            { "hidden", "0" },
            { "position-locked", "0" },
            { "valid-transients", "0" },
            { "start", "0" },
            { "length", length },
            { "position", "0" },
            { "sync-position", "0" },
            { "ancestral-start", "0" },
            { "ancestral-length", "0" },
            { "stretch", "1" },
            { "shift", "1" },
            { "layering-index", "0" },
            { "tags", "" },
            { "id", newId() },
            { "type", "audio" },
            { "first-edit", "nothing" },
            { "envelope-active", "0" },
            { "default-fade-in", "0" },
            { "default-fade-out", "0" },
            { "fade-in-active", "0" },
            { "fade-out-active", "0" },
            { "scale-amplitude", "1" },
            { "channels", juce::String(audio.getNumChannels()) },
        };
        for (const auto& [name, value] : attributes)
            region->setAttribute(name, value);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            region->setAttribute("source-" + juce::String(channel), sourceIds[channel]);
            region->setAttribute("master-source-" + juce::String(channel), sourceIds[channel]);
        }
    };

    // Ardour expects the whole-file region that every region of a file descends from.
    makeRegion(*session->getChildByName("Regions"), true);

    auto* playlists = session->getChildByName("Playlists");
    auto* playlist = playlists == nullptr ? nullptr : playlists->getChildByAttribute("name", trackName);
    if (playlist == nullptr)
        return "the session has no playlist for the track";
    makeRegion(*playlist, false);

    // The session range, which the export bounces: exactly the region.
    auto* range = session->getChildByName("Locations")->createNewChildElement("Location");
    range->setAttribute("id", newId());
    range->setAttribute("name", "session");
    range->setAttribute("start", "0");
    range->setAttribute("end", length);
    range->setAttribute("flags", "IsSessionRange");
    range->setAttribute("locked", "0");
    range->setAttribute("timestamp", "0");
    range->setAttribute("cue", "0");

    // A track made without the editor is not connected to the master bus yet.
    auto* routes = session->getChildByName("Routes");
    auto* track = routes == nullptr ? nullptr : routes->getChildByAttribute("name", trackName);
    if (track == nullptr)
        return "the session has no track";
    int output = 0;
    for (auto* io : track->getChildWithTagNameIterator("IO"))
        if (io->getStringAttribute("direction") == "Output")
            for (auto* port : io->getChildWithTagNameIterator("Port"))
                port->createNewChildElement("Connection")
                    ->setAttribute("other", "Master/audio_in " + juce::String(++output));
    if (output != audio.getNumChannels())
        return "the track has " + juce::String(output) + " outputs";

    session->setAttribute("id-counter", nextId);
    if (!session->writeTo(SessionFile()))
        return "cannot write " + SessionFile().getFullPathName();
    return {};
}

juce::String ArdourSession::Export(juce::AudioBuffer<float>& audio)
{
    juce::String failures;
    for (int attempt = 0; attempt < exportTries; ++attempt)
    {
        const auto file = folder.getChildFile("export-" + juce::String(++exports) + ".wav");
        const auto run = Run({ SORROWMILL_ARDOUR_EXPORT, "-b", "float", "-o", file.getFullPathName(),
                               sessionFolder.getFullPathName(), sessionName },
                             exportTimeoutSeconds);
        double exportedRate = 0.0;
        juce::String error;
        if (run.finished && run.exitCode == 0 && Hosting::ReadWav(file, audio, exportedRate, error)
            && exportedRate == sampleRate && audio.getNumSamples() == sessionLength)
            return {};
        failures << "try " << (attempt + 1) << ": exit code " << run.exitCode << (run.finished ? "" : " (stopped)")
                 << (error.isEmpty() ? "" : ", " + error) << ", " << audio.getNumSamples() << " samples\n"
                 << run.output << "\n";
    }
    return "ardour7-export failed:\n" + failures;
}
