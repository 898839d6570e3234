// The Standalone app on a JACK server with no sound card: a private server on JACK's dummy driver,
// the app started on the tests' private display with a private home whose settings pick JACK and
// unmute the input (what a user picks in the app's Audio/MIDI settings), and two clients of our own:
// one plays noise into the app's inputs, the other records the app's outputs and, beside them, what
// was played.
//
// All clients of the server run once per period in the order of their connections, so within one
// period the player's samples pass through the app to the recorder. At its defaults the plug-in
// passes its input on delayed by exactly its latency and scaled by its output trim, bit for bit. A
// busy machine can still make a client miss a period now and then, which breaks the stream there;
// what is asked is a long unbroken stretch in which the output is exactly that.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include "ChildProcess.h"
#include "TestSignals.h"

namespace
{
constexpr int SAMPLE_RATE = 48000;
constexpr int PERIOD = 256;
constexpr int LATENCY = 5168;             // the plug-in's latency at 48 kHz
constexpr float TRIM = 0.99884939f;       // its output trim at the defaults
constexpr const char* APP = "Sorrowmill"; // the app's JACK client

// A JACK client of our own with `channels` ports of one direction.
class TestClient
{
public:
    TestClient(const char* name, unsigned long direction, int channels)
    {
        client = jack_client_open(name, JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        for (int channel = 0; channel < channels; ++channel)
        {
            const std::string port = (direction == JackPortIsOutput ? "out_" : "in_") + std::to_string(channel + 1);
            ports.push_back(jack_port_register(client, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, direction, 0));
        }
        buffers.resize(ports.size());
        jack_set_process_callback(client, &TestClient::Process, this);
    }

    virtual ~TestClient() { Close(); }

    bool Start() { return client != nullptr && jack_activate(client) == 0; }
    std::string PortName(int channel) const { return jack_port_name(ports[static_cast<std::size_t>(channel)]); }
    jack_client_t* Handle() const { return client; }

    void Arm() { armed.store(true); }

protected:
    // Called by the destructors of derived clients, so that no period runs into a half-destroyed one.
    void Close()
    {
        if (client != nullptr)
            jack_client_close(client);
        client = nullptr;
    }

    // One period of `frames` samples, once armed.
    virtual void Run(float* const* buffers, jack_nframes_t frames) = 0;

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto& me = *static_cast<TestClient*>(self);
        for (std::size_t channel = 0; channel < me.ports.size(); ++channel)
            me.buffers[channel] = static_cast<float*>(jack_port_get_buffer(me.ports[channel], frames));
        if (me.armed.load())
            me.Run(me.buffers.data(), frames);
        else if (jack_port_flags(me.ports[0]) & JackPortIsOutput)
            for (float* buffer : me.buffers)
                std::fill(buffer, buffer + frames, 0.0f);
        return 0;
    }

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;
    std::vector<float*> buffers;
    std::atomic<bool> armed{ false };
};

// Plays a noise of its own on each channel, below the plug-in's limiter threshold, from when it is
// armed; silence once it has played them out.
class Player : public TestClient
{
public:
    explicit Player(std::size_t length)
        : TestClient("sorrowmill-player", JackPortIsOutput, 2),
          noises{ Noise(length, 0.5f, 1), Noise(length, 0.5f, 2) }
    {
    }

    ~Player() override { Close(); }

private:
    void Run(float* const* buffers, jack_nframes_t frames) override
    {
        for (std::size_t channel = 0; channel < 2; ++channel)
            for (jack_nframes_t i = 0; i < frames; ++i)
                buffers[channel][i] = played + i < noises[channel].size() ? noises[channel][played + i] : 0.0f;
        played += frames;
    }

    const std::vector<float> noises[2];
    std::size_t played = 0;
};

// Keeps every sample it is handed from the period it is armed in on, one after the other: the app's
// outputs on its first two ports and what the player plays into the app on the other two, so that
// the way in and the way out lie on one count of samples.
class Recorder : public TestClient
{
public:
    static constexpr int APP_OUTPUT = 0;
    static constexpr int PLAYED = 2;

    explicit Recorder(std::size_t framesToKeep)
        : TestClient("sorrowmill-recorder", JackPortIsInput, 4),
          recording(4, std::vector<float>(framesToKeep, 0.0f))
    {
    }

    ~Recorder() override { Close(); }

    std::size_t FramesRecorded() const { return framesRecorded.load(); }
    const std::vector<float>& Recording(int port) const { return recording[static_cast<std::size_t>(port)]; }

private:
    void Run(float* const* buffers, jack_nframes_t frames) override
    {
        const std::size_t at = framesRecorded.load();
        const std::size_t count = std::min<std::size_t>(frames, recording[0].size() - at);
        for (std::size_t port = 0; port < recording.size(); ++port)
            std::copy(buffers[port], buffers[port] + count, recording[port].begin() + static_cast<long>(at));
        framesRecorded.store(at + count);
    }

