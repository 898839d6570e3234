// Saved state through the built VST3 and LV2: a saved state comes back whole, and hostile blocks
// (a damaged project, a state from something else) change nothing, or only what they can say
// sensibly, and never leave the plug-in producing anything but clean audio.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "HostedPlugin.h"
#include "Locales.h"
#include "Parameters.h"
#include "Signals.h"

namespace Validator
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;

// The plug-in's block: magic number, length of the text, the text (bytes as given), a zero byte;
// `length` replaces the true length when given.
juce::MemoryBlock StateBlock(const std::string& text, juce::uint32 magic = stateMagic,
                             std::optional<juce::int32> length = std::nullopt)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(magic));
    out.writeInt(length.value_or(static_cast<juce::int32>(text.size())));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return block;
}

std::string Repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

juce::MemoryBlock Bytes(std::initializer_list<unsigned char> bytes) { return { bytes.begin(), bytes.size() }; }

juce::MemoryBlock RandomBytes(int size, juce::int64 seed)
{
    juce::Random random(seed);
    juce::MemoryBlock block(static_cast<size_t>(size));
    random.fillBitsRandomly(block.getData(), block.getSize());
    return block;
}

// Plain values in the order of pluginParameters.
using Values = std::array<float, 5>;
constexpr float unchanged = std::numeric_limits<float>::quiet_NaN();
constexpr Values allUnchanged = { unchanged, unchanged, unchanged, unchanged, unchanged };

// What the instance holds before each hostile block.
constexpr Values knownValues = { 45.0f, 7.0f, 1234.5f, 0.3f, 1.75f };

class StateTest : public WatchedPluginTest, public ::testing::WithParamInterface<PluginFormat>
{
protected:
    void SetUp() override
    {
        instance = Load(GetParam(), 48000.0, 512);
        ASSERT_NE(instance, nullptr);
        Prepare(*instance, 48000.0, 512);
    }

    void SetValues(const Values& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (auto* parameter = ParameterNamed(*instance, pluginParameters[i].name))
                Hosting::SetPlainValue(*parameter, values[i]);
        Settle();
    }

    // Normalised values, as the host holds them.
    std::array<float, 5> NormalisedValues()
    {
        std::array<float, 5> values{};
        for (size_t i = 0; i < values.size(); ++i)
            if (auto* parameter = ParameterNamed(*instance, pluginParameters[i].name))
                values[i] = parameter->getValue();
        return values;
    }

    void Restore(const juce::MemoryBlock& block)
    {
        Hosting::SetPluginState(*instance, block);
        Settle();
    }

    // An LV2 host learns values that the plug-in changed itself from its output after a block; a
    // VST3 host's controller through the message loop.
    void Settle()
    {
        const auto silence = MakeSignal(Signal::Silence, 2, 64, 48000.0);
        Render(*instance, silence, { 64 });
        Hosting::FlushMessages();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

float Normalised(size_t index, float plain)
{
    const auto& spec = pluginParameters[index];
    return (plain - spec.minimum) / (spec.maximum - spec.minimum);
}

TEST_P(StateTest, SavedStateComesBackAfterTheValuesChange)
{
    juce::Random random(99);
    const auto randomValues = [&random] {
        Values values{};
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto& spec = pluginParameters[i];
            values[i] = spec.minimum + random.nextFloat() * (spec.maximum - spec.minimum);
        }
        return values;
    };

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        SetValues(randomValues());
        const auto saved = NormalisedValues();
        const auto block = Hosting::GetPluginState(*instance);
        ASSERT_GT(block.getSize(), 9u);

        SetValues(randomValues());
        Restore(block);

        const auto restored = NormalisedValues();
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_NEAR(restored[i], saved[i], 1.0e-6) << pluginParameters[i].name;
    }
}

struct HostileCase
{
    const char* name;
    juce::MemoryBlock block;
    Values expected; // plain values; `unchanged` where the parameter keeps its value
};

