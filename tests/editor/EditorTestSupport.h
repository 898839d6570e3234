#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "HeadlessWindow.h"
#include "PluginParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

inline std::unique_ptr<SorrowmillAudioProcessorEditor> OpenEditor(SorrowmillAudioProcessor& processor)
{
    auto* editor = dynamic_cast<SorrowmillAudioProcessorEditor*>(processor.createEditor());
    EXPECT_NE(editor, nullptr);
    return std::unique_ptr<SorrowmillAudioProcessorEditor>(editor);
}

// One paint pass of the layer drawn over the children (captions, help overlay), on a transparent
// image the size of the editor.
inline juce::Image PaintOverChildrenPass(SorrowmillAudioProcessorEditor& editor)
{
    juce::Image layer(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g(layer);
    editor.paintOverChildren(g);
    return layer;
}

// The whole window, as the host would see it.
inline juce::Image Snapshot(SorrowmillAudioProcessorEditor& editor)
{
    return editor.createComponentSnapshot(editor.getLocalBounds());
}

inline bool SamePixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (da.getPixelColour(x, y) != db.getPixelColour(x, y))
                return false;
    return true;
}

// A host window for the editor: the editor fills a headless window at (ORIGIN, ORIGIN) of the
// screen, so that mouse presses reach its children through JUCE's own mouse sources. Each source
// remembers where it holds the mouse down, and lets go when the window goes.
class EditorOnScreen
{
public:
    explicit EditorOnScreen(juce::Component& editor)
        : window({ ORIGIN, ORIGIN, editor.getWidth(), editor.getHeight() }, &editor,
                 // Events a second apart, so that two presses never make a double-click.
                 { juce::Time::currentTimeMillis(), 1000 })
    {
    }

    ~EditorOnScreen() { ReleaseAll(); }

    // The main mouse, or a second source (a pen) that can hold another knob at the same time.
    using Source = HeadlessWindow::Source;

    void Press(juce::Point<int> at, Source source = Source::mouse)
    {
        window.Press(at.toFloat(), source);
        HeldAt(source) = at;
    }

    void Release(Source source = Source::mouse)
    {
        auto& at = HeldAt(source);
        if (at.x >= 0)
            window.Release(at.toFloat(), source);
        at = { -1, -1 };
    }

    void ReleaseAll()
    {
        Release(Source::mouse);
        Release(Source::pen);
    }

    // The system pointer that the help overlay reads, in the editor's coordinates (it may lie
    // outside the editor, down to -ORIGIN). Needs the X display that the test executable starts.
    static void MovePointer(juce::Point<int> at)
    {
        juce::Desktop::setMousePosition(at + juce::Point<int>(ORIGIN, ORIGIN));
    }

    static constexpr int ORIGIN = 100;

private:
    juce::Point<int>& HeldAt(Source source) { return source == Source::mouse ? mouseAt : penAt; }

    HeadlessWindow window;
    juce::Point<int> mouseAt{ -1, -1 };
    juce::Point<int> penAt{ -1, -1 };
};
