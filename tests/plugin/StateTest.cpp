#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "Locales.h"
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

// Characters beyond ASCII in UTF-8: a letter, and white space to the C library in a UTF-8 locale
// (the em space and the ideographic space) or to nobody (the no-break space).
const std::string eAcute = "\xc3\xa9";
const std::string emSpace = "\xe2\x80\x83";
const std::string ideographicSpace = "\xe3\x80\x80";
const std::string noBreakSpace = "\xc2\xa0";

std::array<juce::AudioParameterFloat*, 5> ParametersOf(SorrowmillAudioProcessor& p)
{
    return { p.toothParam, p.cageParam, p.aetherParam, p.aetherFocusParam, p.aetherAspectParam };
}

juce::uint32 Bits(float value)
{
    juce::uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Floats across a parameter's range: its ends and their neighbours on both sides, special values
// inside it, values drawn evenly over the range, and values drawn evenly over the floats in it
// (mostly tiny ones where the range reaches 0).
std::vector<float> SampleRange(const ParameterInfo& info, int count, std::mt19937& random)
{
    const auto inf = std::numeric_limits<float>::infinity();
    std::vector<float> values{ info.minimum,
                               info.maximum,
                               info.defaultValue,
                               std::nextafter(info.minimum, inf),
                               std::nextafter(info.minimum, -inf),
                               std::nextafter(info.maximum, inf),
                               std::nextafter(info.maximum, -inf) };
    for (const float special : { 0.0f, std::numeric_limits<float>::denorm_min(), FLT_MIN, std::nextafter(FLT_MIN, 0.0f),
                                 1e-30f, 0.3f, 1.0f / 3.0f, 0.1f, 1.5f, 100.1f, 999.999f, 1234.567f, 7777.7f })
        for (const float value : { special, -special })
            if (value >= info.minimum && value <= info.maximum)
                values.push_back(value);

    std::uniform_real_distribution<float> even(info.minimum, info.maximum);
    for (int i = 0; i < count; ++i)
        values.push_back(even(random));
    std::uniform_int_distribution<juce::uint32> bits;
    for (int found = 0; found < count;)
    {
        const auto pattern = bits(random);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        if (value >= info.minimum && value <= info.maximum)
        {
            values.push_back(value);
            ++found;
        }
    }
    return values;
}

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
        // Once read by JUCE's reader as 0, infinite and 0 again.
        { "zeros with large exponents and a long fraction",
          "<SORROWMILL_XML Tooth=\"0e310\" Cage=\"0.0e400\" Aether=\"0." + std::string(20, '0')
              + "5e24\" Focus=\"-0.0e400\" Aspect=\"1\"/>",
          { 0, Parameters::cage.minimum, 5000, 0, 1 } },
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
    // Too large for a float too: once read by JUCE's reader as about 1.1e17, then limited.
    const auto nines = std::string(1018, '9');
    const auto minusNines = "-" + nines;
    for (const std::string text : { "nan", "NaN", "inf", "-inf", "Infinity", "1e400", "-1e400", "1e39", "-3.5e38",
                                    nines.c_str(), minusNines.c_str() })
    {
        SorrowmillAudioProcessor p;
        SetAwayFromDefaults(p);
        const auto before = Values(p);
        const std::string xml = "<SORROWMILL_XML Tooth=\"" + text + "\" Cage=\"" + text + "\" Aether=\"" + text
                                + "\" Focus=\"" + text + "\" Aspect=\"" + text + "\"/>";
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

TEST(State, NumberTexts)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto zeros = [](int n) { return std::string(static_cast<size_t>(n), '0'); };
    const auto nines = [](int n) { return std::string(static_cast<size_t>(n), '9'); };
    // 2^-1075, half the smallest subnormal double, written out in full.
    const std::string halfOfSmallestSubnormal =
        "2.47032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189898282"
        "347722858865463328355177969898199387398005390939063150356595155702263922908583924491051844359318028499365361"
        "525003193704576782492193656236698636584807570015857692699037063119282795585513329278343384093519780155312465"
        "972635795746227664652728272200563740064854999770965994704540208281662262378573934507363390079677619305775067"
        "401763246736009689513405355374585166611342237666786041621596804619144672918403005300575308490487653917113865"
        "916462395249126236538818796362393732804238910186723484976682350898633885879256283027559956575244555072551893"
        "136908362547791869486679949683240497058210285131854513962138377228261454376934125320985913276672363281";
    struct Case
    {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        // Digit counts past what JUCE's number reader kept.
        { nines(1018), inf },
        { "-" + nines(1018), -inf },
        { nines(308), 1e308 },
        { nines(309), inf },
        { "1" + zeros(400) + "e-398", 100.0 },
        { "0." + zeros(1000) + "7e1001", 7.0 },
        { "0." + zeros(20) + "1e30", 1e9 },
        { "123456789012345678901234567890", 1.2345678901234568e29 },
        // Zero stays zero whatever its exponent.
        { "0e310", 0.0 },
        { "0.0e400", 0.0 },
        { "0e99999999999999999999", 0.0 },
        { "-0", -0.0 },
        // Halfway between two doubles, or just past it: only a correctly rounding reader tells them apart.
        { "9007199254740993", 9007199254740992.0 },
        { "9007199254740995", 9007199254740996.0 },
        { "1.00000000000000011102230246251565404236316680908203125", 1.0 },
        { "1.00000000000000011102230246251565404236316680908203125001", 1.0000000000000002 },
        { halfOfSmallestSubnormal + "25e-324", 0.0 },
        { halfOfSmallestSubnormal + "250000000000000000001e-324", 4.9406564584124654e-324 },
        { "1.7976931348623158e308", DBL_MAX },
        { "1.7976931348623159e308", inf },
        // Exponents of any length.
        { "1e4294967297", inf },
        { "1e-4294967297", 0.0 },
        { "5e0000000000003", 5000.0 },
        // The forms of a decimal number, and where one ends.
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "-.5", -0.5 },
        { "1.e3", 1000.0 },
        { "2E+3", 2000.0 },
        { "1e", 1.0 },
        { "1e+", 1.0 },
        { "1E-x", 1.0 },
        { "1e3e4", 1000.0 },
        { "1.5.5", 1.5 },
        { "12abc", 12.0 },
        { "1,5", 1.0 },
        // One sign, after ASCII white space only.
        { "+7", 7.0 },
        { " \t\n\v\f\r-7", -7.0 },
        { "+-7", 0.0 },
        { "--7", 0.0 },
        { "- 7", 0.0 },
        { emSpace + "7", 0.0 },
        { noBreakSpace + "7", 0.0 },
        { ideographicSpace + "7", 0.0 },
        // No number.
        { "", 0.0 },
        { ".", 0.0 },
        { "-", 0.0 },
        { "e5", 0.0 },
        { ".e5", 0.0 },
        { "abc", 0.0 },
        { "in", 0.0 },
        { "0x10", 0.0 },
        { "0X1p4", 0.0 },
        { "\xd9\xa3", 0.0 }, // an Arabic-Indic digit
        // Infinities and not-a-number, in any letter case.
        { "inf", inf },
        { "-INF", -inf },
        { "+Infinity", inf },
        { "nan", nan },
        { "-NaN", nan },
        { "nanx", nan },
    };
    for (const auto& c : cases)
    {
        const auto value = StateBlock::ReadNumber(
            juce::String::fromUTF8(c.text.data(), static_cast<int>(c.text.size())));
        const auto shown = c.text.size() > 60 ? c.text.substr(0, 30) + "..." + c.text.substr(c.text.size() - 30)
                                              : c.text;
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << shown;
        else
            EXPECT_TRUE(value == c.expected && std::signbit(value) == std::signbit(c.expected))
                << shown << " read as " << value;
    }
}

