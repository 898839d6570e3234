/*
 * Provides a top-level component that needs no display yet routes its input through JUCE's real
 * mouse handling. The constructor puts the component on the desktop, which makes JUCE call
 * createNewPeer and so install the private Peer; that peer does nothing except report bounds,
 * answer hit tests and convert coordinates from the component itself. Because the window sits at
 * (0, 0), local and screen coordinates coincide. Every event is handed to that peer with a
 * timestamp from NextTime, which advances one shared clock by 10 ms per event, so the spacing of
 * calls decides whether clicks pair up. Events may only follow construction, since getPeer() is
 * set only once the component is on the desktop.
 */
#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

// A top-level component that sits on JUCE's desktop through a peer with no native window, so that
// mouse input can be fed through JUCE's own mouse source without a display: hit tests, the
// component under the mouse, isMouseButtonDown() and double-click counting all behave as they do
// in a real window. Screen coordinates equal the window's own.
class HeadlessWindow : public juce::Component
{
public:
    HeadlessWindow(int width, int height)
    {
        setBounds(0, 0, width, height);
        setVisible(true);
        addToDesktop(0);
    }

    ~HeadlessWindow() override { removeFromDesktop(); }

    // Press and DragTo send the same left-button-down state; JUCE tells them apart by whether the
    // button was already down and the position has moved.
    void Press(juce::Point<float> position) { Send(position, juce::ModifierKeys::leftButtonModifier); }
    void DragTo(juce::Point<float> position) { Send(position, juce::ModifierKeys::leftButtonModifier); }
    // No buttons held, which ends the press or drag at this position.
    void Release(juce::Point<float> position) { Send(position, 0); }

    void Click(juce::Point<float> position)
    {
        Press(position);
        Release(position);
    }

    // Two clicks well within the double-click time.
    void DoubleClick(juce::Point<float> position)
    {
        Click(position);
        // With 10 ms per event, the second press comes 60 ms after the first release.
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
        // Only a vertical, non-smooth delta is sent, and it takes a timestamp from the same clock
        // as the clicks.
        getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, NextTime(), wheel);
    }

    // Lets the next click count as a new single click.
    void Pause() { eventTime += 5000; }

    // Counts wheel events that end up at the window itself rather than being handled by a child.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEventsReachingWindow; }

    int wheelEventsReachingWindow = 0;

protected:
    // Called by addToDesktop in the constructor; the peer is deleted again by removeFromDesktop in
    // the destructor.
    juce::ComponentPeer* createNewPeer(int styleFlags, void*) override { return new Peer(*this, styleFlags); }

private:
    void Send(juce::Point<float> position, int buttons)
    {
        getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position,
                                    juce::ModifierKeys(buttons), juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, NextTime());
    }

    // Pre-increments, so each event is stamped 10 ms after the previous one.
    std::int64_t NextTime() { return eventTime += 10; }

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
        // Overriding one overload hides the base class's others, so the using declarations above
        // keep them callable; the window's position is (0, 0), so both conversions return the
        // point unchanged.
        juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + component.getPosition().toFloat(); }
        juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - component.getPosition().toFloat(); }
        void setMinimised(bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen(bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon(const juce::Image&) override {}
        // Hit tests accept exactly the component's local bounds.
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

    std::int64_t eventTime = 1000000;
};
