#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Parameters.h"
#include "ProcessorFixture.h"
#include "StateBlock.h"

namespace
{
// A state block in the saved layout: magic, length, text, zero byte. The length field and the
// magic can be overridden to build damaged blocks.
juce::MemoryBlock Block(const std::string& text, juce::int64 length = -1, juce::uint32 magic = 0x21324356)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(magic));
    out.writeInt(static_cast<int>(length < 0 ? static_cast<juce::int64>(text.size()) : length));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return block;
}

void Restore(SorrowmillAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

std::vector<float> Values(const SorrowmillAudioProcessor& p)
{
    return { p.toothParam->get(), p.cageParam->get(), p.aetherParam->get(), p.aetherFocusParam->get(),
             p.aetherAspectParam->get() };
}

void SetAwayFromDefaults(SorrowmillAudioProcessor& p)
{
    SetPlain(p.toothParam, -20.3f);
    SetPlain(p.cageParam, 7.5f);
    SetPlain(p.aetherParam, 3000.0f);
    SetPlain(p.aetherFocusParam, 0.3f);
    SetPlain(p.aetherAspectParam, 1.75f);
}

struct ChangeCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

std::string Repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

const std::string defaultText = R"(<SORROWMILL_XML Tooth="0" Cage="16" Aether="455" Focus="1" Aspect="1"/>)";
} // namespace

TEST(State, DefaultBlockLayout)
{
    SorrowmillAudioProcessor p;
    juce::MemoryBlock block;
    block.append("stale bytes that must go", 24);
    p.getStateInformation(block);

    ASSERT_EQ(block.getSize(), 80u);
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), 71u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 8), 71), defaultText);
    EXPECT_EQ(bytes[79], 0);
}

TEST(State, ValueTexts)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = { { 0.0, "0" },
                           { 16.0, "16" },
                           { -135.0, "-135" },
                           { 455.0, "455" },
                           { static_cast<double>(0.3f), "0.30000001192092895508" },
                           { 1e30, "1.0000000000000000199e+30" },
                           { static_cast<double>(-20.3f), "-20.299999237060546875" } };
    for (const auto& c : cases)
        EXPECT_EQ(StateBlock::FormatValue(c.value), c.text);

    // The decimal point is a point whatever the host's locale.
    const auto previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr)
    {
        EXPECT_EQ(StateBlock::FormatValue(0.5), "0.5");
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
}

TEST(State, RoundTripIntoAFreshProcessor)
{
    SorrowmillAudioProcessor p;
    SetAwayFromDefaults(p);
    juce::MemoryBlock block;
    p.getStateInformation(block);

    SorrowmillAudioProcessor fresh;
    Restore(fresh, block);
    const auto expected = Values(p);
    const auto restored = Values(fresh);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(restored[i], expected[i], std::abs(expected[i]) * 1e-6f + 1e-6f) << i;
}

TEST(State, RestoringIntoTheProducerChangesAndNotifiesNothing)
{
    SorrowmillAudioProcessor p;
    SetAwayFromDefaults(p);
    juce::MemoryBlock block;
    p.getStateInformation(block);
    const auto before = Values(p);

    ChangeCounter counter;
    p.addListener(&counter);
    Restore(p, block);
    p.removeListener(&counter);
    EXPECT_EQ(Values(p), before);
    EXPECT_EQ(counter.changes, 0);
}

