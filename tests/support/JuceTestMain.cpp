#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// Tests that build processors, parameters or components run inside JUCE's message system, on
// what JUCE takes for its message thread, as a host would.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
