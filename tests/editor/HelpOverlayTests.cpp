// What the editor draws over its children: the captions of knobs held without audible effect, and
// the help overlay with its read-outs and the help text under the pointer.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>

#include "BinaryData.h"
#include "EditorTestSupport.h"
#include "Parameters.h"

// Allocation counting on the current thread, to see when the overlay builds its texts.
namespace
{
// Per-thread count bumped by both counting forms of new. -1 turns counting off, so allocations
// made before a test sets it to 0, or after it goes back to -1, are not counted. Being
// thread_local, allocations on other threads never add to it.
thread_local long long countedAllocations = -1; // -1: not counting
}

// Replaces the global throwing new for the whole test binary. It counts the call when counting is
// on, then takes the memory from malloc.
void* operator new(std::size_t size)
{
    if (countedAllocations >= 0)
        ++countedAllocations;
    // A zero-byte request asks malloc for one byte, so that each call returns a distinct non-null
    // pointer. When malloc fails, it throws std::bad_alloc instead of returning null.
    if (void* p = std::malloc(size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Every other form of new and delete goes the same way, so that whatever the library allocates
// with one form and releases with another meets one allocator (AddressSanitizer checks the pairs).
void* operator new[](std::size_t size) { return ::operator new(size); }
// Counts like the throwing form, but returns null when malloc fails instead of throwing. It does
// not go through the throwing form, so one call counts once.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (countedAllocations >= 0)
        ++countedAllocations;
    return std::malloc(size > 0 ? size : 1);
}
// Forwards to the nothrow scalar form, so an array allocation also counts once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Every delete form releases with free, matching the malloc behind every new form above. The sized
// and nothrow forms ignore their extra argument. The diagnostic push and pop keep GCC's mismatched
// new/delete warning off only for these definitions.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace
{
// Centres of the knobs, in editor coordinates.
const juce::Point<int> CAGE_KNOB{ 154, 176 };
const juce::Point<int> TOOTH_KNOB{ 309, 96 };
const juce::Point<int> AETHER_KNOB{ 465, 176 };
const juce::Point<int> FOCUS_KNOB{ 568, 52 };
const juce::Point<int> ASPECT_KNOB{ 568, 126 };

// Top-left corner where a caption picture should lie: centred on x = 310, with its bottom edge on
// y = 341. For a caption 402 wide and 28 high this gives (310 - 201, 341 - 28) = (109, 313).
juce::Point<int> CaptionCorner(const juce::Image& caption)
{
    return { 310 - caption.getWidth() / 2, 341 - caption.getHeight() };
}

// True when every opaque pixel of the caption shows at its place in the layer.
bool CaptionDrawn(const juce::Image& layer, const juce::Image& caption)
{
    const auto corner = CaptionCorner(caption);
    const juce::Image::BitmapData drawn(layer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData picture(caption, juce::Image::BitmapData::readOnly);
    int opaque = 0;
    for (int y = 0; y < caption.getHeight(); ++y)
        for (int x = 0; x < caption.getWidth(); ++x)
        {
            const auto c = picture.getPixelColour(x, y);
            // Only fully opaque pixels are compared, because semi-transparent edge pixels take on
            // the colour of whatever lies under them.
            if (c.getAlpha() != 255)
                continue;
            ++opaque;
            // The first opaque pixel that differs fails the whole check.
            if (drawn.getPixelColour(corner.x + x, corner.y + y) != c)
                return false;
        }
    // More than 50 opaque pixels are required. A caption with no opaque pixels would otherwise
    // match any layer.
    return opaque > 50;
}

// True only when every pixel has alpha 0, that is, the pass drew nothing at all.
bool LayerIsEmpty(const juce::Image& layer)
{
    const juce::Image::BitmapData drawn(layer, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < layer.getHeight(); ++y)
        for (int x = 0; x < layer.getWidth(); ++x)
            if (drawn.getPixelColour(x, y).getAlpha() != 0)
                return false;
    return true;
}

// The enumerators are in the same order as the names table in Name, which indexes it by each
// enumerator's value.
enum class Caption
{
    none,
    cage,
    focus,
    aspect
};

const char* Name(Caption c)
{
    // Must keep the enum's order: an enumerator added there needs its name here at the same index.
    const char* names[] = { "none", "cage", "focus", "aspect" };
    return names[(int)c];
}

// Which caption one paint pass draws (help off), checking that it is drawn whole and alone.
Caption DrawnCaption(SorrowmillAudioProcessorEditor& editor)
{
    // Each call is exactly one paint pass, and the tests below count calls as passes. Captions are
    // tried in the order Cage, Focus, Aspect, and the first one drawn whole wins. Only when none
    // matches must the layer be empty, so stray drawing fails the test instead of reading as no
    // caption.
    const auto layer = PaintOverChildrenPass(editor);
    if (CaptionDrawn(layer, editor.subtitleCage))
        return Caption::cage;
    if (CaptionDrawn(layer, editor.subtitleFocus))
        return Caption::focus;
    if (CaptionDrawn(layer, editor.subtitleAspect))
        return Caption::aspect;
    EXPECT_TRUE(LayerIsEmpty(layer)) << "something other than a caption was drawn";
    return Caption::none;
}

// An editor on the fixture's processor, in a window on the screen. The members go in the reverse
// of their order here: the window, then the editor, then the processor.
struct EditorOnScreenTest : ::testing::Test
{
    // Each test starts with an open editor in a window.
    void SetUp() override { Reopen(); }

    // Closes the window, if one is open, and opens a new editor on the processor as it stands.
    void Reopen()
    {
        // The window was built on the old editor, so it goes first. Otherwise the assignment on
        // the next line would destroy that editor while the window still exists.
        screen.reset();
        editor = OpenEditor(processor);
        screen = std::make_unique<EditorOnScreen>(*editor);
    }

    SorrowmillAudioProcessor processor;
    std::unique_ptr<SorrowmillAudioProcessorEditor> editor;
    std::unique_ptr<EditorOnScreen> screen;
};

using CaptionTest = EditorOnScreenTest;

TEST_F(CaptionTest, CaptionPicturesSitCentredAboveTheBottomOfTheKnobArea)
{
    // All three corners share y = 313, so all three captions are 28 pixels high. They differ only
    // in width.
    EXPECT_EQ(CaptionCorner(editor->subtitleCage), juce::Point<int>(109, 313));
    EXPECT_EQ(CaptionCorner(editor->subtitleFocus), juce::Point<int>(163, 313));
    EXPECT_EQ(CaptionCorner(editor->subtitleAspect), juce::Point<int>(123, 313));
}

TEST_F(CaptionTest, AKnobHeldWithoutAudibleEffectShowsItsCaption)
{
    constexpr float aetherMinimum = Parameters::aether.minimum;
    // Cage shows its caption only with Tooth at 0 and Aether at its minimum; 0.1 more of either
    // hides it. Focus and Aspect show theirs with Aether at its minimum, whatever Tooth is, and
    // none at 500 or at the maximum. The Tooth and Aether knobs never show one.
    const struct
    {
        juce::Point<int> knob;
        float tooth, aether;
        Caption expected;
    } table[] = {
        { CAGE_KNOB, 0.0f, aetherMinimum, Caption::cage },
        { CAGE_KNOB, 0.1f, aetherMinimum, Caption::none }, // one step of Tooth is audible
        { CAGE_KNOB, 0.0f, aetherMinimum + 0.1f, Caption::none },
        { FOCUS_KNOB, 45.0f, aetherMinimum, Caption::focus }, // Focus and Aspect care only about Aether
        { ASPECT_KNOB, -90.0f, aetherMinimum, Caption::aspect },
        { FOCUS_KNOB, 0.0f, 500.0f, Caption::none },
        { ASPECT_KNOB, 0.0f, Parameters::aether.maximum, Caption::none },
        { TOOTH_KNOB, 0.0f, aetherMinimum, Caption::none },
        { AETHER_KNOB, 0.0f, aetherMinimum, Caption::none },
    };
    for (const auto& row : table)
    {
        SetPlain(processor.toothParam, row.tooth);
        SetPlain(processor.aetherParam, row.aether);
        // A fresh editor for each row, opened after the parameters are set. No caption or pass
        // count from the previous row can carry over, and the fixture's own editor is left
        // untouched.
        auto fresh = OpenEditor(processor);
        EditorOnScreen onScreen(*fresh);

        // Nothing is drawn before the press, so any caption seen afterwards comes from the press.
        EXPECT_EQ(DrawnCaption(*fresh), Caption::none);
        onScreen.Press(row.knob);
        // Names are compared instead of enum values, so a failure prints readable words.
        EXPECT_EQ(Name(DrawnCaption(*fresh)), Name(row.expected))
            << "knob at " << row.knob.toString() << ", Tooth " << row.tooth << ", Aether " << row.aether;
    }
}

TEST_F(CaptionTest, CageWinsOverAspectAndAspectOverFocus)
{
    const struct
    {
        juce::Point<int> mouse, pen;
        float tooth;
        Caption expected;
    } table[] = {
        { CAGE_KNOB, ASPECT_KNOB, 0.0f, Caption::cage },    { ASPECT_KNOB, CAGE_KNOB, 0.0f, Caption::cage },
        { ASPECT_KNOB, FOCUS_KNOB, 0.0f, Caption::aspect }, { FOCUS_KNOB, ASPECT_KNOB, 0.0f, Caption::aspect },
        { CAGE_KNOB, FOCUS_KNOB, 0.1f, Caption::focus }, // a Cage knob with no caption lets Focus speak
    };
    for (const auto& row : table)
    {
        SetPlain(processor.toothParam, row.tooth);
        auto fresh = OpenEditor(processor);
        EditorOnScreen onScreen(*fresh);
        // Mouse and pen are separate input sources, so both knobs are held at once. Each pair
        // appears in both orders, so the winner cannot depend on which source pressed first. The
        // last row's Tooth of 0.1 leaves the held Cage knob without a caption, so Focus shows.
        onScreen.Press(row.mouse, EditorOnScreen::Source::mouse);
        onScreen.Press(row.pen, EditorOnScreen::Source::pen);
        EXPECT_EQ(Name(DrawnCaption(*fresh)), Name(row.expected))
            << "mouse " << row.mouse.toString() << ", pen " << row.pen.toString();
    }
}

TEST_F(CaptionTest, StaysForThirtyPassesAfterTheKnobIsLetGo)
{
    screen->Press(CAGE_KNOB);
    // While the knob is held, passes do not use up the count.
    EXPECT_EQ(DrawnCaption(*editor), Caption::cage);
    EXPECT_EQ(DrawnCaption(*editor), Caption::cage);
    screen->Release();

    // The count starts at the release. Exactly 30 more passes still draw the caption, and the 31st
    // draws none.
    for (int pass = 1; pass <= 30; ++pass)
        ASSERT_EQ(DrawnCaption(*editor), Caption::cage) << "pass " << pass << " after release";
    EXPECT_EQ(DrawnCaption(*editor), Caption::none);
    // Once the caption lapses, the editor's currentSubtitle is cleared, and the next pass stays
    // empty too.
    EXPECT_EQ(editor->currentSubtitle, nullptr);
    EXPECT_EQ(DrawnCaption(*editor), Caption::none);
}

TEST_F(CaptionTest, AnotherHeldKnobSwitchesAtOnceAndRestartsTheCount)
{
    screen->Press(CAGE_KNOB);
    EXPECT_EQ(DrawnCaption(*editor), Caption::cage);
    screen->Release();
    // After 10 of Cage's 30 passes, its caption is still showing.
    for (int pass = 1; pass <= 10; ++pass)
        EXPECT_EQ(DrawnCaption(*editor), Caption::cage);

    // Pressing another knob replaces the caption on the very next pass, without waiting for Cage's
    // count to run out.
    screen->Press(ASPECT_KNOB);
    EXPECT_EQ(DrawnCaption(*editor), Caption::aspect);
    screen->Release();
    // Aspect gets the full 30 passes, not the 20 left of Cage's count, so the count restarted.
    for (int pass = 1; pass <= 30; ++pass)
        ASSERT_EQ(DrawnCaption(*editor), Caption::aspect) << "pass " << pass << " after release";
    EXPECT_EQ(DrawnCaption(*editor), Caption::none);
}

TEST_F(CaptionTest, CaptionLiesUnderTheHelpOverlay)
{
    editor->helpButton.setToggleState(true, juce::dontSendNotification);
    // Help on with no knob held: the overlay and whatever it draws on top, with no caption under
    // it.
    const auto withoutCaption = PaintOverChildrenPass(*editor);
    screen->Press(CAGE_KNOB);
    const auto withCaption = PaintOverChildrenPass(*editor);

    // Where nothing but the overlay lies over the caption, the overlay darkens it.
    juce::Image overlayOnly(juce::Image::ARGB, 620, 451, true);
    // overlayOnly holds the overlay picture alone. expected holds the Cage caption at its corner
    // with the overlay drawn over it.
    juce::Image expected(juce::Image::ARGB, 620, 451, true);
    {
        juce::Graphics g(overlayOnly);
        g.drawImageAt(editor->helpOverlay, 0, 0);
    }
    {
        juce::Graphics g(expected);
        g.drawImageAt(editor->subtitleCage, 109, 313);
        g.drawImageAt(editor->helpOverlay, 0, 0);
    }
    const juce::Image::BitmapData caption(editor->subtitleCage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData with(withCaption, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData without(withoutCaption, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData overlay(overlayOnly, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData composite(expected, juce::Image::BitmapData::readOnly);

    int compared = 0;
    // The loop covers the Cage caption's 402 by 28 pixels, starting at its corner (109, 313).
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 402; ++x)
        {
            const int px = 109 + x, py = 313 + y;
            // Only opaque caption pixels are compared, and only where the pass without a caption
            // equals the bare overlay, so no read-out or text lies on top there.
            if (caption.getPixelColour(x, y).getAlpha() != 255
                || without.getPixelColour(px, py) != overlay.getPixelColour(px, py))
                continue;
            ++compared;
            // Each pixel must equal the caption-then-overlay composite, which shows the caption
            // was drawn before the overlay.
            ASSERT_EQ(with.getPixelColour(px, py), composite.getPixelColour(px, py)) << px << ", " << py;
            // It must also differ from the caption's own colour, so the overlay really covers it.
            ASSERT_NE(with.getPixelColour(px, py), caption.getPixelColour(x, y)) << px << ", " << py;
        }
    // More than 50 pixels must be compared, so the check cannot pass on no pixels at all.
    EXPECT_GT(compared, 50);
}

// ---------------------------------------------------------------------------------------------
// The help overlay.

TEST(HelpOverlay, NothingButCaptionsIsDrawnWhileHelpIsOff)
{
    SorrowmillAudioProcessor processor;
    auto editor = OpenEditor(processor);
    // No knob is held, so with help off the pass must draw nothing.
    EXPECT_TRUE(LayerIsEmpty(PaintOverChildrenPass(*editor)));
    editor->helpButton.setToggleState(true, juce::dontSendNotification);
    EXPECT_FALSE(LayerIsEmpty(PaintOverChildrenPass(*editor)));
}

// The overlay's fifteen texts and areas are built on the first pass that draws it, not before:
// a pass with help off allocates nothing. Run in a fresh process, so that no earlier test has
// already built them.
void CountOverlayAllocationsThenExit()
{
    SorrowmillAudioProcessor processor;
    auto editor = OpenEditor(processor);
    juce::Image layer(juce::Image::ARGB, 620, 451, true);
    // The Graphics is made before counting starts, so its own setup is not counted.
    juce::Graphics g(layer);

    countedAllocations = 0;
    editor->paintOverChildren(g);
    editor->paintOverChildren(g);
    // Two passes with help off must allocate nothing at all.
    const auto helpOff = countedAllocations;

    editor->helpButton.setToggleState(true, juce::dontSendNotification);
    countedAllocations = 0;
    editor->paintOverChildren(g);
    const auto firstOn = countedAllocations;
    countedAllocations = 0;
    editor->paintOverChildren(g);
    // The first pass with help on must allocate more than the second, which shows the first builds
    // what later passes reuse.
    const auto secondOn = countedAllocations;
    // Counting stops before fprintf, which may itself allocate.
    countedAllocations = -1;

    // The word "allocations" is what EXPECT_EXIT below looks for on the child's stderr.
    std::fprintf(stderr, "allocations: help off %lld, first pass on %lld, second pass on %lld\n", helpOff, firstOn,
                 secondOn);
    // _Exit ends the child at once, without running destructors or atexit handlers. The result
    // leaves the child only through its exit code: 0 when both conditions hold, 1 otherwise.
    std::_Exit(helpOff == 0 && firstOn > secondOn ? 0 : 1);
}

TEST(HelpOverlay, TextsAreBuiltOnTheFirstPassWithHelpOn)
{
    // The threadsafe style runs the child by starting the test binary over, running only this
    // test. The child is therefore a fresh process whose overlay has never been built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only when the child exits with code 0 and its stderr contains "allocations".
    EXPECT_EXIT(CountOverlayAllocationsThenExit(), ::testing::ExitedWithCode(0), "allocations");
}

// A reference drawing of the overlay from its figures: the picture, five read-outs, the title,
// the body and the red phrase.
juce::Image ReferenceOverlay(const juce::Image& overlay, const juce::StringArray& readouts, const juce::String& title,
                             const juce::String& body, const juce::String& phrase, juce::Point<float> phraseAt)
{
    // Draws on a transparent 620 by 451 image: the overlay picture, then the read-outs in fixed
    // boxes, the title, and the body from x 20 on baseline 300 within 600 pixels. Last comes the
    // phrase in red, in the body font at phraseAt, so that it lands in the body's run of blanks.
    juce::Image image(juce::Image::ARGB, 620, 451, true);
    juce::Graphics g(image);
    g.drawImageAt(overlay, 0, 0);

    g.setFont(juce::Font("arial", 20.0f, juce::Font::bold));
    g.setColour(juce::Colours::white);
    // Read-out order: 0 Cage, 1 Tooth, 2 Aether in 20-point white on y 200; 3 Focus and 4 Aspect
    // in 12-point red at y 45 and 118.
    g.drawText(readouts[0], 42, 200, 60, 20, juce::Justification::right, true);
    g.drawText(readouts[1], 279, 200, 60, 20, juce::Justification::centred, true);
    g.drawText(readouts[2], 519, 200, 80, 20, juce::Justification::left, true);
    g.setFont(juce::Font("arial", 12.0f, juce::Font::bold));
    g.setColour(juce::Colour(254, 95, 85));
    g.drawText(readouts[3], 485, 45, 60, 20, juce::Justification::centred, true);
    g.drawText(readouts[4], 485, 118, 60, 20, juce::Justification::centred, true);

    g.setFont(juce::Font("arial", 14.0f, juce::Font::bold));
    g.setColour(juce::Colours::white);
    g.drawText(title, 20, 265, 350, 20, juce::Justification::left, true);

    const juce::Font bodyFont("arial", 15.0f, juce::Font::plain);
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(bodyFont, body, 20.0f, 300.0f, 600.0f, juce::Justification::left);
    glyphs.draw(g);
    g.setColour(juce::Colour(255, 82, 82));
    juce::GlyphArrangement red;
    red.addJustifiedText(bodyFont, phrase, phraseAt.x, phraseAt.y, 600.0f, juce::Justification::left);
    red.draw(g);
    return image;
}

struct HelpHoverTest : EditorOnScreenTest
{
    void SetUp() override
    {
        // The pointer is moved through a real window, so a display must be set. The private
        // display started before the tests sets DISPLAY.
        ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty())
            << "the pointer tests need the private X display";
        // Set on the processor before the base SetUp opens the editor, so the editor is opened
        // with help on.
        processor.helpOverlayEnabled = true;
        EditorOnScreenTest::SetUp();
    }

    // Moves the real pointer and checks that the editor sees it at the same point in its own
    // coordinates. Then it makes one paint pass.
    juce::Image PassWithPointerAt(juce::Point<int> at)
    {
        EditorOnScreen::MovePointer(at);
        EXPECT_EQ(editor->getMouseXYRelative(), at);
        return PaintOverChildrenPass(*editor);
    }
};

TEST_F(HelpHoverTest, ReadoutsAndTheTextUnderThePointerAreDrawnInPlace)
{
    SetPlain(processor.toothParam, 45.0f);
    SetPlain(processor.cageParam, 16.0f);
    SetPlain(processor.aetherParam, 8008.0f);
    SetPlain(processor.aetherFocusParam, 0.0f);
    SetPlain(processor.aetherAspectParam, 2.0f);
    // The editor is reopened so that it opens on the parameter values just set.
    Reopen();

    // Read-outs in ReferenceOverlay's order. Focus 0 and Aspect 2 give "0.00x" and "2.00x"; Tooth
    // 45 gets its plus sign.
    const juce::StringArray readouts{ "16.0", juce::String::fromUTF8("+45\xc2\xb0"), "8008", "0.00x", "2.00x" };

    // (560, 40) lies inside the Focus area {513, 0, 107, 89}, and the whole 620 by 451 layer must
    // match.
    EXPECT_TRUE(SamePixels(PassWithPointerAt({ 560, 40 }),
                           ReferenceOverlay(editor->helpOverlay, readouts, "Aether: Focus", HelpBody(HelpTopic::focus),
                                            "scales the Aether pitch spread", { 41, 315 }),
                           { 0, 0, 620, 451 }));
    // (300, 300) lies in no control's area, so the introduction is drawn.
    EXPECT_TRUE(SamePixels(PassWithPointerAt({ 300, 300 }),
                           ReferenceOverlay(editor->helpOverlay, readouts, "\"LEARNING IS FUN?\" by Quellwright",
                                            HelpBody(HelpTopic::introduction), "Hover over a control to learn more",
                                            { 20, 330 }),
                           { 0, 0, 620, 451 }));
}

TEST_F(HelpHoverTest, TheFirstAreaHoldingThePointerPicksTheText)
{
    // One drawing per topic, from a point well inside its area.
    const std::pair<HelpTopic, juce::Point<int>> inside[] = {
        { HelpTopic::cage, { 100, 150 } },   { HelpTopic::tooth, { 300, 50 } },
        { HelpTopic::focus, { 560, 40 } },   { HelpTopic::aspect, { 560, 120 } },
        { HelpTopic::aether, { 450, 200 } }, { HelpTopic::introduction, { 300, 300 } },
    };
    std::map<HelpTopic, juce::Image> drawn;
    for (const auto& [topic, at] : inside)
        drawn[topic] = PassWithPointerAt(at);
    // Every pair of topic drawings must differ, so a match below identifies exactly one topic.
    for (const auto& [a, imageA] : drawn)
        for (const auto& [b, imageB] : drawn)
        {
            if (a != b)
            {
                EXPECT_FALSE(SamePixels(imageA, imageB, { 0, 0, 620, 451 })) << HelpTitle(a) << " / " << HelpTitle(b);
            }
        }

    // Areas as tested in HelpTextTests: Cage x 55 to 215, Tooth 216 to 404, Aether 405 to 571 (y
    // 89 to 241), Focus and Aspect x 513 to 619 (y 0 to 88 and 89 to 167). (513, 100) lies in both
    // Aspect and Aether yet shows Aspect, so Aspect is tried before Aether. (520, 168) is just
    // below Aspect and shows Aether. Points outside the editor show the introduction.
    const struct
    {
        juce::Point<int> at;
        HelpTopic topic;
    } edges[] = {
        { { 215, 100 }, HelpTopic::cage },         { { 216, 100 }, HelpTopic::tooth },
        { { 404, 100 }, HelpTopic::tooth },        { { 405, 100 }, HelpTopic::aether },
        { { 513, 100 }, HelpTopic::aspect },       { { 513, 88 }, HelpTopic::focus },
        { { 520, 168 }, HelpTopic::aether },       { { 572, 168 }, HelpTopic::introduction },
        { { 55, 89 }, HelpTopic::cage },           { { 54, 100 }, HelpTopic::introduction },
        { { 100, 241 }, HelpTopic::cage },         { { 100, 242 }, HelpTopic::introduction },
        { { 300, 242 }, HelpTopic::introduction }, { { 600, 400 }, HelpTopic::introduction },
        { { 619, 0 }, HelpTopic::focus },          { { 571, 241 }, HelpTopic::aether },
        { { -1, 100 }, HelpTopic::introduction },  { { 300, -1 }, HelpTopic::introduction },
        { { 620, 50 }, HelpTopic::introduction },  { { 700, 100 }, HelpTopic::introduction },
    };
    // The pass at each edge point must equal the drawing made for its expected topic, pixel for
    // pixel.
    for (const auto& edge : edges)
        EXPECT_TRUE(SamePixels(PassWithPointerAt(edge.at), drawn[edge.topic], { 0, 0, 620, 451 }))
            << edge.at.toString() << " should show " << HelpTitle(edge.topic);
}
} // namespace