TEST(State, BlocksThatChangeNothing)
{
    const std::string lower = R"(<sorrowmill_xml Tooth="5" Cage="2" Aether="600" Focus="0.5" Aspect="0.5"/>)";
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        { "wrong magic", Block(defaultText, -1, 0x21324357) },
        { "wrong tag", Block(R"(<OTHER_XML Tooth="5" Cage="2"/>)") },
        { "zero length", Block(defaultText, 0) },
        { "negative length", Block(defaultText, static_cast<juce::int64>(0xfffffffbu)) },
        { "truncated XML", Block(defaultText.substr(0, 40)) },
        { "not XML", Block("hello") },
        { "short", juce::MemoryBlock("\x56\x43\x32\x21\x05", 5) },
        { "empty", juce::MemoryBlock() },
        // Blocks no state of ours can be; JUCE's reader never sees them. 30,000 nested elements
        // overflow its recursion, in a host as here.
        { "deeply nested",
          Block("<SORROWMILL_XML Tooth=\"5\">" + Repeat("<a>", 30000) + Repeat("</a>", 30000) + "</SORROWMILL_XML>") },
        { "children nested deeper than a restore reads",
          Block("<SORROWMILL_XML Tooth=\"5\">" + Repeat("<a x='/>'>", 8) + Repeat("</a>", 8) + "</SORROWMILL_XML>") },
        { "a document type", Block(R"(<!DOCTYPE x [<!ENTITY e "5">]><SORROWMILL_XML Tooth="&e;" Cage="2"/>)") },
        { "far longer than any state written",
          Block(R"(<SORROWMILL_XML Tooth="5" Cage="2" Extra=")" + std::string(5000, 'x') + R"("/>)") },
        { "text that is not UTF-8", Block("<SORROWMILL_XML Tooth=\"-10\" Aspect=\"2W\xeb\x03") },
    };
    for (const auto& c : cases)
    {
        SorrowmillAudioProcessor p;
        SetAwayFromDefaults(p);
        const auto before = Values(p);
        Restore(p, c.block);
        EXPECT_EQ(Values(p), before) << c.what;
    }

    // What may stand around and inside the one element: the declaration JUCE's own writer puts in
    // front, a comment, text, a CDATA section, children a few levels deep, and a tag in lower case.
    const std::string accepted[] = {
        lower,
        R"(<?xml version="1.0" encoding="UTF-8"?>

<SORROWMILL_XML Tooth="5" Cage="2" Aether="600" Focus="0.5" Aspect="0.5"/>)",
        R"(<!-- saved by a host --><SORROWMILL_XML Tooth="5" Cage="2" Aether="600" Focus="0.5" Aspect="0.5">text</SORROWMILL_XML>)",
        R"(<SORROWMILL_XML Tooth="5" Cage="2" Aether="600" Focus="0.5" Aspect="0.5"><![CDATA[<a><a>]]><b/></SORROWMILL_XML>)",
        "<SORROWMILL_XML Tooth=\"5\" Cage=\"2\" Aether=\"600\" Focus=\"0.5\" Aspect=\"0.5\">" + Repeat("<a><b/>", 6)
            + Repeat("</a>", 6) + "</SORROWMILL_XML>",
    };
    for (const auto& text : accepted)
    {
        SorrowmillAudioProcessor p;
        Restore(p, Block(text));
        EXPECT_EQ(Values(p), (std::vector<float>{ 5, 2, 600, 0.5f, 0.5f })) << text;
    }
}

TEST(State, ExpatReadsTheRootAsXmlPrescribes)
{
    // References replaced, white space in values normalised, the declared encoding taken as UTF-8.
    const auto block = Block("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SORROWMILL_XML Tooth=\"&#45;1&amp;\" "
                             "Note=\"a\tb\r\nc\" \xc3\xa9=\"\xc3\xa9\"><x/></SORROWMILL_XML>");
    const auto root = StateBlock::ParseRoot(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->tag, "SORROWMILL_XML");
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(root->attributes, (Attributes{ { "Tooth", "-1&" }, { "Note", "a b c" }, { "\xc3\xa9", "\xc3\xa9" } }));
}

// Well-formed text that JUCE's reader reads otherwise than XML prescribes: expat finds the state's
// element, JUCE's reader another (or none), and the restore applies neither.
TEST(State, TextTheTwoReadersReadDifferentlyChangesNothing)
{
    const std::string rest = R"( Cage="2" Aether="600" Focus="0.5" Aspect="0.5"/>)";
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "a tab inside a value", "<SORROWMILL_XML Tooth=\"\t5\"" + rest },
        { "a line break inside a value", "<SORROWMILL_XML Tooth=\"5\r\n\"" + rest },
        { "a hexadecimal reference of nine digits", "<SORROWMILL_XML Tooth=\"&#x000000035;\"" + rest },
        { "a decimal reference of thirteen digits", "<SORROWMILL_XML Tooth=\"&#0000000000053;\"" + rest },
        { "a byte-order mark", "\xef\xbb\xbf<SORROWMILL_XML Tooth=\"5\"" + rest },
    };
    for (const auto& c : cases)
    {
        const auto block = Block(c.text);
        const auto root = StateBlock::ParseRoot(block.getData(), static_cast<int>(block.getSize()));
        ASSERT_TRUE(root.has_value()) << c.what;
        EXPECT_EQ(root->tag, StateBlock::tag) << c.what;

        SorrowmillAudioProcessor p;
        SetAwayFromDefaults(p);
        const auto before = Values(p);
        Restore(p, block);
        EXPECT_EQ(Values(p), before) << c.what;
    }
}

