// The Standalone app on a JACK server with no sound card: a private server on JACK's dummy driver,
// the app started on the tests' private display with a private home whose settings pick JACK and
// unmute the input (what a user picks in the app's Audio/MIDI settings), and two clients of our own
// that play impulses into the app's inputs and record its outputs.
//
// All clients of the server run once per period in the order of their connections, so within one
// period the player's samples pass through the app to the recorder: the impulse comes back after
// exactly the plug-in's latency, scaled by its output trim.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

namespace
{
constexpr int SAMPLE_RATE = 48000;
constexpr int PERIOD = 256;
constexpr int LATENCY = 5168;            // the plug-in's latency at 48 kHz
constexpr float TRIM = 0.99884939f;      // its output trim at the defaults
constexpr const char* APP = "Sorrowmill"; // the app's JACK client

using Clock = std::chrono::steady_clock;

// Polls `ready` every 20 ms until it holds or `seconds` pass.
template <typename Condition>
bool WaitFor(Condition ready, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!ready())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A child process, its output going to `log`, sent `stop` when the test process dies.
pid_t Spawn(const std::vector<std::string>& command, const std::string& log, int stop)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, stop);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Sends a child `stop` and waits for it; kills it when it has not gone within `seconds`.
void Stop(pid_t& pid, int stop, double seconds)
{
    if (pid <= 0)
        return;
    kill(pid, stop);
    if (!WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, seconds))
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A JACK client of our own with one port per channel.
class TestClient
{
public:
    TestClient(const char* name, unsigned long direction)
    {
        client = jack_client_open(name, JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        for (int channel = 0; channel < 2; ++channel)
        {
            const std::string port = (direction == JackPortIsOutput ? "out_" : "in_") + std::to_string(channel + 1);
            ports[channel] = jack_port_register(client, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, direction, 0);
        }
        jack_set_process_callback(client, &TestClient::Process, this);
    }

    virtual ~TestClient() { Close(); }

    bool Start() { return client != nullptr && jack_activate(client) == 0; }
    std::string PortName(int channel) const { return jack_port_name(ports[channel]); }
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

    // One period of `frames` samples starting at frame time `now`, once armed; `first` on the first.
    virtual void Run(float* const* buffers, jack_nframes_t frames, jack_nframes_t now, bool first) = 0;

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto& me = *static_cast<TestClient*>(self);
        float* buffers[2];
        for (int channel = 0; channel < 2; ++channel)
            buffers[channel] = static_cast<float*>(jack_port_get_buffer(me.ports[channel], frames));
        if (me.armed.load())
        {
            me.Run(buffers, frames, jack_last_frame_time(me.client), !me.running);
            me.running = true;
        }
        else if (jack_port_flags(me.ports[0]) & JackPortIsOutput)
            for (float* buffer : buffers)
                std::fill(buffer, buffer + frames, 0.0f);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {};
    std::atomic<bool> armed { false };
    bool running = false;
};

// Plays an impulse on each channel every IMPULSE_SPACING frames, the first from the period after
// the one it is armed in.
class Player : public TestClient
{
public:
    struct Impulse
    {
        jack_nframes_t offset;
        float value;
    };
    static constexpr jack_nframes_t IMPULSE_SPACING = 16384;

    explicit Player(std::vector<Impulse> impulsesToPlay)
        : TestClient("sorrowmill-player", JackPortIsOutput), impulses(std::move(impulsesToPlay))
    {
    }

    ~Player() override { Close(); }

    bool HasStarted() const { return started.load(); }
    jack_nframes_t FirstImpulse() const { return firstImpulse.load(); }

private:
    void Run(float* const* buffers, jack_nframes_t frames, jack_nframes_t now, bool first) override
    {
        if (first)
            firstImpulse.store(now + frames);
        const jack_nframes_t from = firstImpulse.load();
        for (int channel = 0; channel < 2; ++channel)
            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                const jack_nframes_t frame = now + i;
                const bool due = frame >= from + impulses[channel].offset
                                 && (frame - from - impulses[channel].offset) % IMPULSE_SPACING == 0;
                buffers[channel][i] = due ? impulses[channel].value : 0.0f;
            }
        started.store(true);
    }

    const std::vector<Impulse> impulses;
    std::atomic<jack_nframes_t> firstImpulse { 0 };
    std::atomic<bool> started { false };
};

// Keeps every sample it is handed from the period it is armed in on, each at its frame time from
// the start of that period.
class Recorder : public TestClient
{
public:
    explicit Recorder(std::size_t framesToKeep)
        : TestClient("sorrowmill-recorder", JackPortIsInput), recording(2, std::vector<float>(framesToKeep, 0.0f))
    {
    }

    ~Recorder() override { Close(); }

