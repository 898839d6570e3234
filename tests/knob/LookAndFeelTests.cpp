#include <cmath>

#include <gtest/gtest.h>

#include "KnobTestSupport.h"
#include "LookAndFeel_Grimbleworth.h"
#include "TextureSlider.h"

namespace
{
juce::Image Render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

juce::Image Solid(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// A strip whose frames are painted in distinct grey levels: frame k has level 2 (k + 1).
juce::Image GreyStrip(int frames, int frameSize)
{
    juce::Image strip(juce::Image::ARGB, frameSize, frames * frameSize, true);
    for (int k = 0; k < frames; ++k)
    {
        const auto level = (juce::uint8)(2 * (k + 1));
        strip.clear({ 0, k * frameSize, frameSize, frameSize }, juce::Colour(level, level, level));
    }
    return strip;
}

std::unique_ptr<juce::Drawable> SolidDrawable(int width, int height, juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(Solid(width, height, colour));
    return drawable;
}

class KnobDrawing : public ::testing::Test
{
protected:
    KnobDrawing()
    {
        knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 90, 0);
        knob.setLookAndFeel(&lookAndFeel);
    }

    ~KnobDrawing() override { knob.setLookAndFeel(nullptr); }

    KnobTestProcessor processor;
    LookAndFeel_Grimbleworth lookAndFeel;
    TextureSlider knob{ processor.tooth };
};

// The Tooth knob's 91 frames: 0 at the minimum, 45 from the middle, 89 just below the maximum and
// 90 only at the maximum. The frame fills the whole component.
TEST_F(KnobDrawing, FilmstripFrameFollowsThePosition)
{
    knob.knobStrip = GreyStrip(91, 4);
    knob.numFrames = 91;
    knob.frameWidth = 4;
    knob.frameHeight = 4;
    knob.setRange(-135.0, 135.0, 0.1);
    knob.setBounds(0, 0, 40, 30);

    struct Case
    {
        double value;
        int frame;
    };
    const Case cases[] = { { -135.0, 0 }, { 0.0, 45 }, { 134.9, 89 }, { 135.0, 90 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        knob.setValue(c.value, juce::dontSendNotification);
        const auto image = Render(knob);

        for (const auto& p : { juce::Point<int>{ 1, 1 }, juce::Point<int>{ 20, 15 }, juce::Point<int>{ 38, 28 } })
        {
            const auto pixel = image.getPixelAt(p.x, p.y);
            EXPECT_EQ(pixel.getAlpha(), 255);
            EXPECT_EQ(pixel.getRed() / 2 - 1, c.frame);
        }
    }
}

// Rotated a quarter turn and doubled, a 20 x 10 texture covers 20 x 40 pixels centred on the
// component's centre (50, 40).
TEST_F(KnobDrawing, TextureTurnsAndScalesAboutTheComponentsCentre)
{
    knob.setRange(0.0, 1.0, 0.0);
    knob.setValue(0.5, juce::dontSendNotification);
    knob.setBounds(7, 9, 100, 80);
    knob.useTexture = true;
    knob.texture = SolidDrawable(20, 10, juce::Colours::white);
    knob.rotationFunction = [](double p) { return p * juce::MathConstants<double>::pi; };
    knob.scaleFunction = [](double p) { return p * 4.0; };

    const auto image = Render(knob);

    juce::Rectangle<int> covered;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 127)
                covered = covered.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : covered.getUnion({ x, y, 1, 1 });

    EXPECT_EQ(covered, juce::Rectangle<int>(40, 20, 20, 40));
}

// Texture, then shadow at its natural size, then the frame stretched into knobBounds; knobBounds
// (30, 40, 16, 16) is in the parent's coordinates and the component sits at (10, 20), so the knob
// is drawn at (20, 20) of the component.
TEST_F(KnobDrawing, TextureShadowAndFrameAreLayeredAtTheKnob)
{
    const auto textureColour = juce::Colour(0xff808080);
    const auto shadowColour = juce::Colour(0xffff0000);
    const auto frameColour = juce::Colour(0xff00ff00);

    knob.setRange(0.0, 1.0, 0.0);
    knob.setValue(1.0, juce::dontSendNotification);
    knob.setBounds(10, 20, 60, 60);
    knob.knobBounds = { 30, 40, 16, 16 };
    knob.useTexture = true;

    // Two frames of 8 x 8; the maximum shows the second.
    knob.knobStrip = Solid(8, 16, juce::Colours::blue);
    knob.knobStrip.clear({ 0, 8, 8, 8 }, frameColour);
    knob.numFrames = 2;
    knob.frameWidth = 8;
    knob.frameHeight = 8;

    knob.behindKnobImage = Solid(4, 4, shadowColour);
    knob.behindKnobOffset = { -6, 2 };

    struct Probe
    {
        int x, y;
        juce::Colour withTexture, withoutTexture;
    };
    const Probe probes[] = {
        // The frame, stretched from 8 x 8 to 16 x 16 at (20, 20).
        { 21, 21, frameColour, frameColour },
        { 34, 34, frameColour, frameColour },
        { 37, 37, textureColour, juce::Colours::transparentBlack },
        // The shadow, 4 x 4 at (14, 22).
        { 15, 23, shadowColour, shadowColour },
        { 17, 25, shadowColour, shadowColour },
        { 19, 27, textureColour, juce::Colours::transparentBlack },
        // The texture alone.
        { 5, 5, textureColour, juce::Colours::transparentBlack },
    };

    // Without a texture (the editor never leaves a textured knob without one) the shadow and the
    // frame are still drawn.
    for (const bool withTexture : { true, false })
    {
        SCOPED_TRACE(withTexture);
        knob.texture = withTexture ? SolidDrawable(60, 60, textureColour) : nullptr;

        const auto image = Render(knob);

        for (const auto& p : probes)
        {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), (withTexture ? p.withTexture : p.withoutTexture).getARGB());
        }
    }
}

