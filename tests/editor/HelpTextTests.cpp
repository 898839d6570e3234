// The help overlay's texts and read-outs, and how they lie out in the installed body font.

#include <vector>

#include "EditorTestSupport.h"

namespace
{
// Every topic, with the introduction last.
constexpr HelpTopic ALL_TOPICS[] = { HelpTopic::cage,   HelpTopic::tooth,  HelpTopic::focus,
                                     HelpTopic::aspect, HelpTopic::aether, HelpTopic::introduction };

juce::String Blanks(int n) { return juce::String::repeatedString(" ", n); }

TEST(HelpText, BodiesAreThreeLinesWithOneRunOfBlanksOfTheirOwnLength)
{
    // first is the text before the run of blanks, run is its length, and afterRun the text after
    // it. line2 and line3 are the other two lines in their order.
    const struct
    {
        HelpTopic topic;
        const char* first;
        int run;
        const char* afterRun;
        int runLine; // 0-based
        const char* line2;
        const char* line3;
    } table[] = {
        { HelpTopic::cage, "Suzy is a 4 year old girl who", 43, "like the bad factory man tells her to.", 0,
          "This is causing trouble for the other children. Now the factory is a big mess!",
          "Can you make a mess too? What happens when you make a mess?" },
        { HelpTopic::tooth, "Billy is a 6 year old boy who", 32, "for the bad factory man.", 0,
          "He is forced to turn the knob but does not know why.",
          "Can you turn the knob like Billy? How much can you turn it?" },
        { HelpTopic::aether, "Tommy is a transdimensional being of pain that", 36, "for the bad factory man.", 0,
          "He thinks he is like the other children. He is not.", "Can you be wrong like Tommy? How wrong can you be?" },
        { HelpTopic::focus, "He", 50, "like any good shadow should do.", 1,
          "Jimmy is a cursed shadow that lives inside of Tommy's teeth.",
          "He is nothing without his job. Can you be nothing without your job? How much nothing can you be?" },
        { HelpTopic::aspect, "Sally is a description something that", 50, "for the words words blah.", 0,
          "She is asdf something whatever. She is yes.",
          "Can you whatever like Sally? How not something can you whatever?" },
        { HelpTopic::introduction, "", 56, "about their special jobs!", 2,
          "The sad children of the cyber-factory all work for the bad factory man.",
          "Do you want to know all about what they do?" },
    };

    for (const auto& row : table)
    {
        const auto body = HelpBody(row.topic);
        // For the introduction, first is empty, so its run line starts with 56 blanks.
        const auto runLine = juce::String(row.first) + Blanks(row.run) + row.afterRun;
        juce::StringArray expected;
        // The run line is placed first, second or third; the other two lines keep their order
        // around it.
        if (row.runLine == 0)
            expected = { runLine, row.line2, row.line3 };
        else if (row.runLine == 1)
            expected = { row.line2, runLine, row.line3 };
        else
            expected = { row.line2, row.line3, runLine };

        EXPECT_EQ(body, expected.joinIntoString("\n")) << HelpTitle(row.topic);
        // No trailing line feed and no carriage return, so the three lines split by line feeds are
        // the whole body.
        EXPECT_FALSE(body.endsWithChar('\n'));
        EXPECT_FALSE(body.containsChar('\r'));

        // Exactly one run of more than one blank, of the stated length.
        std::vector<int> runs;
        // From each position, counts the spaces that start there. Runs of two or more are
        // recorded, while the single spaces between words are not. The scan then skips past the
        // run, or moves one character when there was none.
        for (int i = 0; i < body.length();)
        {
            int n = 0;
            while (i + n < body.length() && body[i + n] == ' ')
                ++n;
            if (n > 1)
                runs.push_back(n);
            i += n > 0 ? n : 1;
        }
        EXPECT_EQ(runs, std::vector<int>{ row.run }) << HelpTitle(row.topic);
    }
}

TEST(HelpText, TitlesPhrasesAndHoverAreas)
{
    using R = juce::Rectangle<int>;
    // The introduction has an empty area; the hover test shows it wherever the pointer lies in no
    // other topic's area.
    const struct
    {
        HelpTopic topic;
        const char* title;
        const char* phrase;
        juce::Point<float> at;
        R area;
    } table[] = {
        { HelpTopic::cage, "Cage", "sets the number of bands", { 191, 300 }, { 55, 89, 161, 153 } },
        { HelpTopic::tooth, "Tooth", "rotates the pitches", { 190, 300 }, { 216, 0, 189, 242 } },
        { HelpTopic::focus, "Aether: Focus", "scales the Aether pitch spread", { 41, 315 }, { 513, 0, 107, 89 } },
        { HelpTopic::aspect, "Aether: Aspect", "scales the Aether time spread", { 239, 300 }, { 513, 89, 107, 79 } },
        { HelpTopic::aether, "Aether", "generates hellscapes", { 304, 300 }, { 405, 89, 167, 153 } },
        { HelpTopic::introduction,
          "\"LEARNING IS FUN?\" by Quellwright",
          "Hover over a control to learn more",
          { 20, 330 },
          {} },
    };
    for (const auto& row : table)
    {
        EXPECT_EQ(HelpTitle(row.topic), juce::String(row.title));
        EXPECT_EQ(HelpPhrase(row.topic), juce::String(row.phrase));
        EXPECT_EQ(HelpPhrasePosition(row.topic), row.at) << row.title;
        EXPECT_EQ(HelpHoverArea(row.topic), row.area) << row.title;
    }
}

// Lays the body out exactly as the overlay does, in the body font ("arial" 15, which resolves to
// an Arial-metric face), and checks that it keeps its three lines and that the red phrase fits in
// the gap between the words on either side of its run of blanks.
TEST(HelpText, PhrasesFitTheirGapsAndNoBodyLineWraps)
{
    const juce::Font bodyFont("arial", 15.0f, juce::Font::plain);

    for (auto topic : ALL_TOPICS)
    {
        SCOPED_TRACE(HelpTitle(topic));
        const auto body = HelpBody(topic);
        juce::GlyphArrangement glyphs;
        // The same call, font, origin and width as ReferenceOverlay uses for the body.
        glyphs.addJustifiedText(bodyFont, body, 20.0f, 300.0f, 600.0f, juce::Justification::left);

        // Lines: one per line feed, on the baselines 300, 315, 330, each narrower than 600.
        std::vector<float> baselines;
        float widest = 0.0f;
        // Collects the distinct baselines in glyph order, skipping line-feed glyphs. widest is the
        // right edge of the furthest non-blank glyph, measured from x 20.
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph(i);
            if (glyph.getCharacter() == '\n')
                continue;
            if (baselines.empty() || baselines.back() != glyph.getBaselineY())
                baselines.push_back(glyph.getBaselineY());
            if (!glyph.isWhitespace())
                widest = std::max(widest, glyph.getRight() - 20.0f);
        }
        // Baselines 15 apart, with exactly three of them, mean that no line wrapped.
        EXPECT_EQ(baselines, (std::vector<float>{ 300.0f, 315.0f, 330.0f }));
        EXPECT_LT(widest, 600.0f);

        // The run of blanks: the glyphs from the first blank of the longest run to the first
        // glyph after it.
        int runStart = -1, runLength = 0;
        // Finds the longest run of spaces among the glyphs. The strict > keeps the first of
        // equally long runs.
        for (int i = 0; i < glyphs.getNumGlyphs();)
        {
            int n = 0;
            while (i + n < glyphs.getNumGlyphs() && glyphs.getGlyph(i + n).getCharacter() == ' ')
                ++n;
            if (n > runLength)
            {
                runStart = i;
                runLength = n;
            }
            i += n > 0 ? n : 1;
        }
        ASSERT_GT(runLength, 1);

        const auto& firstBlank = glyphs.getGlyph(runStart);
        const auto& wordAfter = glyphs.getGlyph(runStart + runLength);
        // The gap starts at the right edge of the glyph before the run, or at x 20 when the run
        // begins a line. The introduction's run begins its third line.
        const float gapStart = runStart > 0 && glyphs.getGlyph(runStart - 1).getCharacter() != '\n'
                                   ? glyphs.getGlyph(runStart - 1).getRight()
                                   : 20.0f;
        const auto at = HelpPhrasePosition(topic);
        const float phraseWidth = bodyFont.getStringWidthFloat(HelpPhrase(topic));

        // The phrase sits on the run's baseline. It starts no earlier than the gap and ends no
        // later than the left edge of the next word. For Focus, it sits at x 41 on baseline 315,
        // inside the run after "He" on the second line.
        EXPECT_EQ(at.y, firstBlank.getBaselineY());
        EXPECT_GE(at.x, gapStart);
        EXPECT_LE(at.x + phraseWidth, wordAfter.getLeft())
            << "the phrase ends at " << at.x + phraseWidth << ", the next word starts at " << wordAfter.getLeft();
        // The phrase itself stays on one line.
        juce::GlyphArrangement phrase;
        phrase.addJustifiedText(bodyFont, HelpPhrase(topic), at.x, at.y, 600.0f, juce::Justification::left);
        // A wrap would move the last glyph to a lower baseline.
        EXPECT_EQ(phrase.getGlyph(phrase.getNumGlyphs() - 1).getBaselineY(), at.y);
    }
}

