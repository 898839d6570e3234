#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

// When the mouse events a window sends happen: the first one `spacing` milliseconds after `start`,
// each further one `spacing` after the last.
struct EventClock
{
    std::int64_t start;
    std::int64_t spacing;
};

// A top-level component that sits on JUCE's desktop through a peer with no native window, so that
// mouse input can be fed through JUCE's own mouse sources without a display: hit tests, the
// component under the mouse, isMouseButtonDown() and double-click counting all behave as they do
// in a real window. The window's screen position is its bounds' top-left corner.
class HeadlessWindow : public juce::Component
{
public:
    using Source = juce::MouseInputSource::InputSourceType;

    // A window at `bounds` on the screen; `content`, where given, fills it from its top-left corner
    // and is taken out again when the window goes.
    explicit HeadlessWindow(juce::Rectangle<int> bounds, juce::Component* contentToShow = nullptr,
                            EventClock clock = { 1000000, 10 })
        : content(contentToShow),
          eventTime(clock.start),
          eventSpacing(clock.spacing)
    {
        setBounds(bounds);
        if (content != nullptr)
        {
            addAndMakeVisible(*content);
            content->setTopLeftPosition(0, 0);
        }
        setVisible(true);
        addToDesktop(0);
    }

    ~HeadlessWindow() override
    {
        removeFromDesktop();
        if (content != nullptr)
            removeChildComponent(content);
    }

    // Positions are in the window's own coordinates.
    void Press(juce::Point<float> position, Source source = Source::mouse)
    {
        Send(position, juce::ModifierKeys::leftButtonModifier, source);
    }
    void DragTo(juce::Point<float> position) { Send(position, juce::ModifierKeys::leftButtonModifier, Source::mouse); }
    void Release(juce::Point<float> position, Source source = Source::mouse) { Send(position, 0, source); }

    void Click(juce::Point<float> position)
    {
        Press(position);
        Release(position);
    }

    // Two clicks well within the double-click time.
    void DoubleClick(juce::Point<float> position)
    {
        Click(position);
        eventTime += 50;
        Click(position);
    }

    void Wheel(juce::Point<float> position, float deltaY)
    {
        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        getPeer()->handleMouseWheel(Source::mouse, position, NextTime(), wheel);
    }

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override
    {
        ++wheelEventsReachingWindow;
    }

    int wheelEventsReachingWindow = 0;

protected:
    juce::ComponentPeer* createNewPeer(int styleFlags, void*) override { return new Peer(*this, styleFlags); }

private:
    void Send(juce::Point<float> position, int buttons, Source source)
    {
        getPeer()->handleMouseEvent(source, position, juce::ModifierKeys(buttons),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    NextTime());
    }

    std::int64_t NextTime() { return eventTime += eventSpacing; }

    struct Peer : public juce::ComponentPeer
    {
        Peer(juce::Component& c, int windowStyle) : juce::ComponentPeer(c, windowStyle) {}

        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;

        void* getNativeHandle() const override { return nullptr; }
        void setVisible(bool) override {}
        void setTitle(const juce::String&) override {}
        void setBounds(const juce::Rectangle<int>&, bool) override {}
        juce::Rectangle<int> getBounds() const override { return component.getBounds(); }
        juce::Point<float> localToGlobal(juce::Point<float> p) override
        {
            return p + component.getPosition().toFloat();
        }
        juce::Point<float> globalToLocal(juce::Point<float> p) override
        {
            return p - component.getPosition().toFloat();
        }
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

    juce::Component* const content;
    std::int64_t eventTime;
    const std::int64_t eventSpacing;
};
