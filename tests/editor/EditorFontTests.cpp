// The editor's five fonts: each is drawn in the installed stand-in for Arial in the weight it asks
// for, so the bold read-outs and help titles come out bold.

#include "EditorTestSupport.h"

namespace
{
struct EditorFontTest : ::testing::Test
{
    SorrowmillAudioProcessor processor;
    std::unique_ptr<SorrowmillAudioProcessorEditor> editor = OpenEditor(processor);
};

TEST_F(EditorFontTest, EachFontIsDrawnInTheInstalledArialStandInWithItsOwnWeight)
{
    const juce::String family = LookAndFeel_Grimbleworth::InstalledFamilyFor("arial");
    ASSERT_TRUE(family.isNotEmpty()) << "neither Arial nor Liberation Sans is installed";

    struct Case
    {
        const char* name;
        const juce::Font& font;
        float height;
        const char* style;
    };
    const Case cases[] = {
        { "small", editor->smallFont, 11.0f, "Regular" },
        { "help body", editor->helpBodyFont, 15.0f, "Regular" },
        { "help title", editor->helpTitleFont, 14.0f, "Bold" },
        { "help value", editor->helpValueFont, 20.0f, "Bold" },
        { "help small value", editor->helpSmallValueFont, 12.0f, "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font.getHeight(), c.height);
        const auto typeface = c.font.getTypefacePtr();
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), family);
        EXPECT_EQ(typeface->getStyle(), juce::String(c.style));
    }
}

// Arial's digits have one width in every weight, so the letters show it: the "x" of a Focus or
// Aspect read-out and the help titles are wider in bold than in the plain font. Arial's "x" is
// 1139 units wide in bold against 1024 in regular, and JUCE gives a font of height 12 an ascent
// plus descent (2288 units) of 12 pixels: 0.603 pixels more.
TEST_F(EditorFontTest, BoldTextIsWiderThanTheSameTextInThePlainFont)
{
    struct Case
    {
        const juce::Font& bold;
        juce::String text;
        float extraWidth;
    };
    const Case cases[] = {
        { editor->helpSmallValueFont, AetherSpreadReadout(1.0), 12.0f * 115.0f / 2288.0f },
        { editor->helpTitleFont, HelpTitle(HelpTopic::aspect), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const juce::Font plain = c.bold.withStyle(juce::Font::plain);
        const float boldWidth = c.bold.getStringWidthFloat(c.text);
        const float plainWidth = plain.getStringWidthFloat(c.text);
        if (c.extraWidth > 0.0f)
        {
            EXPECT_NEAR(boldWidth - plainWidth, c.extraWidth, 0.01f);
        }
        EXPECT_GT(boldWidth, plainWidth * 1.02f);
    }
}
} // namespace