TEST(LookAndFeelGrimbleworth, OtherRotarySlidersDrawNothing)
{
    LookAndFeel_Grimbleworth lookAndFeel;
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&lookAndFeel);
    slider.setBounds(0, 0, 60, 60);
    slider.setValue(3.0);

    const auto image = Render(slider);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << ", " << y;

    slider.setLookAndFeel(nullptr);
}

// The help button's hit box is a rectangle in the parent's coordinates; transparent pixels of the
// button's images count, and only the part of the box that lies on the button can be clicked.
class HitBoxButton : public ::testing::Test
{
protected:
    HitBoxButton()
    {
        const auto clear = juce::Image(juce::Image::ARGB, 28, 28, true);
        button.setImages(false, false, true, clear, 1.0f, juce::Colours::transparentWhite, clear, 1.0f,
                         juce::Colours::transparentWhite, clear, 1.0f, juce::Colours::transparentWhite, 1.0f);
        button.setBounds(100, 50, 28, 28);
        parent.setBounds(0, 0, 200, 200);
        parent.setVisible(true);
        parent.addAndMakeVisible(button);
    }

    bool Clickable(int x, int y) { return parent.getComponentAt(x, y) == &button; }

    juce::Component parent;
    GrimbleImageButton button{ {} };
};

TEST_F(HitBoxButton, NothingIsClickableBeforeTheHitBoxIsSet)
{
    for (const auto& p : { juce::Point<int>{ 100, 50 }, juce::Point<int>{ 114, 64 }, juce::Point<int>{ 127, 77 } })
        EXPECT_FALSE(Clickable(p.x, p.y));
}

TEST_F(HitBoxButton, AHitBoxOnTheButtonMakesEveryPixelClickable)
{
    button.SetHitBox(100, 50, 28, 28);

    EXPECT_TRUE(Clickable(100, 50));
    EXPECT_TRUE(Clickable(127, 77));
    EXPECT_TRUE(Clickable(114, 64));
    EXPECT_FALSE(Clickable(128, 64));

    // Right and bottom edges of the box are outside.
    EXPECT_TRUE(button.hitTest(27, 27));
    EXPECT_FALSE(button.hitTest(28, 10));
    EXPECT_FALSE(button.hitTest(10, 28));
}

TEST_F(HitBoxButton, AHitBoxPartlyOffTheButtonIsClickableOnlyWhereTheyOverlap)
{
    button.SetHitBox(90, 40, 20, 20);

    struct Case
    {
        int x, y;
        bool clickable;
    };
    const Case cases[] = {
        { 100, 50, true },  { 109, 59, true }, { 110, 55, false },
        { 105, 60, false }, { 95, 45, false }, { 120, 70, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(Clickable(c.x, c.y), c.clickable);
    }

    // The box reaches beyond the button's top-left corner, but JUCE never asks about points there.
    EXPECT_TRUE(button.hitTest(-5, -5));
}

// A family is drawn in the installed family of that name, whatever its case; a family installed
// under no name is left to JUCE's fallback.
TEST(LookAndFeelFonts, FamilyResolvesToAnInstalledName)
{
    struct Case
    {
        const char* asked;
        const char* installed;
    };
    const Case cases[] = {
        { "Liberation Sans", "Liberation Sans" },
        { "liberation sans", "Liberation Sans" },
        { "No Such Family", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(LookAndFeel_Grimbleworth::InstalledFamilyFor(c.asked), juce::String(c.installed)) << c.asked;
}
} // namespace
