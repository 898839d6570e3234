#include "PluginEditor.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>

#include "BinaryData.h"
#include "Parameters.h"
#include "PluginProcessor.h"

namespace
{
juce::Image LoadPng(const char* data, int size) { return juce::ImageCache::getFromMemory(data, size); }

// Texture angle (radians) and scale for a knob position p in 0..1. The single-precision offsets
// enter the sums widened to double, as the knobs have always drawn them.
double CageRotation(double p) { return p * -1.8607390870624998; }
double CageScale(double p) { return p * 0.6 + 0.4f; }
double AetherRotation(double p) { return p * -1.61803398875; }
double AetherScale(double p) { return p * 0.48 + 0.52f; }
// Focus and Aspect turn from -135 to +135 degrees, upright in the middle.
double OffsetKnobRotation(double p) { return p * 4.71238898038469 - 2.356194490192345; }
double OffsetKnobScale(double) { return 1.0; }

// The background filmstrip: 91 frames of 620 x 356; the big knob: 91 frames of 287 x 287, of
// which rows 47..286 show, at x = 166 in the background frame.
constexpr int filmstripFrames = 91;
constexpr int backgroundFrameHeight = 356;
constexpr int bigKnobFrameSize = 287;
constexpr int bigKnobHiddenRows = 47;
constexpr int bigKnobX = 166;

// Paint passes a caption stays after its knob is let go.
constexpr int captionPasses = 30;
} // namespace

juce::String FormatNameFor(juce::AudioProcessor::WrapperType wrapperType)
{
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST: return "VST";
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AU";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_Standalone:
        case juce::AudioProcessor::wrapperType_Unity:
        case juce::AudioProcessor::wrapperType_LV2: break;
    }
    return {};
}

juce::String VersionTextFor(juce::AudioProcessor::WrapperType wrapperType)
{
    // Major, minor and patch of the version code 0x10001, then the build number: 1.01.169.
    return "Sorrowmill " + FormatNameFor(wrapperType) + " v" + juce::String(1) + "." + juce::String(0) + juce::String(1)
           + "." + juce::String(169);
}

namespace
{
juce::String Blanks(int count) { return juce::String::repeatedString(" ", count); }

juce::String Lines(const juce::String& first, const juce::String& second, const juce::String& third)
{
    return first + "\n" + second + "\n" + third;
}

// Fixed-point with the given decimals, rounded to nearest, with the sign the number gives
// (so -0.3 with no decimals reads "-0"), and a full stop whatever the host's locale.
juce::String Fixed(double value, int decimals)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(decimals) << value;
    return juce::String(text.str());
}

const juce::String degreeSign = juce::String::charToString(static_cast<juce::juce_wchar>(0x00B0));
} // namespace

juce::Rectangle<int> HelpHoverArea(HelpTopic topic)
{
    switch (topic)
    {
        case HelpTopic::cage: return { 55, 89, 161, 153 };
        case HelpTopic::tooth: return { 216, 0, 189, 242 };
        case HelpTopic::focus: return { 513, 0, 107, 89 };
        case HelpTopic::aspect: return { 513, 89, 107, 79 };
        case HelpTopic::aether: return { 405, 89, 167, 153 };
        case HelpTopic::introduction: break;
    }
    return {};
}

juce::String HelpTitle(HelpTopic topic)
{
    switch (topic)
    {
        case HelpTopic::cage: return "Cage";
        case HelpTopic::tooth: return "Tooth";
        case HelpTopic::focus: return "Aether: Focus";
        case HelpTopic::aspect: return "Aether: Aspect";
        case HelpTopic::aether: return "Aether";
        case HelpTopic::introduction: break;
    }
    return "\"LEARNING IS FUN?\" by Quellwright";
}

