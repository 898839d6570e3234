#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginEditor.h"
#include "PluginProcessor.h"

inline std::unique_ptr<SorrowmillAudioProcessorEditor> OpenEditor(SorrowmillAudioProcessor& processor)
{
    auto* editor = dynamic_cast<SorrowmillAudioProcessorEditor*>(processor.createEditor());
    EXPECT_NE(editor, nullptr);
    return std::unique_ptr<SorrowmillAudioProcessorEditor>(editor);
}

// Sets a parameter in its own units, as the host would.
inline void SetParameter(juce::AudioParameterFloat* parameter, float value)
{
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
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

// A host window for the editor: a top-level component on JUCE's desktop through a peer with no
// native window, so that mouse presses reach the editor's children through JUCE's own mouse
// sources (hit tests, the component under the mouse, isMouseButtonDown) without a display. The
// window sits at (ORIGIN, ORIGIN) of the screen with the editor filling it.
class EditorOnScreen : public juce::Component
{
public:
    explicit EditorOnScreen(juce::Component& editorToShow) : editor(editorToShow)
    {
        setBounds(ORIGIN, ORIGIN, editor.getWidth(), editor.getHeight());
        addAndMakeVisible(editor);
        editor.setTopLeftPosition(0, 0);
        setVisible(true);
        addToDesktop(0);
    }

    ~EditorOnScreen() override
    {
        ReleaseAll();
        removeFromDesktop();
        removeChildComponent(&editor);
    }

    // The main mouse, or a second source (a pen) that can hold another knob at the same time.
    enum class Source
    {
        mouse,
        pen
    };

    void Press(juce::Point<int> at, Source source = Source::mouse)
    {
        Send(at, source, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        (source == Source::mouse ? mouseAt : penAt) = at;
    }

    void Release(Source source = Source::mouse)
    {
        auto& at = source == Source::mouse ? mouseAt : penAt;
        if (at.x >= 0)
            Send(at, source, juce::ModifierKeys());
        at = {-1, -1};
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

protected:
    juce::ComponentPeer* createNewPeer(int styleFlags, void*) override { return new Peer(*this, styleFlags); }

private:
    void Send(juce::Point<int> at, Source source, juce::ModifierKeys mods)
    {
        // Events a second apart, so that two presses never make a double-click.
        eventTime += 1000;
        getPeer()->handleMouseEvent(source == Source::mouse ? juce::MouseInputSource::InputSourceType::mouse
                                                            : juce::MouseInputSource::InputSourceType::pen,
                                    at.toFloat(), mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
    }

    struct Peer : public juce::ComponentPeer
    {
        Peer(juce::Component& c, int windowStyle) : juce::ComponentPeer(c, windowStyle) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible(bool) override {}
        void setTitle(const juce::String&) override {}
        void setBounds(const juce::Rectangle<int>&, bool) override {}
        juce::Rectangle<int> getBounds() const override { return component.getBounds(); }
        juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + component.getPosition().toFloat(); }
        juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - component.getPosition().toFloat(); }
        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;
        void setMinimised(bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen(bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon(const juce::Image&) override {}
        bool contains(juce::Point<int> p, bool) const override { return component.getLocalBounds().contains(p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop(bool) override { return false; }
        void toFront(bool) override {}
        void toBehind(juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint(const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha(float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
    };

    juce::Component& editor;
    juce::Point<int> mouseAt{-1, -1};
    juce::Point<int> penAt{-1, -1};
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
