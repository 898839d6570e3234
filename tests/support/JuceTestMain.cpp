#include <cstdlib>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// Tests that build processors, parameters or components run inside JUCE's message system, on
// what JUCE takes for its message thread, as a host would.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // With DISPLAY unset, JUCE connects to ":0" whenever something answers there, such as
    // another program's short-lived virtual display, and the process dies with that display. Tests that need a display start their own and set DISPLAY before
    // this runs; the rest are pointed at a local socket no Xvfb reaches, so they run without one.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        ::setenv("DISPLAY", "unix:65535", 1);

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
