/*
 * Checks what the processor reports to a host: its name, its MIDI and program answers, its five
 * float parameters in index order, the bus layouts it accepts, that releasing resources keeps the
 * processing chain, and that the help overlay flag stays out of saved state. Each test builds its
 * own processor, so nothing carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include "PVOCRotate.h"
#include "ProcessorFixture.h"

using Set = juce::AudioChannelSet;

TEST(Processor, IdentityAndSmallOverrides)
{
    SorrowmillAudioProcessor p;
    EXPECT_EQ(p.getName(), "Sorrowmill");
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getNumPrograms(), 1);
    // Any program index leaves the single program at 0. Names stay empty, even after a rename.
    p.setCurrentProgram(3);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(7), "");
    p.changeProgramName(0, "Renamed");
    EXPECT_EQ(p.getProgramName(0), "");
    EXPECT_EQ(p.getLatencySamples(), 0);
    EXPECT_FALSE(p.helpOverlayEnabled);
    // No rotator exists until prepareToPlay has run.
    EXPECT_EQ(p.mainRotators[0], nullptr);
}

TEST(Processor, ParametersInIndexOrder)
{
    struct Expected
    {
        const char* id;
        float minimum, maximum, defaultValue;
    };
    const Expected expected[] = { { "Tooth", -135, 135, 0 },
                                  { "Cage", 1, 64, 16 },
                                  { "Aether", 455, 8008, 455 },
                                  { "Aether: Focus", 0, 2, 1 },
                                  { "Aether: Aspect", 0, 2, 1 } };

    SorrowmillAudioProcessor p;
    const auto& parameters = p.getParameters();
    ASSERT_EQ(parameters.size(), 5);
    juce::AudioParameterFloat* members[] = { p.toothParam, p.cageParam, p.aetherParam, p.aetherFocusParam,
                                             p.aetherAspectParam };
    // The host's index order must match the member pointers. Each range is continuous (interval 0)
    // and linear (skew 1), and the value before any change is the default.
    for (int i = 0; i < 5; ++i)
    {
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter, members[i]);
        EXPECT_EQ(parameter->getParameterID(), expected[i].id);
        EXPECT_EQ(parameter->getName(100), expected[i].id);
        EXPECT_EQ(parameter->getVersionHint(), 1);
        EXPECT_EQ(parameter->range.start, expected[i].minimum);
        EXPECT_EQ(parameter->range.end, expected[i].maximum);
        EXPECT_EQ(parameter->range.interval, 0.0f);
        EXPECT_EQ(parameter->range.skew, 1.0f);
        EXPECT_EQ(parameter->get(), expected[i].defaultValue);
        EXPECT_EQ(parameter->getLabel(), "");
    }
}

TEST(Processor, BusesAndLayoutRule)
{
    SorrowmillAudioProcessor p;
    EXPECT_EQ(p.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(p.getMainBusNumOutputChannels(), 2);

    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
    };
    // Only matching mono or stereo input and output pass. A disabled input, a channel count change
    // and 5.1 are refused.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(p.checkBusesLayoutSupported(layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout with no input bus at all is refused as well.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add(Set::stereo());
    EXPECT_FALSE(p.checkBusesLayoutSupported(noInput));
}

TEST(Processor, ReleaseResourcesKeepsTheChain)
{
    SorrowmillAudioProcessor p;
    p.prepareToPlay(44100, 512);
    // The pointer is kept so the test can show that releaseResources leaves this same rotator in
    // place.
    const auto rotator = p.mainRotators[0];
    p.releaseResources();
    EXPECT_EQ(p.mainRotators[0], rotator);

    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    // A block processed after release still reaches the same rotator. Its input FIFO write index
    // stands at 512 after one 512-sample block.
    EXPECT_EQ(rotator->inputFifo.writeIndex, 512u);
}

TEST(Processor, HelpFlagIsSharedByEditorsAndNotSaved)
{
    SorrowmillAudioProcessor p;
    p.helpOverlayEnabled = true;
    juce::MemoryBlock state;
    p.getStateInformation(state);
    SorrowmillAudioProcessor fresh;
    fresh.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // The flag is not stored in the state block, so a fresh processor keeps false after a restore.
    EXPECT_FALSE(fresh.helpOverlayEnabled);
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Restoring into the processor that set the flag leaves its true value in place.
    EXPECT_TRUE(p.helpOverlayEnabled);
}
