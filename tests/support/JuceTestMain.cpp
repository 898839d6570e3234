#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <Headless.h>

// Tests that build processors, parameters or components, or host the built plug-ins, run inside
// JUCE's message system, on what JUCE takes for its message thread, as a host would.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Tests that need a display start their own and set DISPLAY before this runs; the rest run
    // without one.
    Hosting::StayOffImplicitDisplay();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
