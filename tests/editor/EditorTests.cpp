// The editor window: construction, layout, the composited Tooth knob, the version line, the help
// toggle's memory and the hand-over of the process-wide look-and-feel.

#include <cmath>

#include "BinaryData.h"
#include "EditorTestSupport.h"
#include "Parameters.h"

namespace
{
// The fixture processor lives for the whole test, so editors opened and closed inside one test all
// share its state.
struct EditorTest : ::testing::Test
{
    SorrowmillAudioProcessor processor;
};

// Index 0 to 4 is Tooth, Cage, Aether, Focus, Aspect. This order must match Parameters::all and
// the expected-value arrays that the tests index alongside it.
TextureSlider& Knob(SorrowmillAudioProcessorEditor& editor, int index)
{
    TextureSlider* knobs[] = { &editor.toothSlider, &editor.cageSlider, &editor.aetherSlider, &editor.aetherFocusSlider,
                               &editor.aetherAspectSlider };
    return *knobs[index];
}

// A stand-in texture of any size, for the layout arithmetic.
std::unique_ptr<juce::Drawable> TextureOfSize(int width, int height)
{
    // An empty composite with set bounds reports the requested width and height without any
    // content to draw. Only its size matters for layout.
    auto drawable = std::make_unique<juce::DrawableComposite>();
    drawable->setBounds(0, 0, width, height);
    return drawable;
}

// getChildComponent's index is the stacking order, so teefComponent must sit above Aether and
// below the Focus and Aspect knobs.
TEST_F(EditorTest, WindowIsFixedAt620By451WithChildrenInStackingOrder)
{
    auto editor = OpenEditor(processor);
    EXPECT_EQ(editor->getWidth(), 620);
    EXPECT_EQ(editor->getHeight(), 451);
    EXPECT_FALSE(editor->isResizable());

    const juce::Component* expected[] = { &editor->toothSlider,       &editor->cageSlider,
                                          &editor->aetherSlider,      &editor->teefComponent,
                                          &editor->aetherFocusSlider, &editor->aetherAspectSlider,
                                          &editor->helpButton };
    ASSERT_EQ(editor->getNumChildComponents(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(editor->getChildComponent(i), expected[i]) << "child " << i;
        EXPECT_TRUE(expected[i]->isVisible()) << "child " << i;
    }
}

TEST_F(EditorTest, LayoutPlacesEveryChildAndKnob)
{
    auto editor = OpenEditor(processor);
    using R = juce::Rectangle<int>;
    // The Tooth knob's 287-pixel frame starts 47 rows above the window top, which is why only 240
    // of its rows show. Textures are centred on their knob. For Cage, 114 - (182 - 81) / 2 = 114 -
    // 50 = 64, and 136 - 50 = 86. For Aether, 425 - (155 - 81) / 2 = 425 - 37 = 388, and 136 - 37
    // = 99.
    const struct
    {
        const juce::Component* child;
        const TextureSlider* knob;
        R bounds;
        R knobBounds;
    } table[] = {
        { &editor->toothSlider, &editor->toothSlider, { 0, 0, 620, 356 }, { 166, -47, 287, 287 } },
        // Textures of 182 x 182 and 155 x 155, centred on the 81 x 81 knobs.
        { &editor->cageSlider, &editor->cageSlider, { 64, 86, 182, 182 }, { 114, 136, 81, 81 } },
        { &editor->aetherSlider, &editor->aetherSlider, { 388, 99, 155, 155 }, { 425, 136, 81, 81 } },
        { &editor->teefComponent, nullptr, { 287, 130, 46, 21 }, {} },
        { &editor->aetherFocusSlider, &editor->aetherFocusSlider, { 536, 20, 64, 64 }, { 536, 20, 64, 64 } },
        { &editor->aetherAspectSlider, &editor->aetherAspectSlider, { 536, 94, 64, 64 }, { 536, 94, 64, 64 } },
        { &editor->helpButton, nullptr, { 584, 364, 28, 28 }, {} },
    };
    for (const auto& row : table)
    {
        EXPECT_EQ(row.child->getBounds(), row.bounds) << row.child->getName();
        if (row.knob != nullptr)
        {
            // Only sliders have knobBounds. Rows with a null knob check the component bounds
            // alone.
            EXPECT_EQ(row.knob->knobBounds, row.knobBounds) << row.child->getName();
        }
    }
    // The help button's hit box is its full bounds, which the mouse tests probe edge by edge.
    EXPECT_EQ(editor->helpButton.hitBox, R(584, 364, 28, 28));
}

TEST_F(EditorTest, TextureKnobsAreCentredOnTheirTexturesWithHalvesTruncatedTowardZero)
{
    auto editor = OpenEditor(processor);
    using R = juce::Rectangle<int>;
    // Cage keeps the texture's own size, while Aether squares it on the larger side but centres it
    // by width and height separately. For Aether 150 x 120: x = 425 - (69 / 2 = 34) = 391, y = 136
    // - (39 / 2 = 19) = 117. With no texture, the empty box sits at the knob's centre, 40 in from
    // its corner (81 / 2).
    const struct
    {
        bool aether;
        int width, height; // 0 x 0: no texture at all
        R bounds;
    } table[] = {
        { false, 182, 182, { 64, 86, 182, 182 } },
        { false, 60, 60, { 124, 146, 60, 60 } }, // (60 - 81) / 2 is -10, not -11
        { false, 82, 80, { 114, 136, 82, 80 } },
        { false, 0, 0, { 154, 176, 0, 0 } },
        { true, 155, 155, { 388, 99, 155, 155 } },
        { true, 150, 120, { 391, 117, 150, 150 } }, // placed by width and height, square on the larger
        { true, 120, 150, { 406, 102, 150, 150 } },
        { true, 0, 0, { 465, 176, 0, 0 } },
    };
    for (const auto& row : table)
    {
        auto& knob = row.aether ? editor->aetherSlider : editor->cageSlider;
        // Swapping the texture and calling resized() directly re-runs the layout for each row. A
        // null texture checks the no-texture branch.
        knob.texture = row.width > 0 ? TextureOfSize(row.width, row.height) : nullptr;
        editor->resized();
        EXPECT_EQ(knob.getBounds(), row.bounds) << (row.aether ? "Aether " : "Cage ") << row.width << "x" << row.height;
    }
}

// All five parameters are set before the editor exists, so the knobs can only get these values
// while the editor is being built.
TEST_F(EditorTest, KnobsShowTheirParametersBeforeAnyTimerTickWithoutWritingBack)
{
    SetPlain(processor.toothParam, -45.3f);
    SetPlain(processor.cageParam, 33.3f);
    SetPlain(processor.aetherParam, 1234.5f);
    SetPlain(processor.aetherFocusParam, 0.37f);
    SetPlain(processor.aetherAspectParam, 1.62f);

    // The listener counts every value change and gesture on any parameter. Zero of each shows that
    // building the editor only reads the parameters and never pushes a knob value back.
    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override { ++changes; }
        void parameterGestureChanged(int, bool) override { ++gestures; }
        int changes = 0, gestures = 0;
    } listener;
    for (auto* parameter : processor.getParameters())
        parameter->addListener(&listener);

    auto editor = OpenEditor(processor);

    // Parameters store floats, so a value such as -45.3 comes back as the nearest float. The 1e-4
    // tolerance covers that.
    const double expected[] = { -45.3, 33.3, 1234.5, 0.37, 1.62 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Knob(*editor, i).getValue(), expected[i], 1e-4) << "knob " << i;
    EXPECT_EQ(listener.changes, 0);
    EXPECT_EQ(listener.gestures, 0);

    // The listener is a local of the test body while the parameters belong to the fixture
    // processor. Removing it here keeps the parameters from holding a pointer to a destroyed
    // object.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener(&listener);
}

TEST_F(EditorTest, KnobRangesStepsAndDoubleClickValues)
{
    auto editor = OpenEditor(processor);
    // Each knob spans its parameter's range and returns to its default; the steps are the knobs' own.
    const double intervals[] = { 0.1, 0.1, 0.1, 0.01, 0.01 };
    for (int i = 0; i < 5; ++i)
    {
        auto& knob = Knob(*editor, i);
        // Knob index i and Parameters::all[i] name the same parameter, so range and default come
        // straight from the parameter table. Only the step sizes are listed by hand.
        const auto& parameter = Parameters::all[static_cast<size_t>(i)];
        EXPECT_EQ(knob.getMinimum(), parameter.minimum) << "knob " << i;
        EXPECT_EQ(knob.getMaximum(), parameter.maximum) << "knob " << i;
        EXPECT_EQ(knob.getInterval(), intervals[i]) << "knob " << i;
        EXPECT_TRUE(knob.isDoubleClickReturnEnabled()) << "knob " << i;
        EXPECT_EQ(knob.getDoubleClickReturnValue(), parameter.defaultValue) << "knob " << i;
        EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag) << "knob " << i;
        EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox) << "knob " << i;
        EXPECT_EQ(&knob.getLookAndFeel(), &editor->customLookAndFeel) << "knob " << i;
    }
}