// Each body leaves a run of blanks where its red phrase is drawn over the white text.
juce::String HelpBody(HelpTopic topic)
{
    switch (topic)
    {
        case HelpTopic::cage:
            return Lines("Suzy is a 4 year old girl who" + Blanks(43) + "like the bad factory man tells her to.",
                         "This is causing trouble for the other children. Now the factory is a big mess!",
                         "Can you make a mess too? What happens when you make a mess?");
        case HelpTopic::tooth:
            return Lines("Billy is a 6 year old boy who" + Blanks(32) + "for the bad factory man.",
                         "He is forced to turn the knob but does not know why.",
                         "Can you turn the knob like Billy? How much can you turn it?");
        case HelpTopic::focus:
            return Lines(
                "Jimmy is a cursed shadow that lives inside of Tommy's teeth.",
                "He" + Blanks(50) + "like any good shadow should do.",
                "He is nothing without his job. Can you be nothing without your job? How much nothing can you be?");
        case HelpTopic::aspect:
            return Lines("Sally is a description something that" + Blanks(50) + "for the words words blah.",
                         "She is asdf something whatever. She is yes.",
                         "Can you whatever like Sally? How not something can you whatever?");
        case HelpTopic::aether:
            return Lines("Tommy is a transdimensional being of pain that" + Blanks(36) + "for the bad factory man.",
                         "He thinks he is like the other children. He is not.",
                         "Can you be wrong like Tommy? How wrong can you be?");
        case HelpTopic::introduction: break;
    }
    return Lines("The sad children of the cyber-factory all work for the bad factory man.",
                 "Do you want to know all about what they do?", Blanks(56) + "about their special jobs!");
}

juce::String HelpPhrase(HelpTopic topic)
{
    switch (topic)
    {
        case HelpTopic::cage: return "sets the number of bands";
        case HelpTopic::tooth: return "rotates the pitches";
        case HelpTopic::focus: return "scales the Aether pitch spread";
        case HelpTopic::aspect: return "scales the Aether time spread";
        case HelpTopic::aether: return "generates hellscapes";
        case HelpTopic::introduction: break;
    }
    return "Hover over a control to learn more";
}

// Baselines 300, 315 and 330 are the body's three lines.
juce::Point<float> HelpPhrasePosition(HelpTopic topic)
{
    switch (topic)
    {
        case HelpTopic::cage: return { 191.0f, 300.0f };
        case HelpTopic::tooth: return { 190.0f, 300.0f };
        case HelpTopic::focus: return { 41.0f, 315.0f };
        case HelpTopic::aspect: return { 239.0f, 300.0f };
        case HelpTopic::aether: return { 304.0f, 300.0f };
        case HelpTopic::introduction: break;
    }
    return { 20.0f, 330.0f };
}

juce::String CageReadout(double cage) { return Fixed(cage, 1); }

juce::String ToothReadout(double tooth) { return (tooth > 0.0 ? "+" : "") + Fixed(tooth, 0) + degreeSign; }

juce::String AetherReadout(double aether) { return Fixed(aether, 0); }

juce::String AetherSpreadReadout(double x) { return Fixed(x, 2) + "x"; }

