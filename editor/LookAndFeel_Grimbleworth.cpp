#include "LookAndFeel_Grimbleworth.h"

#include "TextureSlider.h"

LookAndFeel_Grimbleworth::LookAndFeel_Grimbleworth() = default;

LookAndFeel_Grimbleworth::~LookAndFeel_Grimbleworth() = default;

// Frames are stacked from the top of the strip; position 0 shows the first frame and only the very
// top of the range reaches the last one.
static int FrameIndex(const TextureSlider& knob, double p)
{
    return static_cast<int>(static_cast<double>(knob.numFrames - 1) * p);
}

static void DrawFrame(juce::Graphics& g, const TextureSlider& knob, double p, int x, int y, int width, int height)
{
    if (knob.knobStrip.isNull())
        return;

    const int frame = FrameIndex(knob, p);
    g.drawImage(knob.knobStrip, x, y, width, height, 0, frame * knob.frameHeight, knob.frameWidth, knob.frameHeight,
                false);
}

void LookAndFeel_Grimbleworth::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float, float,
                                                float, juce::Slider& slider)
{
    auto* knob = dynamic_cast<TextureSlider*>(&slider);

    if (knob == nullptr)
        return;

    if (!knob->useTexture)
    {
        DrawFrame(g, *knob, knob->GetNormalisedPosition(), x, y, width, height);
        return;
    }

    // The texture turns about its own centre and is then scaled about its origin; drawing it at
    // (X, Y) puts that centre on the centre of the knob's component whatever the angle and scale.
    if (auto* texture = knob->texture.get())
    {
        const float textureWidth = static_cast<float>(texture->getWidth());
        const float textureHeight = static_cast<float>(texture->getHeight());
        const double scale = knob->GetScale();

        const float angle = static_cast<float>(knob->GetRotation());
        const auto transform = juce::AffineTransform()
                                   .rotated(angle, textureWidth * 0.5f, textureHeight * 0.5f)
                                   .scaled(static_cast<float>(scale));
        texture->setTransform(transform);

        const float textureX = static_cast<float>(slider.getWidth() * 0.5)
                               - static_cast<float>(textureWidth * scale * 0.5) + static_cast<float>(x);
        const float textureY = static_cast<float>(slider.getHeight() * 0.5)
                               - static_cast<float>(textureHeight * scale * 0.5) + static_cast<float>(y);
        texture->drawAt(g, textureX, textureY, 1.0f);
    }

    const double p = knob->GetNormalisedPosition();

    // knobBounds is in the parent's coordinates; the knob's artwork is drawn where it lies within
    // this component.
    const int knobX = knob->knobBounds.getX() - slider.getX() + x;
    const int knobY = knob->knobBounds.getY() - slider.getY() + y;

    if (!knob->behindKnobImage.isNull())
    {
        const auto& shadow = knob->behindKnobImage;
        g.drawImage(shadow, knobX + knob->behindKnobOffset.x, knobY + knob->behindKnobOffset.y, shadow.getWidth(),
                    shadow.getHeight(), 0, 0, shadow.getWidth(), shadow.getHeight(), false);
    }

    DrawFrame(g, *knob, p, knobX, knobY, knob->knobBounds.getWidth(), knob->knobBounds.getHeight());
}

juce::String LookAndFeel_Grimbleworth::InstalledFamilyFor(const juce::String& family)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    if (installed.contains(family))
        return family;

    const int sameNameOtherCase = installed.indexOf(family, true);
    if (sameNameOtherCase >= 0)
        return installed[sameNameOtherCase];

    // Liberation Sans has Arial's metrics, so text keeps its widths and positions.
    if (family.equalsIgnoreCase("arial") && installed.contains("Liberation Sans"))
        return "Liberation Sans";

    return {};
}

// JUCE on Linux looks families up by their exact name and, when it finds none, falls back to its
// default typeface in that typeface's first style, so "arial" bold would come out regular.
juce::Typeface::Ptr LookAndFeel_Grimbleworth::getTypefaceForFont(const juce::Font& font)
{
    const auto family = font.getTypefaceName();

    // JUCE's placeholder names (the default sans-serif and the like) stay JUCE's to resolve.
    if (family.startsWithChar('<'))
        return LookAndFeel_V3::getTypefaceForFont(font);

    const auto resolved = InstalledFamilyFor(family);
    if (resolved.isEmpty() || resolved == family)
        return LookAndFeel_V3::getTypefaceForFont(font);

    juce::Font installedFont(font);
    installedFont.setTypefaceName(resolved);
    return LookAndFeel_V3::getTypefaceForFont(installedFont);
}

GrimbleImageButton::GrimbleImageButton(const juce::String& name) : juce::ImageButton(name) {}

GrimbleImageButton::~GrimbleImageButton() = default;

void GrimbleImageButton::SetHitBox(int x, int y, int width, int height)
{
    hitBox = juce::Rectangle<int>(x, y, width, height);
}

// The clickable area is the hit box alone, given in the parent's coordinates; the images'
// transparency plays no part.
bool GrimbleImageButton::hitTest(int x, int y) { return hitBox.contains(x + getX(), y + getY()); }