TEST_F(EditorTest, KnobArtwork)
{
    auto editor = OpenEditor(processor);

    // The Tooth knob is drawn from the editor's composite strip; Cage and Aether share one small strip.
    EXPECT_EQ(editor->toothSlider.knobStrip.getPixelData(), editor->backgroundStrip.getPixelData());
    // Tooth draws whole 620 x 356 frames from the editor's background strip (91 frames) rather
    // than a separate knob image, and it has no texture.
    EXPECT_EQ(editor->toothSlider.numFrames, 91);
    EXPECT_EQ(editor->toothSlider.frameWidth, 620);
    EXPECT_EQ(editor->toothSlider.frameHeight, 356);
    EXPECT_FALSE(editor->toothSlider.useTexture);
    EXPECT_EQ(editor->toothSlider.texture, nullptr);

    // Cage and Aether must share one pixel buffer, not just equal pixels. The shared strip's 91
    // frames are 81 pixels square.
    for (auto* knob : { &editor->cageSlider, &editor->aetherSlider })
    {
        EXPECT_EQ(knob->knobStrip.getPixelData(), editor->cageSlider.knobStrip.getPixelData());
        EXPECT_EQ(knob->numFrames, 91);
        EXPECT_EQ(knob->frameWidth, 81);
        EXPECT_EQ(knob->frameHeight, 81);
        EXPECT_TRUE(knob->behindKnobImage.isValid());
    }
    // The two behind-knob images are shifted by the same 32 rows but opposite horizontal amounts.
    EXPECT_EQ(editor->cageSlider.behindKnobOffset, juce::Point<int>(7, 32));
    EXPECT_EQ(editor->aetherSlider.behindKnobOffset, juce::Point<int>(-6, 32));

    // Focus and Aspect draw only their texture. They have neither a film strip nor a behind-knob
    // image.
    for (auto* knob : { &editor->aetherFocusSlider, &editor->aetherAspectSlider })
    {
        EXPECT_FALSE(knob->knobStrip.isValid());
        EXPECT_FALSE(knob->behindKnobImage.isValid());
    }

    // Every textured knob has its texture, at the drawing's size rounded up to whole pixels.
    const struct
    {
        TextureSlider* knob;
        int size;
    } textures[] = { { &editor->cageSlider, 182 },
                     { &editor->aetherSlider, 155 },
                     { &editor->aetherFocusSlider, 63 },
                     { &editor->aetherAspectSlider, 63 } };
    // The Focus and Aspect textures are 63 pixels square, the drawing's fractional size rounded
    // up.
    for (const auto& row : textures)
    {
        EXPECT_TRUE(row.knob->useTexture);
        ASSERT_NE(row.knob->texture, nullptr);
        EXPECT_EQ(row.knob->texture->getWidth(), row.size);
        EXPECT_EQ(row.knob->texture->getHeight(), row.size);
    }
}

