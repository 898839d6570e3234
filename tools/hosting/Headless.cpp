#include "Headless.h"

#include <cstdlib>

namespace Hosting
{
void StayOffImplicitDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        ::setenv("DISPLAY", "unix:65535", 1); // a local socket only, at a number Xvfb never reaches
}
} // namespace Hosting