// Whatever float a parameter holds, the text written for it reads back as that float, bit for bit.
TEST(State, EveryWrittenValueReadsBackAsTheSameFloat)
{
    std::mt19937 random(0x5a7e);
    for (const auto& info : Parameters::all)
    {
        int failures = 0;
        for (const float value : SampleRange(info, 50000, random))
        {
            const auto text = StateBlock::FormatValue(static_cast<double>(value));
            const auto back = static_cast<float>(StateBlock::ReadNumber(text));
            if (Bits(back) != Bits(value) && ++failures <= 5)
                ADD_FAILURE() << info.name << ": " << text << " read back as " << back;
        }
        EXPECT_EQ(failures, 0) << info.name;
    }
}

// A saved block restores each parameter to what assigning it the float it held gives.
TEST(State, ASavedBlockRestoresWhatAssigningTheSavedFloatsGives)
{
    std::mt19937 random(0x0b10c);
    std::vector<std::vector<float>> samples;
    for (const auto& info : Parameters::all)
        samples.push_back(SampleRange(info, 1000, random));

    SorrowmillAudioProcessor saving, restoring, assigning;
    const auto saved = ParametersOf(saving);
    const auto restored = ParametersOf(restoring);
    const auto assigned = ParametersOf(assigning);
    const float held[] = { -20.3f, 7.5f, 3000.0f, 0.3f, 1.75f };
    int failures = 0;
    for (size_t round = 0; round < samples[0].size(); ++round)
    {
        for (size_t i = 0; i < saved.size(); ++i)
        {
            *saved[i] = samples[i][round % samples[i].size()];
            *restored[i] = held[i];
            *assigned[i] = held[i];
        }
        juce::MemoryBlock block;
        saving.getStateInformation(block);
        Restore(restoring, block);
        for (size_t i = 0; i < saved.size(); ++i)
        {
            *assigned[i] = saved[i]->get();
            if (Bits(restored[i]->get()) != Bits(assigned[i]->get()) && ++failures <= 5)
                ADD_FAILURE() << block.toString() << ": " << saved[i]->name << " restored as " << restored[i]->get()
                              << ", assigned as " << assigned[i]->get();
        }
    }
    EXPECT_EQ(failures, 0);
}