std::vector<HostileCase> HostileCases()
{
    const std::string valid = "<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\"/>";
    const Values validValues = { -10.0f, 3.0f, 5000.0f, 1.5f, 0.5f };
    const std::string zero(1, '\0');

    return {
        { "an empty block", {}, allUnchanged },
        { "fewer bytes than a header", Bytes({ 0x56, 0x43, 0x32, 0x21, 0x05 }), allUnchanged },
        { "a wrong magic number", StateBlock(valid, stateMagic + 1), allUnchanged },
        { "a length of zero", StateBlock(valid, stateMagic, 0), allUnchanged },
        { "a negative length", StateBlock(valid, stateMagic, -5), allUnchanged },
        { "a length beyond the data", StateBlock(valid, stateMagic, 1 << 30), validValues },
        { "truncated XML", StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Aeth"), allUnchanged },
        { "text that is no XML", StateBlock("Tooth=-10 Cage=3"), allUnchanged },
        { "another element",
          StateBlock("<OTHER_XML Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\"/>"),
          allUnchanged },
        { "the tag in lower case",
          StateBlock("<sorrowmill_xml Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\"/>"),
          validValues },
        { "texts that are not finite numbers",
          StateBlock("<SORROWMILL_XML Tooth=\"nan\" Cage=\"inf\" Aether=\"-inf\" Focus=\"1e999\" Aspect=\"0.5\"/>"),
          { unchanged, unchanged, unchanged, unchanged, 0.5f } },
        { "exponents too long for an int",
          StateBlock("<SORROWMILL_XML Tooth=\"1e4294967297\" Cage=\"1e-4294967297\" Aether=\"5e0000000000003\" "
                     "Focus=\"1.5\" Aspect=\"0.5\"/>"),
          { unchanged, Parameters::cage.minimum, 5000.0f, 1.5f, 0.5f } },
        { "values far outside the ranges",
          StateBlock("<SORROWMILL_XML Tooth=\"1e30\" Cage=\"-1e30\" Aether=\"1e30\" Focus=\"-1e30\" Aspect=\"1e30\"/>"),
          { Parameters::tooth.maximum, Parameters::cage.minimum, Parameters::aether.maximum,
            Parameters::aetherFocus.minimum, Parameters::aetherAspect.maximum } },
        { "values just outside the ranges",
          StateBlock("<SORROWMILL_XML Tooth=\"-135.5\" Cage=\"64.5\" Aether=\"454\" Focus=\"2.01\" Aspect=\"-0.01\"/>"),
          { Parameters::tooth.minimum, Parameters::cage.maximum, Parameters::aether.minimum,
            Parameters::aetherFocus.maximum, Parameters::aetherAspect.minimum } },
        // A missing attribute reads as 0, which each parameter then limits to its range.
        { "every attribute missing",
          StateBlock("<SORROWMILL_XML/>"),
          { 0.0f, Parameters::cage.minimum, Parameters::aether.minimum, 0.0f, 0.0f } },
        // A lead byte whose continuation bytes are missing, right before the end of the text: once
        // found by the fuzzer, when JUCE's XML reader stepped over the end of the text with it.
        { "text that is not UTF-8", StateBlock("<SORROWMILL_XML Tooth=\"-10\" Aspect=\"2W\xeb\x03"), allUnchanged },
        // Blocks that no state of ours can be never reach JUCE's XML reader, whose recursion the
        // first of them (210 KB) overflows.
        { "30,000 nested elements",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\">" + Repeated("<a>", 30000) + Repeated("</a>", 30000)
                     + "</SORROWMILL_XML>"),
          allUnchanged },
        { "children nested nine deep",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\">" + Repeated("<a>", 8) + Repeated("</a>", 8) + "</SORROWMILL_XML>"),
          allUnchanged },
        { "a document type", StateBlock("<!DOCTYPE a><SORROWMILL_XML Tooth=\"-10\" Cage=\"3\"/>"), allUnchanged },
        { "far longer than any state written",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Extra=\"" + std::string(5000, 'x') + "\"/>"),
          allUnchanged },
        // Found by trying the earlier screen as a hostile project would: JUCE's reader stepped over
        // the zero byte after a character reference with no digit and read on past the text.
        { "a character reference cut by the zero byte",
          StateBlock("<SORROWMILL_XML Tooth=\"7\" X=\"&#x" + zero + "\xc3"), allUnchanged },
        { "a setting after the zero byte", StateBlock("<SORROWMILL_XML Tooth=\"7\" P=\"&#x" + zero + "\" Cage=\"3\"/>"),
          allUnchanged },
        // Markup inside the start tag that hides a quote from a reader that only follows quotes,
        // then children nested past the limit.
        { "a comment in the start tag, then ten levels",
          StateBlock("<SORROWMILL_XML <!-- \" --> Tooth=\"7\" Cage=\"3\">" + Repeated("<a>", 9) + Repeated("</a>", 9)
                     + "</SORROWMILL_XML>"),
          allUnchanged },
        { "1,300 levels behind a comment in the start tag",
          StateBlock("<SORROWMILL_XML <!-- \" --> Tooth=\"7\">" + Repeated("<a>", 1300)), allUnchanged },
        { "a processing instruction in the start tag, then ten levels",
          StateBlock("<SORROWMILL_XML <?q \"?> Tooth=\"7\" Cage=\"3\">" + Repeated("<a>", 9) + Repeated("</a>", 9)
                     + "</SORROWMILL_XML>"),
          allUnchanged },
        { "a length that cuts the text after the first value", StateBlock(valid, stateMagic, 27), allUnchanged },
        { "an unquoted value",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=3 Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\"/>"),
          allUnchanged },
        { "an end tag that does not match",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\"><a></b>"
                     "</SORROWMILL_XML>"),
          allUnchanged },
        // Well-formed, but JUCE's reader takes only eight hexadecimal digits of a reference.
        { "a reference longer than JUCE's reader takes",
          StateBlock("<SORROWMILL_XML Tooth=\"&#x00000002D;10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" "
                     "Aspect=\"0.5\"/>"),
          allUnchanged },
        // Well-formed states with everything around and inside the element that a restore passes over.
        { "a comment opened by <!-->", StateBlock("<!--> " + Repeated("<a>", 9) + " -->" + valid), validValues },
        { "references in the values",
          StateBlock("<SORROWMILL_XML Tooth=\"&#45;10\" Cage=\"&#x33;\" Aether=\"5000&amp;\" Focus=\"1.5&#10;\" "
                     "Aspect=\"0&#x2E;5\"/>"),
          validValues },
        { "> inside quoted values",
          StateBlock("<SORROWMILL_XML Note=\"a>b\" Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" "
                     "Aspect='0.5'/>"),
          validValues },
        { "CDATA and comments holding tags",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\">"
                     "<![CDATA["
                     + Repeated("<a>", 20) + "]]><!-- " + Repeated("<b>", 20)
                     + " --><?pi <c>?>"
                       "</SORROWMILL_XML>"),
          validValues },
        // JUCE's reader, reading the children too, never finished this one.
        { "text after a processing instruction inside the element",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\">"
                     "<?pi?>text&amp;</SORROWMILL_XML>"),
          validValues },
        { "children eight levels deep with the root",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\">"
                     + Repeated("<a>", 7) + Repeated("</a>", 7) + "</SORROWMILL_XML>"),
          validValues },
        { "many siblings",
          StateBlock("<SORROWMILL_XML Tooth=\"-10\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" Aspect=\"0.5\">"
                     + Repeated("<a/>", 700) + "</SORROWMILL_XML>"),
          validValues },
        { "bytes after the zero byte", StateBlock(valid + zero + "<a><a>\xff\xc3 Cage=\"9\""), validValues },
        { "random bytes", RandomBytes(300, 5), allUnchanged },
        { "random bytes behind the magic number",
          [] {
              auto block = RandomBytes(300, 6);
              const juce::uint32 magic = juce::ByteOrder::swapIfBigEndian(stateMagic);
              std::memcpy(block.getData(), &magic, sizeof magic);
              return block;
          }(),
          allUnchanged },
    };
}

