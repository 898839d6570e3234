#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "HeadlessWindow.h"
#include "KnobTestSupport.h"
#include "TextureSlider.h"

namespace
{
using Kind = HostLog::Kind;

// A Cage knob set up as the editor does it, placed in a window with its component larger than the
// knob's own rectangle, and a log of everything the host hears from the parameter.
class KnobInWindow : public ::testing::Test
{
protected:
    KnobInWindow()
    {
        knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        knob.setRange(Parameters::cage.minimum, Parameters::cage.maximum, 0.1);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 90, 0);
        knob.setDoubleClickReturnValue(true, cageDefault);
        knob.setBounds(20, 30, 200, 150);
        knob.knobBounds = { 60, 70, 81, 81 };
        window.addAndMakeVisible(knob);
        knob.timerCallback();
        parameter->addListener(&host);
    }

    ~KnobInWindow() override { parameter->removeListener(&host); }

    // The host moves the parameter; what that notification produced is not the knob's doing.
    void HostSets(float value)
    {
        *parameter = value;
        host.events.clear();
    }

    static float Normalised(juce::AudioParameterFloat* p, double v) { return p->convertTo0to1((float)v); }

    const juce::Point<float> knobCentre{ 100.5f, 110.5f };
    // Where the knob starts, and where a double click takes it.
    static constexpr double cageDefault = Parameters::cage.defaultValue;

    KnobTestProcessor processor;
    juce::AudioParameterFloat* parameter = processor.cage;
    HeadlessWindow window{ juce::Rectangle<int>(300, 200) };
    TextureSlider knob{ parameter };
    HostLog host;
};

TEST_F(KnobInWindow, TakesItsNameFromTheParameter) { EXPECT_EQ(knob.getName(), "Cage"); }

TEST_F(KnobInWindow, DragWritesTheParameterInsideOneGesture)
{
    window.Press(knobCentre);
    window.DragTo(knobCentre.translated(0.0f, -40.0f));
    window.DragTo(knobCentre.translated(0.0f, -100.0f));
    window.Release(knobCentre.translated(0.0f, -100.0f));

    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events.front().kind, Kind::begin);
    EXPECT_EQ(host.events.back().kind, Kind::end);
    EXPECT_EQ(host.Count(Kind::begin), 1);
    EXPECT_EQ(host.Count(Kind::end), 1);
    EXPECT_GE(host.Count(Kind::value), 2);

    EXPECT_GT(knob.getValue(), cageDefault);
    EXPECT_EQ(parameter->get(), (float)knob.getValue());
    EXPECT_EQ(host.events[host.events.size() - 2].value, Normalised(parameter, knob.getValue()));
}

// What the knob takes from its parameter (its first sync, host automation, a restored state, a
// value between two of the knob's steps) shows on the knob and is never sent back.
TEST_F(KnobInWindow, FollowingTheParameterSendsNothingBack)
{
    struct Case
    {
        float hostValue;
        double shown;
    };
    const Case cases[] = { { 40.0f, 40.0 }, { 1.0f, 1.0 }, { 64.0f, 64.0 }, { 23.45f, 23.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hostValue);
        HostSets(c.hostValue);

        knob.timerCallback();
        knob.timerCallback();

        EXPECT_NEAR(knob.getValue(), c.shown, 1e-9);
        EXPECT_EQ(parameter->get(), c.hostValue);
        EXPECT_TRUE(host.events.empty());
    }
}

TEST(TextureSliderFirstSync, AKnobBuiltOnAMovedParameterShowsItsValue)
{
    KnobTestProcessor processor;
    *processor.tooth = -20.3f;
    HostLog host;
    processor.tooth->addListener(&host);

    TextureSlider knob(processor.tooth);
    knob.setRange(Parameters::tooth.minimum, Parameters::tooth.maximum, 0.1);
    knob.timerCallback();

    EXPECT_NEAR(knob.getValue(), -20.3, 1e-9);
    EXPECT_TRUE(host.events.empty());
    processor.tooth->removeListener(&host);
}

TEST_F(KnobInWindow, IgnoresTheHostWhileHeldAndCatchesUpAfterRelease)
{
    window.Press(knobCentre);
    HostSets(50.0f);

    knob.timerCallback();
    EXPECT_NEAR(knob.getValue(), cageDefault, 1e-9);

    window.Release(knobCentre);
    knob.timerCallback();

    EXPECT_NEAR(knob.getValue(), 50.0, 1e-9);
    EXPECT_EQ(parameter->get(), 50.0f);
    EXPECT_EQ(host.Count(Kind::value), 0);
}