    jack_nframes_t StartFrame() const { return start.load(); }
    std::size_t FramesRecorded() const { return framesRecorded.load(); }
    const std::vector<float>& Recording(int channel) const { return recording[channel]; }

private:
    void Run(float* const* buffers, jack_nframes_t frames, jack_nframes_t now, bool first) override
    {
        if (first)
            start.store(now);
        const std::size_t at = now - start.load();
        for (int channel = 0; channel < 2; ++channel)
            for (jack_nframes_t i = 0; i < frames && at + i < recording[channel].size(); ++i)
                recording[channel][at + i] = buffers[channel][i];
        framesRecorded.store(std::min(at + frames, recording[0].size()));
    }

    std::vector<std::vector<float>> recording;
    std::atomic<jack_nframes_t> start { 0 };
    std::atomic<std::size_t> framesRecorded { 0 };
};

class StandaloneOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/sorrowmill-standalone-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home = folder;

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
        if (!home.empty())
            std::system(("rm -rf '" + home + "'").c_str());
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

    std::string home;
    pid_t jackd = -1;
    pid_t app = -1;
};

// The app may take a while to load the plug-in after its ports appear, passing silence until then;
// the first impulse played after its output comes alive is the one measured.
TEST_F(StandaloneOnJack, RegistersItsPortsAndPassesAnImpulseAfterItsLatency)
{
    // Input and output channels one and two, impulses 100 samples apart, so a swap would show.
    struct Expected
    {
        jack_nframes_t offset;
        float value;
    };
    const Expected expected[] = { { LATENCY, 0.5f * TRIM }, { 100 + LATENCY, -0.25f * TRIM } };
    Player player({ { 0, 0.5f }, { 100, -0.25f } });
    Recorder recorder(SAMPLE_RATE * 90);
    ASSERT_TRUE(player.Start() && recorder.Start());

    const std::vector<std::string> inputs = { std::string(APP) + ":in_1", std::string(APP) + ":in_2" };
    const std::vector<std::string> outputs = { std::string(APP) + ":out_1", std::string(APP) + ":out_2" };

    // The app connects its ports to the device's once its client runs.
    const bool running = WaitFor(
        [&] {
            jack_port_t* out = jack_port_by_name(player.Handle(), outputs[0].c_str());
            return AppPorts(player.Handle(), JackPortIsInput) == inputs
                   && AppPorts(player.Handle(), JackPortIsOutput) == outputs && out != nullptr
                   && jack_port_connected_to(out, "system:playback_1");
        },
        60.0);
    ASSERT_TRUE(running) << "the app's ports did not appear on the server:\n" << ReadFile(home + "/app.log");

    // The app restarts its audio, and so prepares the plug-in afresh, whenever the set of its ports
    // with a connection changes. Each port keeps one throughout: the player's is made before the
    // device's capture is taken away.
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::string capture = "system:capture_" + std::to_string(channel + 1);
        ASSERT_EQ(jack_connect(player.Handle(), player.PortName(channel).c_str(), inputs[channel].c_str()), 0);
        jack_disconnect(player.Handle(), capture.c_str(), inputs[channel].c_str());
        ASSERT_EQ(jack_connect(recorder.Handle(), outputs[channel].c_str(), recorder.PortName(channel).c_str()), 0);
    }

    recorder.Arm();
    player.Arm();
    ASSERT_TRUE(WaitFor([&] { return player.HasStarted(); }, 10.0));
    // Frames from the start of the recording; the recorder was armed first.
    const std::size_t firstImpulse = player.FirstImpulse() - recorder.StartFrame();

    std::size_t alive = 0;
    std::size_t scanned = 0;
    const auto& left = recorder.Recording(0);
    const bool cameAlive = WaitFor(
        [&] {
            for (const std::size_t end = recorder.FramesRecorded(); scanned < end && alive == 0; ++scanned)
                alive = left[scanned] != 0.0f ? scanned : 0;
            return alive > 0;
        },
        60.0);
    ASSERT_TRUE(cameAlive) << "nothing came out of the app:\n" << ReadFile(home + "/app.log");

    const std::size_t spacing = Player::IMPULSE_SPACING;
    const std::size_t impulse = firstImpulse + ((alive - firstImpulse) / spacing + 1) * spacing;
    const std::size_t lastFrameNeeded = impulse + 100 + LATENCY + 2 * PERIOD;
    ASSERT_LT(lastFrameNeeded, left.size());
    ASSERT_TRUE(WaitFor([&] { return recorder.FramesRecorded() > lastFrameNeeded; }, 30.0));

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE("channel " + std::to_string(channel + 1));
        const auto& kept = recorder.Recording(channel);
        const std::size_t at = impulse + expected[channel].offset;
        EXPECT_NEAR(kept[at], expected[channel].value, 1e-6f);

        // Nothing else passes: the recording is silent from the impulse's way in to well after it
        // came out (the one before it came out earlier still).
        float loudestElsewhere = 0.0f;
        for (std::size_t i = impulse; i < at + 2 * PERIOD; ++i)
            if (i != at)
                loudestElsewhere = std::max(loudestElsewhere, std::abs(kept[i]));
        EXPECT_LT(loudestElsewhere, 1e-6f);
    }
}
} // namespace
