#pragma once

#include <cstdlib>

namespace Hosting
{
// An offline host needs no display. But with DISPLAY unset, JUCE (the plug-in's own copy too)
// connects to ":0" whenever something answers there, such as another program's short-lived
// virtual display, and the process dies with that display. Either call below, made before JUCE
// starts, names instead a display that never answers (a local socket only, at a number Xvfb never
// reaches), so JUCE runs without one.
inline constexpr const char* displayThatNeverAnswers = "unix:65535";

// When DISPLAY is unset or empty. A DISPLAY the user set is left alone.
inline void StayOffImplicitDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        ::setenv("DISPLAY", displayThatNeverAnswers, 1);
}

// Whatever DISPLAY holds: for checks that must run headless even on a desktop.
inline void StayOffEveryDisplay() { ::setenv("DISPLAY", displayThatNeverAnswers, 1); }
} // namespace Hosting