TEST_P(StateTest, HostileBlocksChangeOnlyWhatTheyCanSaySensibly)
{
    // Long enough to bring the restored settings through the rotators to the output.
    const int numSamples = ExpectedLatency(48000.0) + 2 * 4096;
    const auto input = MakeSignal(Signal::FullScaleSquare, 2, numSamples, 48000.0);

    for (const auto& hostile : HostileCases())
    {
        SCOPED_TRACE(hostile.name);
        SetValues(knownValues);
        const auto before = NormalisedValues();

        Restore(hostile.block);

        const auto after = NormalisedValues();
        for (size_t i = 0; i < after.size(); ++i)
        {
            const float expected = std::isnan(hostile.expected[i]) ? before[i] : Normalised(i, hostile.expected[i]);
            EXPECT_NEAR(after[i], expected, 1.0e-6) << pluginParameters[i].name;
        }

        Prepare(*instance, 48000.0, 512);
        const auto rendered = Render(*instance, input, FixedBlocks(numSamples, 512));
        EXPECT_EQ(FirstUncleanSample(rendered.output), "");
        EXPECT_TRUE(IsRealtimeSafe(rendered.findings, rendered.calls));
    }
}

// The float a parameter holds once it is assigned `value`: JUCE's parameter limits it to the range
// and passes it through its normalised value and back.
float Assigned(size_t index, float value)
{
    const auto& spec = pluginParameters[index];
    const auto limit = [&spec](float v) { return v <= spec.minimum ? spec.minimum : std::min(v, spec.maximum); };
    const float normalised = std::clamp((limit(value) - spec.minimum) / (spec.maximum - spec.minimum), 0.0f, 1.0f);
    return limit(spec.minimum + (spec.maximum - spec.minimum) * normalised);
}

