// The headless checks run without any X display, even where the environment names one. With
// DISPLAY unset, JUCE (the host's copy and the plug-in's, whose LV2 wrapper opens the window system
// in its message thread even without an editor) falls back to ":0.0", which may be another test's
// short-lived virtual display: when that one goes away, Xlib ends the whole process. Set while
// the program starts, before anything of JUCE runs.

#include <Headless.h>

namespace
{
[[maybe_unused]] const bool headless = (Hosting::StayOffEveryDisplay(), true);
}
