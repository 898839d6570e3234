// The Standalone app started with a settings file whose saved state is damaged: JUCE's app decodes
// it at every start with a decoder that threw std::bad_alloc on a damaged size and aborted the app.
// The app now starts with its defaults, opens its window, says on its standard error that it
// ignored the state, and writes its settings without it. Each case starts the built app with a
// private home on the tests' private display.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ChildProcess.h"

namespace
{
// Far beyond the app's start-up and shut-down, sanitized or not; only a hung app reaches them.
constexpr double windowDeadlineSeconds = 60.0;
constexpr double exitDeadlineSeconds = 30.0;

struct SettingsCase
{
    const char* name;
    std::string filterState; // the saved state's text in the settings file
    bool damaged;
};

void PrintTo(const SettingsCase& settingsCase, std::ostream* out) { *out << settingsCase.name; }

// Whether a window titled `title` is shown anywhere on the display.
bool WindowShown(Display* display, Window window, const std::string& title)
{
    // JUCE writes the window's name as UTF-8, which XFetchName does not read.
    XTextProperty name{};
    const bool named = XGetTextProperty(display, window, &name, XA_WM_NAME) != 0 && name.value != nullptr
                       && title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
    if (name.value != nullptr)
        XFree(name.value);
    XWindowAttributes attributes;
    if (named && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable)
        return true;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && !shown; ++i)
            shown = WindowShown(display, children[i], title);
        if (children != nullptr)
            XFree(children);
    }
    return shown;
}

class StandaloneWithDamagedSettings : public ::testing::TestWithParam<SettingsCase>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.empty());
        std::filesystem::create_directory(home + "/.config");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "the tests' private display does not answer";
        // A window may go between the moment the walk lists it and the moment it asks about it;
        // Xlib's own handler would end the test process on that error, and the walk passes over it.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    void TearDown() override
    {
        Stop(app, SIGKILL, 5.0);
        if (display != nullptr)
            XCloseDisplay(display);
    }

    std::string SettingsFile() const { return home + "/.config/Sorrowmill.settings"; }

    const PrivateFolder folder;
    const std::string& home = folder.path;
    Display* display = nullptr;
    pid_t app = -1;
};

TEST_P(StandaloneWithDamagedSettings, StartsWithItsDefaultsAndDropsTheDamagedState)
{
    const SettingsCase& settingsCase = GetParam();
    std::ofstream(SettingsFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<PROPERTIES>\n"
                                     "  <VALUE name=\"filterState\" val=\""
                                  << settingsCase.filterState
                                  << "\"/>\n"
                                     "</PROPERTIES>\n";

    const std::string errors = home + "/stderr.log";
    app = Spawn({ "env", "HOME=" + home, SORROWMILL_STANDALONE_APP }, home + "/stdout.log", SIGKILL, errors);
    int status = 0;
    const bool shown = WaitFor(
        [&] {
            return waitpid(app, &status, WNOHANG) == app
                   || WindowShown(display, DefaultRootWindow(display), "Sorrowmill");
        },
        windowDeadlineSeconds);
    ASSERT_TRUE(shown && waitpid(app, &status, WNOHANG) == 0)
        << "the app's window did not open, or the app ended (status " << status << "):\n"
        << ReadFile(errors);

    // An interrupt quits the app as Ctrl+C does; it writes its settings as it goes.
    kill(app, SIGINT);
    const std::optional<int> exit = WaitForExit(app, exitDeadlineSeconds);
    app = -1;
    ASSERT_TRUE(exit.has_value()) << "the app did not quit on an interrupt:\n" << ReadFile(errors);
    EXPECT_TRUE(WIFEXITED(*exit)) << "the app ended on signal " << WTERMSIG(*exit) << ":\n" << ReadFile(errors);

    const std::string message = "Sorrowmill ignored a damaged saved state in " + SettingsFile()
                                + " and starts with its defaults.\n";
    const auto saidSo = ::testing::HasSubstr(message);
    const auto keptTheState = ::testing::HasSubstr(settingsCase.filterState);
    if (settingsCase.damaged)
    {
        EXPECT_THAT(ReadFile(errors), saidSo);
        EXPECT_THAT(ReadFile(SettingsFile()), ::testing::Not(keptTheState));
    }
    else
    {
        EXPECT_THAT(ReadFile(errors), ::testing::Not(saidSo));
        EXPECT_THAT(ReadFile(SettingsFile()), keptTheState);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StandaloneWithDamagedSettings,
    ::testing::Values(SettingsCase{ "SizeMinusOne", "-1.AAAA", true },
                      SettingsCase{ "SizeMostNegativeInt", "-2147483648.AAAA", true },
                      SettingsCase{ "SizePastEveryInteger", "99999999999999999999.AAAA", true },
                      SettingsCase{ "SizeNoNumber", "x1.AAAA", true },
                      // The plug-in's block for <SORROWMILL_XML Tooth="7"/> as JUCE encodes it.
                      SettingsCase{ "Intact", "36.VMjLgrA....OS8jTR8zUMkDSL8EVMwDHT81azgVOhbiHu3C.", false }),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });
} // namespace