SorrowmillAudioProcessorEditor::SorrowmillAudioProcessorEditor(SorrowmillAudioProcessor& p)
    : AudioProcessorEditor(p),
      processorRef(p),
      teefComponent(juce::String()),
      toothSlider(p.toothParam),
      cageSlider(p.cageParam),
      aetherSlider(p.aetherParam),
      aetherFocusSlider(p.aetherFocusParam),
      aetherAspectSlider(p.aetherAspectParam),
      helpButton(juce::String())
{
    setResizable(false, false);

    juce::LookAndFeel::setDefaultLookAndFeel(&customLookAndFeel);
    setLookAndFeel(&customLookAndFeel);

    smallFont = juce::Font("arial", 11.0f, juce::Font::plain);
    helpTitleFont = juce::Font("arial", 14.0f, juce::Font::bold);
    helpBodyFont = juce::Font("arial", 15.0f, juce::Font::plain);
    helpValueFont = juce::Font("arial", 20.0f, juce::Font::bold);
    helpSmallValueFont = juce::Font("arial", 12.0f, juce::Font::bold);

    backgroundStrip = LoadPng(BinaryData::back_filmstrip91frms620x356each_png,
                              BinaryData::back_filmstrip91frms620x356each_pngSize);
    boringArea = LoadPng(BinaryData::boring_area_png, BinaryData::boring_area_pngSize);
    subtitleAspect = LoadPng(BinaryData::subtitle_aspect_png, BinaryData::subtitle_aspect_pngSize);
    subtitleCage = LoadPng(BinaryData::subtitle_cage_png, BinaryData::subtitle_cage_pngSize);
    subtitleFocus = LoadPng(BinaryData::subtitle_focus_png, BinaryData::subtitle_focus_pngSize);
    teefComponent.setImage(LoadPng(BinaryData::teef_png, BinaryData::teef_pngSize));

    CompositeToothKnobIntoBackground();

    // Common set-up of a knob: style, the parameter's range with the knob's own step, no text box,
    // the look-and-feel, and the parameter's current value (the step the knob's timer repeats).
    const auto setUpKnob = [this](TextureSlider& knob, double interval) {
        knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        knob.setRange(static_cast<double>(knob.parameter->range.start), static_cast<double>(knob.parameter->range.end),
                      interval);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 90, 0);
        knob.setLookAndFeel(&customLookAndFeel);
        knob.timerCallback();
    };
    const auto setStrip = [](TextureSlider& knob, const juce::Image& strip) {
        knob.knobStrip = strip;
        knob.numFrames = filmstripFrames;
        knob.frameWidth = strip.getWidth();
        knob.frameHeight = strip.getHeight() / filmstripFrames;
    };
    const auto setTexture = [](TextureSlider& knob, const char* svg, int size, double (*rotation)(double),
                               double (*scale)(double)) {
        knob.useTexture = true;
        knob.texture = juce::Drawable::createFromImageData(svg, static_cast<size_t>(size));
        knob.rotationFunction = rotation;
        knob.scaleFunction = scale;
    };

    setStrip(toothSlider, backgroundStrip);
    setUpKnob(toothSlider, 0.1);
    toothSlider.setDoubleClickReturnValue(true, Parameters::tooth.defaultValue);

    const auto smallKnobStrip = LoadPng(BinaryData::smallknob_filmstrip91frms81x81each_png,
                                        BinaryData::smallknob_filmstrip91frms81x81each_pngSize);

    setStrip(cageSlider, smallKnobStrip);
    setUpKnob(cageSlider, 0.1);
    setTexture(cageSlider, BinaryData::cage_back_svg, BinaryData::cage_back_svgSize, CageRotation, CageScale);
    cageSlider.behindKnobImage = LoadPng(BinaryData::behindknobcage_png, BinaryData::behindknobcage_pngSize);
    cageSlider.behindKnobOffset = { 7, 32 };
    cageSlider.setDoubleClickReturnValue(true, Parameters::cage.defaultValue);

    setStrip(aetherSlider, smallKnobStrip);
    setUpKnob(aetherSlider, 0.1);
    setTexture(aetherSlider, BinaryData::aether_back_svg, BinaryData::aether_back_svgSize, AetherRotation, AetherScale);
    aetherSlider.behindKnobImage = LoadPng(BinaryData::behindknobaether_png, BinaryData::behindknobaether_pngSize);
    aetherSlider.behindKnobOffset = { -6, 32 };
    aetherSlider.setDoubleClickReturnValue(true, Parameters::aether.defaultValue);

    setUpKnob(aetherFocusSlider, 0.01);
    setTexture(aetherFocusSlider, BinaryData::offset_focus_knob_svg, BinaryData::offset_focus_knob_svgSize,
               OffsetKnobRotation, OffsetKnobScale);
    aetherFocusSlider.setDoubleClickReturnValue(true, Parameters::aetherFocus.defaultValue);

    setUpKnob(aetherAspectSlider, 0.01);
    setTexture(aetherAspectSlider, BinaryData::offset_aspect_knob_svg, BinaryData::offset_aspect_knob_svgSize,
               OffsetKnobRotation, OffsetKnobScale);
    aetherAspectSlider.setDoubleClickReturnValue(true, Parameters::aetherAspect.defaultValue);

    // The teeth lie over the Tooth, Cage and Aether knobs and under Focus and Aspect.
    addAndMakeVisible(toothSlider);
    addAndMakeVisible(cageSlider);
    addAndMakeVisible(aetherSlider);
    addAndMakeVisible(teefComponent);
    addAndMakeVisible(aetherFocusSlider);
    addAndMakeVisible(aetherAspectSlider);

    helpOverlay = LoadPng(BinaryData::help_overlay_png, BinaryData::help_overlay_pngSize);

    const auto helpOff = LoadPng(BinaryData::help_btn_off_png, BinaryData::help_btn_off_pngSize);
    const auto helpOn = LoadPng(BinaryData::help_btn_on_png, BinaryData::help_btn_on_pngSize);
    helpButton.setImages(true, false, true, helpOff, 1.0f, juce::Colours::transparentWhite, helpOff, 1.0f,
                         juce::Colours::transparentWhite, helpOn, 1.0f, juce::Colours::transparentWhite, 0.0f);
    helpButton.setClickingTogglesState(true);
    helpButton.setToggleState(processorRef.helpOverlayEnabled, juce::dontSendNotification);
    helpButton.setWantsKeyboardFocus(false);
    helpButton.addListener(this);
    helpButton.SetHitBox(584, 364, 28, 28);
    addAndMakeVisible(helpButton);

    setSize(620, 451);
    startTimerHz(16);
}