    std::vector<std::vector<float>> recording;
    std::atomic<std::size_t> framesRecorded{ 0 };
};

class StandaloneOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.empty());

        // The app's own settings file: the JACK device type on the server's "system" client, and
        // the input unmuted.
        mkdir((home + "/.config").c_str(), 0755);
        std::ofstream(home + "/.config/Sorrowmill.settings")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<PROPERTIES>\n"
               "  <VALUE name=\"audioSetup\">\n"
               "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\"\n"
               "                 audioInputDeviceName=\"system\"/>\n"
               "  </VALUE>\n"
               "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n"
               "</PROPERTIES>\n";

        // A server of our own name; every client of this process and the app find it by the
        // variable, and none may start a server of its own. The server waits for every client in
        // each period (--sync), so a period late on a busy machine delays the audio but never
        // drops it.
        const std::string server = "sorrowmill-test-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        jackd = Spawn({ "jackd", "--no-realtime", "--sync", "-n", server, "-d", "dummy", "-r",
                        std::to_string(SAMPLE_RATE), "-p", std::to_string(PERIOD), "-C", "2", "-P", "2" },
                      home + "/jackd.log", SIGTERM);
        ASSERT_TRUE(WaitFor(
            [] {
                jack_client_t* probe = jack_client_open("sorrowmill-probe", JackNoStartServer, nullptr);
                if (probe != nullptr)
                    jack_client_close(probe);
                return probe != nullptr;
            },
            20.0))
            << "jackd did not start:\n"
            << ReadFile(home + "/jackd.log");
    }

    void StartApp()
    {
        const std::string homeSetting = "HOME=" + home;
        app = Spawn({ "env", homeSetting, SORROWMILL_STANDALONE_APP }, home + "/app.log", SIGKILL);
    }

    void TearDown() override
    {
        // The app quits on an interrupt as on Ctrl+C, closing its JACK client. The server takes its
        // time over a client that vanished; a server killed outright would keep its place in
        // JACK's table of servers, which has room for eight.
        Stop(app, SIGINT, 10.0);
        Stop(jackd, SIGTERM, 30.0);
    }

    // The ports the app has registered, by full name, with the given direction.
    static std::vector<std::string> AppPorts(jack_client_t* client, unsigned long direction)
    {
        std::vector<std::string> names;
        const std::string pattern = std::string("^") + APP + ":";
        if (const char** ports = jack_get_ports(client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, direction))
        {
            for (const char** port = ports; *port != nullptr; ++port)
                names.push_back(*port);
            jack_free(ports);
        }
        return names;
    }

    const PrivateFolder folder;
    const std::string& home = folder.path;
    pid_t jackd = -1;
    pid_t app = -1;
};

// The app may take a while to load the plug-in after its ports appear, passing silence until then.
TEST_F(StandaloneOnJack, RegistersItsPortsAndPassesItsInputOnAfterItsLatency)
{
    const std::size_t recordingLength = SAMPLE_RATE * 90;
    Player player(recordingLength);
    Recorder recorder(recordingLength);
    ASSERT_TRUE(player.Start() && recorder.Start());

    const std::vector<std::string> inputs = { std::string(APP) + ":in_1", std::string(APP) + ":in_2" };
    const std::vector<std::string> outputs = { std::string(APP) + ":out_1", std::string(APP) + ":out_2" };

    // The app connects its ports to the device's once its client runs. It looks for JACK servers
    // once, as it starts; on a busy machine the server may not answer that first look in time
    // ("Cannot open JuceJackDummy client"), and the app then offers no JACK device, as a user would
    // find it. The test then starts it again, as the user would, three times at the most.
    bool running = false;
    std::string failedStarts;
    for (int start = 0; start < 3 && !running; ++start)
    {
        if (start > 0)
        {
            Stop(app, SIGINT, 10.0);
            failedStarts += ReadFile(home + "/app.log") + "\n";
        }
        StartApp();
        running = WaitFor(
            [&] {
                jack_port_t* out = jack_port_by_name(player.Handle(), outputs[0].c_str());
                return AppPorts(player.Handle(), JackPortIsInput) == inputs
                       && AppPorts(player.Handle(), JackPortIsOutput) == outputs && out != nullptr
                       && jack_port_connected_to(out, "system:playback_1");
            },
            30.0);
    }
    ASSERT_TRUE(running) << "the app's ports did not appear on the server:\n"
                         << failedStarts << ReadFile(home + "/app.log");

    // The app restarts its audio, and so prepares the plug-in afresh, whenever the set of its ports
    // with a connection changes. Each port keeps one throughout: the player's is made before the
    // device's capture is taken away.
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::string capture = "system:capture_" + std::to_string(channel + 1);
        const std::string played = player.PortName(channel);
        ASSERT_EQ(jack_connect(player.Handle(), played.c_str(), inputs[channel].c_str()), 0);
        jack_disconnect(player.Handle(), capture.c_str(), inputs[channel].c_str());
        ASSERT_EQ(jack_connect(recorder.Handle(), outputs[channel].c_str(),
                               recorder.PortName(Recorder::APP_OUTPUT + channel).c_str()),
                  0);
        ASSERT_EQ(
            jack_connect(recorder.Handle(), played.c_str(), recorder.PortName(Recorder::PLAYED + channel).c_str()), 0);
    }

    recorder.Arm();
    player.Arm();

    // Each output sample against the sample played a latency earlier on the same channel, trimmed;
    // independent noises on the two channels, so a swap, a sample too early or too late, or a change
    // of level breaks the match.
    const std::size_t wanted = 4 * LATENCY;
    std::size_t checked = LATENCY;
    std::size_t unbroken = 0;
    std::size_t longest = 0;
    const bool passed = WaitFor(
        [&] {
            for (const std::size_t end = recorder.FramesRecorded(); checked < end && unbroken < wanted; ++checked)
            {
                bool same = true;
                for (int channel = 0; channel < 2; ++channel)
                {
                    const float out = recorder.Recording(Recorder::APP_OUTPUT + channel)[checked];
                    const float in = recorder.Recording(Recorder::PLAYED + channel)[checked - LATENCY];
                    same = same && in != 0.0f && out == in * TRIM;
                }
                unbroken = same ? unbroken + 1 : 0;
                longest = std::max(longest, unbroken);
            }
            return unbroken >= wanted || checked >= recordingLength;
        },
        90.0);
    EXPECT_TRUE(passed && unbroken >= wanted)
        << "the longest stretch of output that was the input a latency earlier, trimmed, has " << longest
        << " samples:\n"
        << ReadFile(home + "/app.log");
}
} // namespace
