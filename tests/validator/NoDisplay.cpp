// The headless checks run without any X display. With DISPLAY unset, JUCE (the host's copy and the
// plug-in's, whose LV2 wrapper opens the window system in its message thread even without an
// editor) falls back to ":0.0", which may be another test's short-lived virtual display: when that
// one goes away, Xlib ends the whole process. A display name that can never connect keeps every
// JUCE in this process headless.

#include <cstdlib>

namespace
{
[[maybe_unused]] const bool headless = (setenv("DISPLAY", ":-1", 1), true);
}