void SorrowmillAudioProcessorEditor::CompositeToothKnobIntoBackground()
{
    // The decoded strip belongs to the process-wide image cache and is shared by every editor:
    // draw into a copy of our own. Each frame of the big knob lands once, one to one, on its frame.
    backgroundStrip = backgroundStrip.createCopy();

    juce::Graphics g(backgroundStrip);
    const auto bigKnobStrip = LoadPng(BinaryData::bigknob_filmstrip91frms287x287each_png,
                                      BinaryData::bigknob_filmstrip91frms287x287each_pngSize);
    constexpr int shownRows = bigKnobFrameSize - bigKnobHiddenRows;

    for (int i = 0; i < filmstripFrames; ++i)
        g.drawImage(bigKnobStrip, bigKnobX, backgroundFrameHeight * i, bigKnobFrameSize, shownRows, 0,
                    bigKnobHiddenRows + bigKnobFrameSize * i, bigKnobFrameSize, shownRows, false);
}

SorrowmillAudioProcessorEditor::~SorrowmillAudioProcessorEditor()
{
    // Nothing may point at customLookAndFeel once it is gone; it dies before the knobs.
    toothSlider.setLookAndFeel(nullptr);
    cageSlider.setLookAndFeel(nullptr);
    aetherSlider.setLookAndFeel(nullptr);
    aetherFocusSlider.setLookAndFeel(nullptr);
    aetherAspectSlider.setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);

    // The process-wide default is ours only until a later editor installs its own.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &customLookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void SorrowmillAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    g.drawImage(boringArea, 0, 356, 620, 95, 0, 0, 620, 95, false);

    g.setFont(smallFont);
    g.setColour(juce::Colour::fromRGBA(128, 128, 128, 255));
    g.drawText(VersionTextFor(processorRef.wrapperType), 9, 437, 176, 12, juce::Justification::left, true);
}

void SorrowmillAudioProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    const auto pointer = getMouseXYRelative();

    // Captions: a knob held while it has nothing to act on (Cage with Tooth at 0 and Aether at its
    // minimum; Focus or Aspect with Aether at its minimum). Aspect wins over Focus, Cage over both.
    const float tooth = processorRef.toothParam->get();
    const float aether = processorRef.aetherParam->get();
    const float aetherMinimum = processorRef.aetherParam->range.start;

    if (cageSlider.isMouseButtonDown() && tooth == 0.0f && aether == aetherMinimum)
    {
        currentSubtitle = &subtitleCage;
        subtitleCountdown = captionPasses;
    }
    else if (aether == aetherMinimum)
    {
        if (aetherAspectSlider.isMouseButtonDown())
        {
            currentSubtitle = &subtitleAspect;
            subtitleCountdown = captionPasses;
        }
        else if (aetherFocusSlider.isMouseButtonDown())
        {
            currentSubtitle = &subtitleFocus;
            subtitleCountdown = captionPasses;
        }
    }

    // Centred on the window, its bottom edge 15 pixels above the bottom of the knob area.
    if (currentSubtitle != nullptr && currentSubtitle->isValid())
        g.drawImageAt(*currentSubtitle, 310 - currentSubtitle->getWidth() / 2, 341 - currentSubtitle->getHeight());

    // The caption outlasts the hold by captionPasses paint passes.
    if (subtitleCountdown != 0)
        --subtitleCountdown;
    else
        currentSubtitle = nullptr;

    if (!helpButton.getToggleState())
        return;

    static const juce::Rectangle<int> cage_rect = HelpHoverArea(HelpTopic::cage);
    static const juce::Rectangle<int> tooth_rect = HelpHoverArea(HelpTopic::tooth);
    static const juce::Rectangle<int> aether_rect = HelpHoverArea(HelpTopic::aether);
    static const juce::Rectangle<int> focus_rect = HelpHoverArea(HelpTopic::focus);
    static const juce::Rectangle<int> aspect_rect = HelpHoverArea(HelpTopic::aspect);
    static const juce::String cage_help_title = HelpTitle(HelpTopic::cage);
    static const juce::String tooth_help_title = HelpTitle(HelpTopic::tooth);
    static const juce::String aether_help_title = HelpTitle(HelpTopic::aether);
    static const juce::String focus_help_title = HelpTitle(HelpTopic::focus);
    static const juce::String aspect_help_title = HelpTitle(HelpTopic::aspect);
    static const juce::String cage_help = HelpBody(HelpTopic::cage);
    static const juce::String tooth_help = HelpBody(HelpTopic::tooth);
    static const juce::String aether_help = HelpBody(HelpTopic::aether);
    static const juce::String focus_help = HelpBody(HelpTopic::focus);
    static const juce::String aspect_help = HelpBody(HelpTopic::aspect);

    g.drawImage(helpOverlay, 0, 0, helpOverlay.getWidth(), helpOverlay.getHeight(), 0, 0, helpOverlay.getWidth(),
                helpOverlay.getHeight());

    g.setFont(helpValueFont);
    g.setColour(juce::Colour(255, 255, 255));
    g.drawText(CageReadout(cageSlider.getValue()), 42, 200, 60, 20, juce::Justification::right, true);
    g.drawText(ToothReadout(toothSlider.getValue()), 279, 200, 60, 20, juce::Justification::centred, true);
    g.drawText(AetherReadout(aetherSlider.getValue()), 519, 200, 80, 20, juce::Justification::left, true);

    g.setFont(helpSmallValueFont);
    g.setColour(juce::Colour(254, 95, 85));
    g.drawText(AetherSpreadReadout(aetherFocusSlider.getValue()), 485, 45, 60, 20, juce::Justification::centred, true);
    g.drawText(AetherSpreadReadout(aetherAspectSlider.getValue()), 485, 118, 60, 20, juce::Justification::centred,
               true);

    // The first hover area holding the pointer picks the text; Aspect is tested before Aether,
    // which it overlaps.
    const struct
    {
        const juce::Rectangle<int>& area;
        const juce::String& title;
        const juce::String& body;
        HelpTopic topic;
    } topics[] = {
        { cage_rect, cage_help_title, cage_help, HelpTopic::cage },
        { tooth_rect, tooth_help_title, tooth_help, HelpTopic::tooth },
        { focus_rect, focus_help_title, focus_help, HelpTopic::focus },
        { aspect_rect, aspect_help_title, aspect_help, HelpTopic::aspect },
        { aether_rect, aether_help_title, aether_help, HelpTopic::aether },
    };

    juce::String title = HelpTitle(HelpTopic::introduction);
    juce::String body = HelpBody(HelpTopic::introduction);
    HelpTopic shown = HelpTopic::introduction;
    for (const auto& topic : topics)
        if (topic.area.contains(pointer))
        {
            title = topic.title;
            body = topic.body;
            shown = topic.topic;
            break;
        }

    g.setFont(helpTitleFont);
    g.setColour(juce::Colour(255, 255, 255));
    g.drawText(title, 20, 265, 350, 20, juce::Justification::left, true);

    // The body from baseline 300, a line per line feed, one font height apart.
    g.setFont(helpBodyFont);
    juce::GlyphArrangement bodyGlyphs;
    bodyGlyphs.addJustifiedText(g.getCurrentFont(), body, 20.0f, 300.0f, 600.0f, juce::Justification::left);
    bodyGlyphs.draw(g);

    // The red phrase fills the gap its body leaves.
    g.setColour(juce::Colour(255, 82, 82));
    const auto phrasePosition = HelpPhrasePosition(shown);
    juce::GlyphArrangement phraseGlyphs;
    phraseGlyphs.addJustifiedText(g.getCurrentFont(), HelpPhrase(shown), phrasePosition.x, phrasePosition.y, 600.0f,
                                  juce::Justification::left);
    phraseGlyphs.draw(g);
}

