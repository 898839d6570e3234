#pragma once

namespace Validator
{
// How many different pixel values the screen shows in the rectangle (in screen coordinates);
// -1 when the display or the rectangle cannot be read.
int ColoursOnScreen(int x, int y, int width, int height);
} // namespace Validator