// Whichever locale the host runs in, a block restores to the same values or is refused.
TEST(State, ARestoreReadsAlikeInEveryLocale)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<float> expected; // empty where the block is refused
    };
    const std::string rest = R"( Aether="500" Focus="1" Aspect="1"/>)";
    const Case cases[] = {
        { "an attribute name beyond ASCII", "<SORROWMILL_XML " + eAcute + "=\"1\" Tooth=\"7\" Cage=\"3\"" + rest, {} },
        { "an attribute name ending beyond ASCII", "<SORROWMILL_XML Tooth=\"7\" Cage" + eAcute + "=\"3\"" + rest, {} },
        { "white space beyond ASCII before digits",
          "<SORROWMILL_XML Tooth=\"" + emSpace + "7\" Cage=\"" + noBreakSpace + "3\"" + rest,
          { 0, Parameters::cage.minimum, 500, 1, 1 } },
        { "a decimal comma", R"(<SORROWMILL_XML Tooth="7,5" Cage="3")" + rest, { 7, 3, 500, 1, 1 } },
        // A comment holding what JUCE's reader would take for a declaration or a document type, a
        // processing instruction, values, text and a child, all with characters beyond ASCII.
        { "characters beyond ASCII where JUCE's reader does not classify them",
          "<!-- " + eAcute + " <?xml " + eAcute + "?> <!DOCTYPE " + eAcute + "> --><?" + eAcute + " " + emSpace
              + "?><SORROWMILL_XML Note=\"" + eAcute + "\" Tooth=\"7\" Cage=\"3\"" + " Aether=\"500\" Focus=\"1\" "
              + "Aspect=\"1\">" + emSpace + "<" + eAcute + " " + eAcute + "=\"1\"/></SORROWMILL_XML>",
          { 7, 3, 500, 1, 1 } },
    };
    for (const auto& locale : TestLocales())
    {
        const ScopedProcessLocale scoped(locale);
        if (!scoped.available())
            continue; // not installed here
        for (const auto& c : cases)
        {
            SorrowmillAudioProcessor p;
            SetAwayFromDefaults(p);
            const auto before = Values(p);
            Restore(p, Block(c.text));
            EXPECT_EQ(Values(p), c.expected.empty() ? before : c.expected) << locale << ": " << c.what;
        }
    }
}