// A float as the plug-in writes it: 20 significant digits, as printf's %.20g, in no locale.
std::string Text(float value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general,
                                       20);
    return std::string(text, written.ptr);
}

// The value texts in a block the plug-in saved, which are those of the floats it holds.
std::array<std::string, 5> SavedTexts(const juce::MemoryBlock& block)
{
    std::array<std::string, 5> texts;
    if (block.getSize() <= 9)
        return texts;
    const auto element = juce::parseXML(
        juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, static_cast<int>(block.getSize()) - 9));
    for (size_t i = 0; element != nullptr && i < texts.size(); ++i)
        texts[i] = element->getStringAttribute(pluginParameters[i].stateAttribute).toStdString();
    return texts;
}

struct NumberCase
{
    const char* name;
    std::string text;
    Values expected; // the floats the values read as; `unchanged` where the parameter keeps its value
};

// Values that JUCE's number reader read wrongly, or that read differently in different locales.
std::vector<NumberCase> NumberCases()
{
    const auto zeros = [](int n) { return std::string(static_cast<size_t>(n), '0'); };
    const auto nines = std::string(1018, '9');
    const std::string eAcute = "\xc3\xa9", emSpace = "\xe2\x80\x83", ideographicSpace = "\xe3\x80\x80",
                      noBreakSpace = "\xc2\xa0";
    const auto element = [](const std::string& tooth, const std::string& cage, const std::string& aether,
                            const std::string& focus, const std::string& aspect) {
        return "<SORROWMILL_XML Tooth=\"" + tooth + "\" Cage=\"" + cage + "\" Aether=\"" + aether + "\" Focus=\""
               + focus + "\" Aspect=\"" + aspect + "\"/>";
    };

    return {
        // Once about 1.1e17 and limited to the range.
        { "a thousand and eighteen nines",
          element(nines, "-" + nines, "5000", "1.5", "0.5"),
          { unchanged, unchanged, 5000.0f, 1.5f, 0.5f } },
        // Once infinite.
        { "zeros with large exponents",
          element("0e310", "3", "5000", "0.0e400", "-0e99999999999999999999"),
          { 0.0f, 3.0f, 5000.0f, 0.0f, 0.0f } },
        // Once 0: JUCE's reader counted the zeros after the point among its 18 digits.
        { "long fractions with exponents",
          element("0." + zeros(27) + "1e30", "0." + zeros(20) + "3e21", "0." + zeros(20) + "5e24",
                  "0." + zeros(38) + "15e39", "0.5"),
          { 100.0f, 3.0f, 5000.0f, 1.5f, 0.5f } },
        // Just past or right on the point halfway between two doubles that lie either side of a
        // float's rounding boundary: past it reads as the float above, on it as the even one below.
        { "digits only a correctly rounding reader gets right",
          element("-7", "48.000001907348636365213678800500929355621337890625001",
                  "5000.00024414062545474735088646411895751953125001",
                  "1.00000005960464488641292746251565404236316680908203125001",
                  "1.00000005960464488641292746251565404236316680908203125"),
          { -7.0f, 48.000003814697265625f, 5000.00048828125f, 1.00000011920928955078125f, 1.0f } },
        { "a leading plus and ASCII white space",
          element("+7", " &#9;&#10;&#13;3", "+5000", " 1.5", "&#32;+0.5"),
          { 7.0f, 3.0f, 5000.0f, 1.5f, 0.5f } },
        // Reads as 0 in every locale, although the C library takes the first and the third for
        // white space in a UTF-8 locale.
        { "white space beyond ASCII",
          element(emSpace + "7", noBreakSpace + "3", ideographicSpace + "5000", "1.5", "0.5"),
          { 0.0f, 0.0f, 0.0f, 1.5f, 0.5f } },
        { "hexadecimal and a decimal comma",
          element("0x10", "0X3", "5000", "1,5", "0,5"),
          { 0.0f, 0.0f, 5000.0f, 1.0f, 0.0f } },
        // Refused in every locale, where a UTF-8 locale once took the name for a name.
        { "an attribute name beyond ASCII", "<SORROWMILL_XML " + eAcute + "=\"1\" Tooth=\"7\" Cage=\"3\"/>",
          allUnchanged },
        // Read in every locale: JUCE's reader classifies no character in comments, processing
        // instructions, values or the content.
        { "characters beyond ASCII outside names",
          "<!-- " + eAcute + " <?xml " + eAcute + "?> <!DOCTYPE " + eAcute + "> --><?" + eAcute + " " + emSpace + "?>"
              + "<SORROWMILL_XML Note=\"" + eAcute + "\" Tooth=\"7\" Cage=\"3\" Aether=\"5000\" Focus=\"1.5\" "
              + "Aspect=\"0.5\">" + emSpace + "<" + eAcute + " " + eAcute + "=\"1\"/></SORROWMILL_XML>",
          { 7.0f, 3.0f, 5000.0f, 1.5f, 0.5f } },
    };
}

