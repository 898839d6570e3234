// The Standalone app started where no display can be opened: it says so on its standard error,
// naming the display it tried, and exits on its own with a failing status, never on a signal. Each
// case starts the built app with a private home and its own DISPLAY.

#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "ChildProcess.h"

namespace
{
// Far beyond the app's start-up, sanitized or not; only a hung app reaches it.
constexpr double exitDeadlineSeconds = 60.0;

struct DisplayCase
{
    const char* name;
    std::optional<std::string> display; // the app's DISPLAY; unset when there is none
    std::string message;                // the app's whole standard error
};

void PrintTo(const DisplayCase& displayCase, std::ostream* out) { *out << displayCase.name; }

// X's default display, which JUCE tries when DISPLAY is unset or empty.
bool DefaultDisplayAnswers()
{
    Display* display = XOpenDisplay(":0.0");
    if (display != nullptr)
        XCloseDisplay(display);
    return display != nullptr;
}

class StandaloneWithoutDisplay : public ::testing::TestWithParam<DisplayCase>
{
protected:
    void SetUp() override { ASSERT_FALSE(home.empty()); }

    const PrivateFolder folder;
    const std::string& home = folder.path;
};

TEST_P(StandaloneWithoutDisplay, SaysWhichDisplayItTriedAndExitsWithAFailure)
{
    const DisplayCase& displayCase = GetParam();
    if (!displayCase.display.has_value() || displayCase.display->empty())
        if (DefaultDisplayAnswers())
            GTEST_SKIP() << "a display answers at \":0.0\" on this machine";

    // The app is given the case's DISPLAY, if any, in place of the tests' private display.
    std::vector<std::string> command = { "env", "-u", "DISPLAY", "HOME=" + home };
    if (displayCase.display.has_value())
        command.push_back("DISPLAY=" + *displayCase.display);
    command.push_back(SORROWMILL_STANDALONE_APP);

    const std::string errors = home + "/stderr.log";
    const pid_t app = Spawn(command, home + "/stdout.log", SIGKILL, errors);
    const std::optional<int> status = WaitForExit(app, exitDeadlineSeconds);

    ASSERT_TRUE(status.has_value()) << "the app was still running after " << exitDeadlineSeconds << " s:\n"
                                    << ReadFile(errors);
    ASSERT_TRUE(WIFEXITED(*status)) << "the app ended on signal " << WTERMSIG(*status) << ":\n" << ReadFile(errors);
    EXPECT_NE(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadFile(errors), displayCase.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, StandaloneWithoutDisplay,
    ::testing::Values(
        DisplayCase{
            "DisplayUnset", std::nullopt,
            "Sorrowmill needs a display to show its window and could not open \":0.0\" (DISPLAY is not set)." },
        DisplayCase{ "DisplayEmpty", "",
                     "Sorrowmill needs a display to show its window and could not open \":0.0\" (DISPLAY is empty)." },
        // A local socket only, at a number no X server listens on.
        DisplayCase{ "NobodyListens", "unix:65535",
                     "Sorrowmill needs a display to show its window and could not open \"unix:65535\" (from "
                     "DISPLAY)." }),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });
} // namespace