TEST(State, TagLetterCaseIsIgnoredInAsciiOnly)
{
    const std::string rest = R"( Tooth="5" Cage="2" Aether="600" Focus="0.5" Aspect="0.5"/>)";
    const std::pair<std::string, bool> cases[] = {
        { "<Sorrowmill_Xml", true },
        { "<sorrowmill_xml", true },
        // A dotless i is a letter whose upper case is I in most locales, but no ASCII letter.
        { "<SORROWM\xc4\xb1LL_XML", false },
    };
    for (const auto& [open, restores] : cases)
    {
        SorrowmillAudioProcessor p;
        SetAwayFromDefaults(p);
        const auto before = Values(p);
        Restore(p, Block(open + rest));
        const std::vector<float> restored = { 5, 2, 600, 0.5f, 0.5f };
        EXPECT_EQ(Values(p), restores ? restored : before) << open;
    }
}

TEST(State, TheLongestBlockWrittenIsFarWithinWhatIsRead)
{
    // Values with the longest texts each range allows: the smallest subnormal float has 26
    // characters with its sign.
    SorrowmillAudioProcessor p;
    SetPlain(p.toothParam, -1.4e-45f);
    SetPlain(p.cageParam, 63.999996185302734375f);
    SetPlain(p.aetherParam, 8007.99951171875f);
    SetPlain(p.aetherFocusParam, 1.4e-45f);
    SetPlain(p.aetherAspectParam, 1.4e-45f);
    juce::MemoryBlock block;
    p.getStateInformation(block);
    EXPECT_LT(block.getSize(), 250u) << block.toString();
    EXPECT_NE(StateBlock::Read(block.getData(), static_cast<int>(block.getSize())), nullptr);
}

TEST(State, AttributeReading)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { "other order, extra attribute and child",
          R"(<SORROWMILL_XML Extra="9" Aspect="2" Focus="0" Aether="8008" Cage="64" Tooth="-135"><child/>text</SORROWMILL_XML>)",
          { -135, 64, 8008, 0, 2 } },
        // A missing attribute reads as 0, which each parameter then limits to its range.
        { "all missing", "<SORROWMILL_XML/>", { 0, Parameters::cage.minimum, Parameters::aether.minimum, 0, 0 } },
        { "letter case of a name counts",
          R"(<SORROWMILL_XML tooth="5" cage="5" Aether="500" Focus="1" Aspect="1"/>)",
          { 0, 1, 500, 1, 1 } },
        { "numbers followed by text",
          R"(<SORROWMILL_XML Tooth="12abc" Cage=" 3.5x" Aether="600 Hz" Focus="1" Aspect="1"/>)",
          { 12, 3.5f, 600, 1, 1 } },
        { "text that is no number",
          R"(<SORROWMILL_XML Tooth="abc" Cage="16" Aether="455" Focus="1" Aspect="1"/>)",
          { 0, 16, 455, 1, 1 } },
        // JUCE's reader alone would add these exponents up past what an int holds.
        { "exponents of any length",
          R"(<SORROWMILL_XML Tooth="-1e-4294967297" Cage="3e0000000000000" Aether="1e4294967297" Focus="2E+00000000001" Aspect="1e-99999999999999999999"/>)",
          { 0, 3, 3000, Parameters::aetherFocus.maximum, 0 } },
        { "out of range values are limited",
          R"(<SORROWMILL_XML Tooth="1e30" Cage="-1e30" Aether="0" Focus="3" Aspect="-2"/>)",
          { Parameters::tooth.maximum, Parameters::cage.minimum, Parameters::aether.minimum,
            Parameters::aetherFocus.maximum, Parameters::aetherAspect.minimum } },
    };
    for (const auto& c : cases)
    {
        SorrowmillAudioProcessor p;
        SetAwayFromDefaults(p);
        Restore(p, Block(c.text));
        EXPECT_EQ(Values(p), c.expected) << c.what;
    }
}

TEST(State, NonFiniteValuesNeverReachAParameter)
{
    for (const char* text : { "nan", "NaN", "inf", "-inf", "Infinity", "1e400", "-1e400" })
    {
        SorrowmillAudioProcessor p;
        SetAwayFromDefaults(p);
        const auto before = Values(p);
        const std::string xml = std::string("<SORROWMILL_XML Tooth=\"") + text + "\" Cage=\"" + text + "\" Aether=\""
                                + text + "\" Focus=\"" + text + "\" Aspect=\"" + text + "\"/>";
        Restore(p, Block(xml));
        EXPECT_EQ(Values(p), before) << text;
    }
}

TEST(State, OversizedLengthParsesTheBytesPresent)
{
    SorrowmillAudioProcessor p;
    Restore(p, Block(R"(<SORROWMILL_XML Tooth="7" Cage="3" Aether="500" Focus="1" Aspect="1"/>)", 100000));
    EXPECT_EQ(Values(p), (std::vector<float>{ 7, 3, 500, 1, 1 }));
}