void SorrowmillAudioProcessorEditor::resized()
{
    toothSlider.setBounds(0, 0, 620, 356);
    // The full big-knob frame; its top 47 rows lie above the window and were never composited.
    toothSlider.knobBounds = { 166, -47, 287, 287 };

    // The Cage and Aether components take their texture's size, centred on the 81 x 81 knob.
    // The halves truncate toward zero, as integer division does.
    const auto textureSize = [](const TextureSlider& knob) {
        return knob.texture != nullptr ? juce::Point<int>(knob.texture->getWidth(), knob.texture->getHeight())
                                       : juce::Point<int>();
    };

    const auto cage = textureSize(cageSlider);
    cageSlider.setBounds(114 - (cage.x - 81) / 2, 136 - (cage.y - 81) / 2, cage.x, cage.y);
    cageSlider.knobBounds = { 114, 136, 81, 81 };

    // Aether's component is square on the larger side, so the texture has room to turn.
    const auto aether = textureSize(aetherSlider);
    const int side = std::max(aether.x, aether.y);
    aetherSlider.setBounds(425 - (aether.x - 81) / 2, 136 - (aether.y - 81) / 2, side, side);
    aetherSlider.knobBounds = { 425, 136, 81, 81 };

    teefComponent.setBounds(287, 130, 46, 21);

    aetherFocusSlider.setBounds(536, 20, 64, 64);
    aetherFocusSlider.knobBounds = aetherFocusSlider.getBounds();

    aetherAspectSlider.setBounds(536, 94, 64, 64);
    aetherAspectSlider.knobBounds = aetherAspectSlider.getBounds();

    helpButton.setBounds(584, 364, 28, 28);
}

void SorrowmillAudioProcessorEditor::timerCallback()
{
    toothSlider.repaint();
    repaint();
}

void SorrowmillAudioProcessorEditor::buttonStateChanged(juce::Button*) {}

void SorrowmillAudioProcessorEditor::buttonClicked(juce::Button* button)
{
    // The toggle has already flipped; the processor keeps it for the next editor.
    if (button == &helpButton)
        processorRef.helpOverlayEnabled = helpButton.getToggleState();
}