// p runs from 0 to 1. Cage and Aether turn linearly from upright to a negative end angle and grow
// linearly in scale. Focus and Aspect turn from -3π/4 to +3π/4 about upright and keep scale 1. The
// long decimals on the scales are float start values carried into double arithmetic.
// EXPECT_DOUBLE_EQ allows only a few units in the last place, so they must be written out exactly.
// For example, Cage's middle is 0.4000000059604645 + 0.3.
TEST_F(EditorTest, TextureFunctionsAtBothEndsAndTheMiddle)
{
    auto editor = OpenEditor(processor);
    const struct
    {
        TextureSlider* knob;
        double p, angle, scale;
    } table[] = {
        { &editor->cageSlider, 0.0, 0.0, 0.4000000059604645 },
        { &editor->cageSlider, 0.5, -0.9303695435312499, 0.7000000059604645 },
        { &editor->cageSlider, 1.0, -1.8607390870624998, 1.0000000059604646 },
        { &editor->aetherSlider, 0.0, 0.0, 0.5199999809265137 },
        { &editor->aetherSlider, 0.5, -0.809016994375, 0.7599999809265137 },
        { &editor->aetherSlider, 1.0, -1.61803398875, 0.9999999809265137 },
        { &editor->aetherFocusSlider, 0.0, -2.356194490192345, 1.0 },
        { &editor->aetherFocusSlider, 0.5, 0.0, 1.0 },
        { &editor->aetherFocusSlider, 1.0, 2.356194490192345, 1.0 },
        { &editor->aetherAspectSlider, 0.0, -2.356194490192345, 1.0 },
        { &editor->aetherAspectSlider, 0.5, 0.0, 1.0 },
        { &editor->aetherAspectSlider, 1.0, 2.356194490192345, 1.0 },
    };
    for (const auto& row : table)
    {
        ASSERT_TRUE(row.knob->rotationFunction && row.knob->scaleFunction);
        EXPECT_DOUBLE_EQ(row.knob->rotationFunction(row.p), row.angle) << row.knob->getName() << " p=" << row.p;
        EXPECT_DOUBLE_EQ(row.knob->scaleFunction(row.p), row.scale) << row.knob->getName() << " p=" << row.p;
    }
    // Upright in the middle, exactly.
    EXPECT_EQ(editor->aetherFocusSlider.rotationFunction(0.5), 0.0);
    // Tooth is a film-strip knob only, so both function objects are empty.
    EXPECT_FALSE(editor->toothSlider.rotationFunction);
    EXPECT_FALSE(editor->toothSlider.scaleFunction);
}

