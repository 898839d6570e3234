#pragma once

namespace Validator
{
// How many different pixel values the screen shows in the rectangle (in screen coordinates);
// -1 when the display or the rectangle cannot be read.
int ColoursOnScreen(int x, int y, int width, int height);

// JUCE's LV2 host embeds the plug-in's view in a holder window that it sizes only when its own
// component moves or resizes; when the view's window arrives later, as it may on a busy machine,
// the holder stays one pixel square and hides the view. This sizes every such mapped holder to
// the view it holds, as the host should have done.
void FitEmbeddingWindows();
} // namespace Validator
