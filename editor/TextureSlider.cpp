#include "TextureSlider.h"

#include <cmath>

TextureSlider::TextureSlider(juce::AudioParameterFloat* parameterToControl)
    : juce::Slider(parameterToControl->name),
      parameter(parameterToControl)
{
    setRange(0.0, 1.0, 0.0);
    startTimerHz(16);
}

TextureSlider::~TextureSlider() = default;

double TextureSlider::GetNormalisedPosition() const
{
    return (getValue() - getMinimum()) / (getMaximum() - getMinimum());
}

double TextureSlider::GetRotation()
{
    if (!rotationFunction)
        return 0.0;

    return rotationFunction(GetNormalisedPosition());
}

double TextureSlider::GetScale()
{
    if (!scaleFunction)
        return 1.0;

    return scaleFunction(GetNormalisedPosition());
}

// Double-click resets the parameter itself, outside any gesture; the knob catches up on the next
// timer tick like any other change of the parameter.
void TextureSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(getDoubleClickReturnValue())));
}

void TextureSlider::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

// The component may be much larger than the knob (the Tooth knob covers the whole upper area), so
// only knobBounds, given in the parent's coordinates, takes the mouse.
bool TextureSlider::hitTest(int x, int y) { return knobBounds.contains(x + getX(), y + getY()); }

void TextureSlider::startedDragging() { parameter->beginChangeGesture(); }

void TextureSlider::stoppedDragging() { parameter->endChangeGesture(); }

// Only what the user does with the mouse goes to the host; values the knob takes from its
// parameter arrive here too and must not be sent back.
void TextureSlider::valueChanged()
{
    const double v = getValue();

    if (!isMouseButtonDown())
        return;

    parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(v)));
}

void TextureSlider::timerCallback()
{
    const float v = parameter->get();

    if (v == static_cast<float>(getValue()))
        return;

    if (isMouseButtonDown())
        return;

    // A not-a-number value (possible from a damaged saved state) would leave the slider without a
    // position to draw; the knob keeps showing its last value instead.
    if (std::isnan(v))
        return;

    setValue(static_cast<double>(v), juce::sendNotificationAsync);
}