// Cage shows one decimal, Aether rounds to a whole number, and spreads show two decimals with "x".
// Tooth rounds to whole degrees and shows "+" for any positive value and "-" for any negative one,
// even when either rounds to 0. So 0.3 gives "+0", and only an exact 0 has no sign. 134.6 rounds
// up to 135.
TEST(HelpReadouts, FormatsWithTheSignTheNumberGives)
{
    const struct
    {
        juce::String (*format)(double);
        double value;
        const char* text;
    } table[] = {
        { CageReadout, 16.0, "16.0" },
        { CageReadout, 1.0, "1.0" },
        { CageReadout, 64.0, "64.0" },
        { CageReadout, 33.3, "33.3" },
        { ToothReadout, 45.0, "+45\xc2\xb0" },
        { ToothReadout, -45.0, "-45\xc2\xb0" },
        { ToothReadout, 0.0, "0\xc2\xb0" },
        { ToothReadout, 0.3, "+0\xc2\xb0" },
        { ToothReadout, -0.3, "-0\xc2\xb0" },
        { ToothReadout, 134.6, "+135\xc2\xb0" },
        { ToothReadout, -135.0, "-135\xc2\xb0" },
        { AetherReadout, 455.0, "455" },
        { AetherReadout, 8008.0, "8008" },
        { AetherReadout, 1234.6, "1235" },
        { AetherSpreadReadout, 1.0, "1.00x" },
        { AetherSpreadReadout, 0.0, "0.00x" },
        { AetherSpreadReadout, 2.0, "2.00x" },
        { AetherSpreadReadout, 0.37, "0.37x" },
    };
    // Each row calls its own formatter on its value and expects that formatter's exact text.
    for (const auto& row : table)
        EXPECT_EQ(row.format(row.value), juce::String::fromUTF8(row.text)) << row.value;
}
} // namespace
