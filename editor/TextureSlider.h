#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

// The editor's knob. It carries the artwork the look-and-feel draws it from (a filmstrip, an
// optional turning texture and shadow, and the knob's rectangle in the editor), writes mouse input
// to its parameter inside change gestures, and follows the parameter by polling it at 16 Hz.
class TextureSlider : public juce::Slider, private juce::Timer
{
public:
    explicit TextureSlider(juce::AudioParameterFloat* parameter);
    ~TextureSlider() override;

    // The knob's position within its own range, 0 at the minimum and 1 at the maximum.
    double GetNormalisedPosition() const;

    // The texture's angle in radians and its scale for the knob's current position.
    double GetRotation();
    double GetScale();

    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest(int x, int y) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    juce::Image knobStrip;
    juce::Image behindKnobImage;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    juce::Point<int> behindKnobOffset;
    juce::AudioParameterFloat* parameter;
    bool useTexture = false;
    std::unique_ptr<juce::Drawable> texture;
    juce::Rectangle<int> knobBounds;
    std::function<double(double)> rotationFunction;
    std::function<double(double)> scaleFunction;

    // Takes the parameter's value when it differs and no mouse button is held on the knob; the
    // timer repeats this 16 times a second, and the editor calls it once when it builds the knob.
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextureSlider)
};