// ---------------------------------------------------------------------------------------------
// The Tooth knob composited into the background frames.

juce::Image DecodeWithoutCache(const void* data, int size)
{
    // Decoding straight from the embedded bytes bypasses ImageCache. The reference pixels stay
    // untouched even if something drew into the cached image.
    return juce::ImageFileFormat::loadFrom(data, (size_t)size);
}

// Compares background frame `frame` of `composite` with knob frame `frame` (less its top 47 rows)
// laid over the plain background at (166, 0), allowing one step of rounding per channel.
::testing::AssertionResult FrameIsKnobOverBackground(const juce::Image& composite, const juce::Image& background,
                                                     const juce::Image& knob, int frame)
{
    // composite and background are 620-wide strips with frame f at rows 356 * f. knob is a
    // 287-wide strip with frame f at rows 287 * f.
    const juce::Image::BitmapData out(composite, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData back(background, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData top(knob, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < 356; ++y)
        for (int x = 0; x < 620; ++x)
        {
            const auto b = back.getPixelColour(x, 356 * frame + y);
            float r = b.getFloatRed(), g = b.getFloatGreen(), bl = b.getFloatBlue();

            // The knob covers columns 166 to 452. Only its rows 47 to 286 reach the window, which
            // gives 240 visible rows.
            if (x >= 166 && x < 166 + 287 && y < 240)
            {
                const auto k = top.getPixelColour(x - 166, 287 * frame + 47 + y);
                const float a = k.getFloatAlpha();
                // This is straight-alpha "over" blending. The background's alpha is ignored, and
                // the expected pixel is taken as opaque.
                r = k.getFloatRed() * a + r * (1.0f - a);
                g = k.getFloatGreen() * a + g * (1.0f - a);
                bl = k.getFloatBlue() * a + bl * (1.0f - a);
            }

            const auto o = out.getPixelColour(x, 356 * frame + y);
            // 1.5 / 255 accepts one 8-bit step of rounding plus float slack. An expected 100.4 /
            // 255 passes with 99, 100 or 101, but fails with 102.
            const float tolerance = 1.5f / 255.0f;
            if (std::abs(o.getFloatRed() - r) > tolerance || std::abs(o.getFloatGreen() - g) > tolerance
                || std::abs(o.getFloatBlue() - bl) > tolerance)
                return ::testing::AssertionFailure()
                       << "frame " << frame << " pixel (" << x << ", " << y << ") is " << o.toDisplayString(false)
                       << ", expected about " << juce::Colour::fromFloatRGBA(r, g, bl, 1.0f).toDisplayString(false);
        }
    return ::testing::AssertionSuccess();
}

TEST_F(EditorTest, BackgroundFramesShowTheirKnobFrameComposedOnce)
{
    const auto background = DecodeWithoutCache(BinaryData::back_filmstrip91frms620x356each_png,
                                               BinaryData::back_filmstrip91frms620x356each_pngSize);
    const auto knob = DecodeWithoutCache(BinaryData::bigknob_filmstrip91frms287x287each_png,
                                         BinaryData::bigknob_filmstrip91frms287x287each_pngSize);
    // Both strips must hold all 91 frames, or the frame offsets used below would read the wrong
    // rows.
    ASSERT_EQ(background.getHeight(), 91 * 356);
    ASSERT_EQ(knob.getHeight(), 91 * 287);

    auto first = OpenEditor(processor);
    // The first two frames, the middle frame and the last two are checked.
    for (int frame : { 0, 1, 45, 89, 90 })
        EXPECT_TRUE(FrameIsKnobOverBackground(first->backgroundStrip, background, knob, frame));

    // The cached decode stays as decoded: the editor drew into pixels of its own.
    const auto cached = juce::ImageCache::getFromMemory(BinaryData::back_filmstrip91frms620x356each_png,
                                                        BinaryData::back_filmstrip91frms620x356each_pngSize);
    // Different pixel data shows the editor composed into its own copy. The next line shows the
    // cached decode still matches a fresh one.
    EXPECT_NE(cached.getPixelData(), first->backgroundStrip.getPixelData());
    EXPECT_TRUE(SamePixels(cached, background, cached.getBounds()));

    // A second editor, while the first is open and after it closed, shows the very same frames.
    SorrowmillAudioProcessor otherProcessor;
    auto second = OpenEditor(otherProcessor);
    EXPECT_TRUE(SamePixels(second->backgroundStrip, first->backgroundStrip, first->backgroundStrip.getBounds()));
    // juce::Image is a shared handle, so this copy keeps the first editor's frames alive after
    // both editors close. The third editor is then compared against them.
    const auto firstFrames = first->backgroundStrip;
    first.reset();
    second.reset();
    auto third = OpenEditor(processor);
    EXPECT_TRUE(SamePixels(third->backgroundStrip, firstFrames, firstFrames.getBounds()));
}

// ---------------------------------------------------------------------------------------------
// The version line.

TEST(VersionLine, NamesTheFormatByWhatTheWrapperIs)
{
    using P = juce::AudioProcessor;
    const struct
    {
        P::WrapperType type;
        const char* text;
    } table[] = {
        { P::wrapperType_Undefined, "Sorrowmill  v1.01.169" },
        { P::wrapperType_VST, "Sorrowmill VST v1.01.169" },
        { P::wrapperType_VST3, "Sorrowmill VST3 v1.01.169" },
        { P::wrapperType_AudioUnit, "Sorrowmill AU v1.01.169" },
        { P::wrapperType_AudioUnitv3, "Sorrowmill AU v1.01.169" },
        { P::wrapperType_AAX, "Sorrowmill AAX v1.01.169" },
        { P::wrapperType_Standalone, "Sorrowmill  v1.01.169" },
        { P::wrapperType_Unity, "Sorrowmill  v1.01.169" },
        { P::wrapperType_LV2, "Sorrowmill  v1.01.169" },
        // A value JUCE does not name (the largest the enumeration can hold without undefined behaviour).
        { static_cast<P::WrapperType>(15), "Sorrowmill  v1.01.169" },
    };
    // The cast to int names the failing row, since wrapper types have no printable form.
    for (const auto& row : table)
        EXPECT_EQ(VersionTextFor(row.type), juce::String(row.text)) << "wrapper type " << (int)row.type;
}

// Renders the whole window of a fresh processor tagged with the given wrapper type. The editor is
// destroyed as soon as the snapshot is taken.
juce::Image PaintWithWrapper(juce::AudioProcessor::WrapperType type)
{
    // setTypeOfNextNewPlugin applies to processors built after this call. It is put back to
    // Undefined straight after construction so processors made later in the run are not tagged.
    juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    SorrowmillAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ(processor.wrapperType, type);
    return Snapshot(*OpenEditor(processor));
}

TEST(VersionLine, IsDrawnInGreyInsideItsBoxOfTheBottomStrip)
{
    const auto vst3 = PaintWithWrapper(juce::AudioProcessor::wrapperType_VST3);
    const auto plain = PaintWithWrapper(juce::AudioProcessor::wrapperType_Undefined);
    // This box is the only place the two version lines, with and without " VST3", may differ.
    const juce::Rectangle<int> box(9, 437, 176, 12);

    // The two lines differ only inside the box, and only in grey up to (128, 128, 128).
    const juce::Image::BitmapData a(vst3, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(plain, juce::Image::BitmapData::readOnly);
    int differing = 0, brightest = 0;
    // The whole window is scanned. The first differing pixel outside the box ends the test with an
    // ASSERT, so a stray difference is reported once rather than thousands of times.
    for (int y = 0; y < 451; ++y)
        for (int x = 0; x < 620; ++x)
        {
            const auto ca = a.getPixelColour(x, y), cb = b.getPixelColour(x, y);
            if (ca == cb)
                continue;
            ASSERT_TRUE(box.contains(x, y)) << "(" << x << ", " << y << ")";
            ++differing;
            // Both versions of each differing pixel must be neutral grey no brighter than 128.
            for (const auto c : { ca, cb })
            {
                EXPECT_EQ(c.getRed(), c.getGreen());
                EXPECT_EQ(c.getRed(), c.getBlue());
                EXPECT_LE(c.getRed(), 128);
                brightest = std::max(brightest, (int)c.getRed());
            }
        }
    // More than 20 differing pixels, with one reaching at least 100, shows that real text was
    // drawn, not a faint smudge.
    EXPECT_GT(differing, 20);
    EXPECT_GE(brightest, 100);

    // Left-aligned: the text starts within a pixel or two of x = 9.
    int leftmost = 620;
    // Only the box's rows are searched for the first pixel with red above 40. Its column must land
    // at 9 to 11.
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = 0; x < 620; ++x)
            if (a.getPixelColour(x, y).getRed() > 40)
                leftmost = std::min(leftmost, x);
    EXPECT_GE(leftmost, 9);
    EXPECT_LE(leftmost, 11);
}

// ---------------------------------------------------------------------------------------------
// State that outlives one editor, and the process-wide look-and-feel.

TEST_F(EditorTest, HelpToggleStartsAsTheProcessorLeftIt)
{
    // The order true, false, true checks both directions of change. Each editor must take the flag
    // at construction and leave it as found.
    for (bool enabled : { true, false, true })
    {
        processor.helpOverlayEnabled = enabled;
        auto editor = OpenEditor(processor);
        EXPECT_EQ(editor->helpButton.getToggleState(), enabled);
        EXPECT_EQ(processor.helpOverlayEnabled, enabled);
    }
}

// Two editors are built from one processor, before and after the flag changes, so the button's two
// pictures can be compared.
TEST_F(EditorTest, HelpButtonShowsItsOnImageWhileToggledOn)
{
    processor.helpOverlayEnabled = true;
    auto on = OpenEditor(processor);
    const auto onPicture = on->helpButton.createComponentSnapshot(on->helpButton.getLocalBounds());
    processor.helpOverlayEnabled = false;
    auto off = OpenEditor(processor);
    const auto offPicture = off->helpButton.createComponentSnapshot(off->helpButton.getLocalBounds());

    const auto onImage = juce::ImageCache::getFromMemory(BinaryData::help_btn_on_png, BinaryData::help_btn_on_pngSize);
    const auto offImage = juce::ImageCache::getFromMemory(BinaryData::help_btn_off_png,
                                                          BinaryData::help_btn_off_pngSize);
    // ImageCache hands back the same pixel data for the same embedded bytes while cached. Pointer
    // equality therefore shows which embedded image each state uses.
    EXPECT_EQ(on->helpButton.getDownImage().getPixelData(), onImage.getPixelData());
    EXPECT_EQ(on->helpButton.getNormalImage().getPixelData(), offImage.getPixelData());
    EXPECT_EQ(on->helpButton.getOverImage().getPixelData(), offImage.getPixelData());
    // The on and off snapshots must differ, so the toggled-on button really draws its on image.
    EXPECT_FALSE(SamePixels(onPicture, offPicture, onPicture.getBounds()));
}

TEST_F(EditorTest, EditorAndKnobsUseTheirOwnLookAndFeelWhichBecomesTheDefault)
{
    auto editor = OpenEditor(processor);
    // The editor draws with its own look-and-feel, and building it also makes that one the
    // process-wide default.
    EXPECT_EQ(&editor->getLookAndFeel(), &editor->customLookAndFeel);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->customLookAndFeel);
    // Children without a look-and-feel of their own draw with the editor's.
    EXPECT_EQ(&editor->helpButton.getLookAndFeel(), &editor->customLookAndFeel);
}

// JUCE's fallback default is a LookAndFeel_V4 that is not a Grimbleworth. This tells it apart from
// any editor's customLookAndFeel.
bool DefaultIsJucesOwn()
{
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    return dynamic_cast<LookAndFeel_Grimbleworth*>(&laf) == nullptr
           && dynamic_cast<juce::LookAndFeel_V4*>(&laf) != nullptr;
}

// Both closing orders are run, each with two processors and two editors. The default always
// follows the editor built last.
TEST(EditorLookAndFeel, TheLastEditorBuiltSuppliesTheDefaultUntilItCloses)
{
    for (bool closeFirstBuiltFirst : { true, false })
    {
        SCOPED_TRACE(closeFirstBuiltFirst ? "first built closes first" : "last built closes first");
        SorrowmillAudioProcessor processorA, processorB;
        auto a = OpenEditor(processorA);
        auto b = OpenEditor(processorB);
        auto* bLookAndFeel = &b->customLookAndFeel;
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), bLookAndFeel);

        if (closeFirstBuiltFirst)
        {
            a.reset();
            EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), bLookAndFeel);
            b.reset();
            EXPECT_TRUE(DefaultIsJucesOwn());
        }
        else
        {
            b.reset();
            // Closing the newest editor returns the default to JUCE's, not to the editor still
            // open.
            EXPECT_TRUE(DefaultIsJucesOwn());
            // The open editor still draws with its own; only the default went back to JUCE's.
            EXPECT_EQ(&a->getLookAndFeel(), &a->customLookAndFeel);
            // Repainting and snapshotting the remaining editor after the default changed checks
            // that it can still draw with its own look-and-feel.
            a->repaint();
            Snapshot(*a);
            a.reset();
            EXPECT_TRUE(DefaultIsJucesOwn());
        }
    }
}

TEST_F(EditorTest, ManyEditorsInTurnOnOneProcessor)
{
    // Each editor is destroyed at the end of its iteration before the next is built. After ten
    // rounds the default must be JUCE's again.
    for (int i = 0; i < 10; ++i)
    {
        auto editor = OpenEditor(processor);
        Snapshot(*editor);
    }
    EXPECT_TRUE(DefaultIsJucesOwn());
}
} // namespace
