// The window-system side of the validator's windowed checks, kept apart because Xlib's macros
// clash with other headers.
//
// A host keeps X errors from ending its process: JUCE installs its own X error handler only in
// JUCE applications, and Xlib's default handler exits. The handler below, installed before
// anything opens a display, reports what the X server refused and carries on, as a DAW does.

#include "X11Display.h"

#include <cstdio>
#include <set>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

namespace Validator
{
int ColoursOnScreen(int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;

    int colours = -1;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap))
    {
        std::set<unsigned long> seen;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                seen.insert(XGetPixel(image, column, row));
        colours = static_cast<int>(seen.size());
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return colours;
}

namespace
{
void FitHolders(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;

    XWindowAttributes holder{};
    XGetWindowAttributes(display, window, &holder);
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes child{};
        if (XGetWindowAttributes(display, children[i], &child) && child.map_state != IsUnmapped
            && holder.map_state != IsUnmapped && holder.width == 1 && holder.height == 1 && child.width > 1
            && child.height > 1)
            XResizeWindow(display, window, static_cast<unsigned>(child.width), static_cast<unsigned>(child.height));
        FitHolders(display, children[i]);
    }
    if (children != nullptr)
        XFree(children);
}
} // namespace

void FitEmbeddingWindows()
{
    if (Display* display = XOpenDisplay(nullptr))
    {
        FitHolders(display, DefaultRootWindow(display));
        XSync(display, False);
        XCloseDisplay(display);
    }
}
} // namespace Validator
