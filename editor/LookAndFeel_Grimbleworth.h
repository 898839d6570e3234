#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: rotary sliders are drawn from the artwork their TextureSlider
// carries (turning texture, shadow, filmstrip frame); sliders of any other class draw nothing.
// Everything else looks as LookAndFeel_V3 draws it.
class LookAndFeel_Grimbleworth : public juce::LookAndFeel_V3
{
public:
    LookAndFeel_Grimbleworth();
    ~LookAndFeel_Grimbleworth() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

// An image button whose clickable area is a rectangle in its parent's coordinates, not the opaque
// pixels of its images. Clickable nowhere until SetHitBox is called.
class GrimbleImageButton : public juce::ImageButton
{
public:
    explicit GrimbleImageButton(const juce::String& name);
    ~GrimbleImageButton() override;

    void SetHitBox(int x, int y, int width, int height);
    bool hitTest(int x, int y) override;

    juce::Rectangle<int> hitBox;
};
