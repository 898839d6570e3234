#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: rotary sliders are drawn from the artwork their TextureSlider
// carries (turning texture, shadow, filmstrip frame); sliders of any other class draw nothing.
// Fonts asked for by a family that is not installed under that exact name ("arial" on Linux) are
// drawn in an installed family of the same metrics, in the style asked for.
// Everything else looks as LookAndFeel_V3 draws it.
class LookAndFeel_Grimbleworth : public juce::LookAndFeel_V3
{
public:
    LookAndFeel_Grimbleworth();
    ~LookAndFeel_Grimbleworth() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // The installed family that draws `family`: the family itself when installed under that exact
    // name, else one installed under the same name in another case, else, for Arial, Liberation
    // Sans; an empty string when none is installed.
    static juce::String InstalledFamilyFor(const juce::String& family);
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
