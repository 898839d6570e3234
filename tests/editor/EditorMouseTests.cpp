// The editor under the mouse: clicks on the help button, fed through JUCE's mouse sources.

#include "EditorTestSupport.h"

namespace
{
// Holds only the processor, so a test can open several editors against it in turn and check what
// outlives each one.
struct EditorMouseTest : ::testing::Test
{
    SorrowmillAudioProcessor processor;
};

// Press and release from the same source. Release lets go at the remembered press point, so a
// click never turns into a drag.
void Click(EditorOnScreen& screen, juce::Point<int> at)
{
    screen.Press(at);
    screen.Release();
}

// Three editors on one processor. The first turns help on, the second must start on and turns it
// off, and the third must start off. The toggle is carried across editors only by
// processor.helpOverlayEnabled.
TEST_F(EditorMouseTest, HelpClicksAreRememberedByTheProcessorForTheNextEditor)
{
    {
        auto editor = OpenEditor(processor);
        EditorOnScreen screen(*editor);

        Click(screen, { 590, 370 });
        EXPECT_TRUE(editor->helpButton.getToggleState());
        EXPECT_TRUE(processor.helpOverlayEnabled);
    }
    {
        auto editor = OpenEditor(processor);
        EXPECT_TRUE(editor->helpButton.getToggleState());
        EditorOnScreen screen(*editor);
        Click(screen, { 611, 391 }); // the last pixel of the hit box
        EXPECT_FALSE(editor->helpButton.getToggleState());
        EXPECT_FALSE(processor.helpOverlayEnabled);
    }
    auto editor = OpenEditor(processor);
    EXPECT_FALSE(editor->helpButton.getToggleState());
}

TEST_F(EditorMouseTest, HelpButtonReactsOnlyInsideItsHitBox)
{
    auto editor = OpenEditor(processor);
    EditorOnScreen screen(*editor);
    // One pixel past each edge of the 28 x 28 hit box at (584, 364): left 583, top 363, right 612
    // (584 + 28) and bottom 392.
    for (auto outside : { juce::Point<int>(583, 370), juce::Point<int>(590, 363), juce::Point<int>(612, 370),
                          juce::Point<int>(590, 392) })
    {
        Click(screen, outside);
        EXPECT_FALSE(editor->helpButton.getToggleState()) << outside.toString();
        EXPECT_FALSE(processor.helpOverlayEnabled) << outside.toString();
    }
    // The top-left corner is the first pixel inside the box.
    Click(screen, { 584, 364 });
    EXPECT_TRUE(editor->helpButton.getToggleState());
    EXPECT_TRUE(processor.helpOverlayEnabled);
}
} // namespace
