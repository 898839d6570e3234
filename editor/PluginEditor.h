#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "LookAndFeel_Grimbleworth.h"
#include "TextureSlider.h"

class SorrowmillAudioProcessor;

// The format name shown in the version line: "VST", "VST3", "AU" (version 2 and 3), "AAX", or empty
// for every other wrapper (standalone, LV2, undefined...).
juce::String FormatNameFor(juce::AudioProcessor::WrapperType wrapperType);

// The version line: "Sorrowmill " + format name + " v1.01.169".
juce::String VersionTextFor(juce::AudioProcessor::WrapperType wrapperType);

// The help overlay's topics, in the order in which their hover areas are tested; the introduction
// shows when the pointer is over none of them.
enum class HelpTopic
{
    cage,
    tooth,
    focus,
    aspect,
    aether,
    introduction
};

// Where the pointer selects the topic, in editor coordinates (empty for the introduction).
juce::Rectangle<int> HelpHoverArea(HelpTopic topic);
// The title (the byline for the introduction) and the three-line body.
juce::String HelpTitle(HelpTopic topic);
juce::String HelpBody(HelpTopic topic);
// The red phrase and the left end of its baseline, over the run of blanks its body leaves for it.
juce::String HelpPhrase(HelpTopic topic);
juce::Point<float> HelpPhrasePosition(HelpTopic topic);

// The help overlay's value read-outs.
juce::String CageReadout(double cage);      // 16.0
juce::String ToothReadout(double tooth);    // +45°, -45°, 0°
juce::String AetherReadout(double aether);  // 455
juce::String AetherSpreadReadout(double x); // 1.00x (Focus and Aspect)

// The plug-in's window: a fixed 620 x 451 panel with the five knobs, the teeth, the help button,
// the version line, and over the children the captions and the help overlay.
class SorrowmillAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer,
                                       private juce::Button::Listener
{
public:
    explicit SorrowmillAudioProcessorEditor(SorrowmillAudioProcessor& p);
    ~SorrowmillAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    SorrowmillAudioProcessor& processorRef;

    juce::Image backgroundStrip;
    juce::Image boringArea;
    juce::Image helpOverlay;
    juce::ImageComponent teefComponent;

    TextureSlider toothSlider;
    TextureSlider cageSlider;
    TextureSlider aetherSlider;
    TextureSlider aetherFocusSlider;
    TextureSlider aetherAspectSlider;

    // Declared after the knobs, so it dies before them: the destructor detaches it first.
    LookAndFeel_Grimbleworth customLookAndFeel;

    juce::Font smallFont;
    juce::Font helpBodyFont;
    juce::Font helpValueFont;
    juce::Font helpTitleFont;
    juce::Font helpSmallValueFont;

    GrimbleImageButton helpButton;

    juce::Image subtitleAspect;
    juce::Image subtitleCage;
    juce::Image subtitleFocus;
    const juce::Image* currentSubtitle = nullptr;
    int subtitleCountdown = 0;

private:
    void timerCallback() override;
    void buttonStateChanged(juce::Button* button) override;
    void buttonClicked(juce::Button* button) override;

    void CompositeToothKnobIntoBackground();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorrowmillAudioProcessorEditor)
};