TEST_F(KnobInWindow, DoubleClickResetsTheParameterOutsideAnyGesture)
{
    HostSets(40.0f);
    knob.timerCallback();

    window.DoubleClick(knobCentre);

    ASSERT_EQ(host.Count(Kind::value), 1);
    int openGestures = 0;
    for (const auto& e : host.events)
    {
        if (e.kind == Kind::begin)
            ++openGestures;
        else if (e.kind == Kind::end)
            --openGestures;
        else
        {
            EXPECT_EQ(openGestures, 0);
            EXPECT_EQ(e.value, Normalised(parameter, cageDefault));
        }
    }
    EXPECT_EQ(parameter->get(), Parameters::cage.defaultValue);

    // The knob itself moves only when it next polls its parameter.
    EXPECT_NEAR(knob.getValue(), 40.0, 1e-9);
    knob.timerCallback();
    EXPECT_NEAR(knob.getValue(), cageDefault, 1e-9);
}

TEST_F(KnobInWindow, TheWheelChangesNothingAndIsNotPassedOn)
{
    window.Wheel(knobCentre, 0.5f);
    window.Wheel(knobCentre, -0.5f);

    EXPECT_NEAR(knob.getValue(), cageDefault, 1e-9);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(window.wheelEventsReachingWindow, 0);
}

// knobBounds (60, 70, 81, 81) is in the window's coordinates; the component starts at (20, 30).
TEST_F(KnobInWindow, OnlyKnobBoundsTakesTheMouse)
{
    struct Case
    {
        int x, y;
        bool onKnob;
    };
    const Case cases[] = {
        { 60, 70, true },   { 140, 150, true },  { 100, 70, true },   { 60, 110, true }, { 59, 110, false },
        { 100, 69, false }, { 141, 110, false }, { 100, 151, false }, { 25, 35, false }, { 215, 175, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(knob.hitTest(c.x - knob.getX(), c.y - knob.getY()), c.onKnob);
        EXPECT_EQ(window.getComponentAt(c.x, c.y) == &knob, c.onKnob);
    }
}

TEST_F(KnobInWindow, ClicksOutsideKnobBoundsStartNoGesture)
{
    window.Press({ 30.0f, 40.0f });
    window.DragTo({ 30.0f, 0.0f });
    window.Release({ 30.0f, 0.0f });

    EXPECT_TRUE(host.events.empty());
    EXPECT_NEAR(knob.getValue(), cageDefault, 1e-9);
}

TEST_F(KnobInWindow, BeforeKnobBoundsIsSetNothingTakesTheMouse)
{
    knob.knobBounds = {};

    for (const auto& p : { juce::Point<int>{ 20, 30 }, juce::Point<int>{ 100, 110 }, juce::Point<int>{ 0, 0 } })
        EXPECT_NE(window.getComponentAt(p), &knob);

    window.Press(knobCentre);
    window.DragTo(knobCentre.translated(0.0f, -100.0f));
    window.Release(knobCentre.translated(0.0f, -100.0f));
    EXPECT_TRUE(host.events.empty());
}

// A restored state can put a value that is not a number into a parameter; the knob keeps showing
// what it showed, so it always has a position to draw.
TEST_F(KnobInWindow, ANotANumberParameterLeavesTheKnobWhereItWas)
{
    parameter->setValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(std::isnan(parameter->get()));
    host.events.clear();

    knob.timerCallback();

    EXPECT_NEAR(knob.getValue(), cageDefault, 1e-9);
    EXPECT_TRUE(host.events.empty());
}

TEST(TextureSliderTexture, EmptyFunctionsGiveNoTurnAndNoScale)
{
    KnobTestProcessor processor;
    TextureSlider knob(processor.cage);
    knob.setRange(Parameters::cage.minimum, Parameters::cage.maximum, 0.1);
    knob.setValue(40.0, juce::dontSendNotification);

    EXPECT_EQ(knob.GetRotation(), 0.0);
    EXPECT_EQ(knob.GetScale(), 1.0);
}

// The functions see the knob's position in the slider's own range, not the parameter's.
TEST(TextureSliderTexture, FunctionsTakeTheKnobsNormalisedPosition)
{
    KnobTestProcessor processor;
    TextureSlider knob(processor.tooth);
    knob.rotationFunction = [](double p) { return p * -1.61803398875; };
    knob.scaleFunction = [](double p) { return p * 0.48 + 0.52f; };

    struct Case
    {
        double minimum, maximum, value, p;
    };
    const Case cases[] = {
        { 455.0, 8008.0, 455.0, 0.0 },
        { 455.0, 8008.0, 8008.0, 1.0 },
        { 455.0, 8008.0, 2343.25, 0.25 },
        { 0.0, 2.0, 1.5, 0.75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        knob.setRange(c.minimum, c.maximum, 0.0);
        knob.setValue(c.value, juce::dontSendNotification);

        EXPECT_EQ(knob.GetRotation(), c.p * -1.61803398875);
        EXPECT_EQ(knob.GetScale(), c.p * 0.48 + 0.5199999809265137);
    }
}
} // namespace
