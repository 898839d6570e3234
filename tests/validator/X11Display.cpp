// A host keeps X errors from ending its process: JUCE installs its own X error handler only in
// JUCE applications, and Xlib's default handler exits. This one, installed before anything opens
// a display, reports what the X server refused and carries on, as a DAW does.

#include <cstdio>

#include <X11/Xlib.h>

namespace
{
int ReportXError(Display* display, XErrorEvent* event)
{
    // JUCE looks up window-manager atoms that a bare X server without a window manager lacks, and
    // asks for properties under the missing atom: noise, not a fault.
    if (event->error_code == BadAtom && event->resourceid == 0)
        return 0;

    char text[128] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "X error on connection %p: %s (request %d.%d, resource 0x%lx)\n", static_cast<void*>(display),
                 text, event->request_code, event->minor_code, event->resourceid);
    return 0;
}

[[maybe_unused]] const bool installed = (XSetErrorHandler(ReportXError), true);
} // namespace
