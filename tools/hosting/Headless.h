#pragma once

#include <cstdlib>

namespace Hosting
{
// An offline host needs no display. But with DISPLAY unset, JUCE (the plug-in's own copy too)
// connects to ":0" whenever something answers there, such as another program's short-lived
// virtual display, and the process dies with that display.
// Called before JUCE starts: when DISPLAY is unset or empty, it names a display that never
// answers, so JUCE runs without one. A DISPLAY the user set is left alone.
inline void StayOffImplicitDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        ::setenv("DISPLAY", "unix:65535", 1); // a local socket only, at a number Xvfb never reaches
}
} // namespace Hosting