// Each block restores to the same floats, or is refused, whichever locale the host process runs in:
// the plug-in's own saved block shows the floats it holds, and the host holds the same values.
TEST_P(StateTest, NumbersReadAlikeInEveryLocale)
{
    for (const auto& locale : TestLocales())
    {
        const ScopedProcessLocale scoped(locale);
        if (!scoped.available())
        {
            std::printf("locale %s is not installed here: skipped\n", locale.c_str());
            continue;
        }
        SCOPED_TRACE("locale " + locale);
        for (const auto& number : NumberCases())
        {
            SCOPED_TRACE(number.name);
            SetValues(knownValues);
            const auto before = NormalisedValues();
            const auto textsBefore = SavedTexts(Hosting::GetPluginState(*instance));

            Restore(StateBlock(number.text));

            const auto after = NormalisedValues();
            const auto texts = SavedTexts(Hosting::GetPluginState(*instance));
            for (size_t i = 0; i < texts.size(); ++i)
            {
                const bool kept = std::isnan(number.expected[i]);
                const auto held = Assigned(i, number.expected[i]);
                EXPECT_EQ(texts[i], kept ? textsBefore[i] : Text(held)) << pluginParameters[i].name;
                EXPECT_NEAR(after[i], kept ? before[i] : Normalised(i, held), 1.0e-6) << pluginParameters[i].name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, StateTest, ::testing::Values(PluginFormat::VST3, PluginFormat::LV2), FormatTestName);
} // namespace
} // namespace Validator
