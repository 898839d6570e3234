// libFuzzer target: a saved state of any content restored into a processor, which then processes
// audio. Expat and JUCE's XML reader are run against each other on every block:
// - a block the restore accepts has, in the element JUCE's reader returns for the root (reading in
//   the C locale, as the restore has it read), the tag and the attributes with the values that
//   expat reported for the root, and no attribute name with a character beyond ASCII;
// - the restore reads the same element, or refuses the block, with the calling thread in the C
//   locale and in C.UTF-8;
// - a block the restore refuses changes no parameter and notifies nobody;
// - after a restore each parameter holds what expat's reading of its attribute gives, read here as
//   a number without the plug-in's reader: the number the text starts with (0 when missing),
//   limited to the range, or its old value where that number is not finite as a float;
// - the block the processor then writes is one the restore accepts;
// - from clean input the chain produces only clean samples (no NaN, infinity or subnormal).
// The process runs in the locale its environment names (LC_ALL), so that a run can stand in for a
// host left in the C locale and another for one in a UTF-8 locale.
//
// Input layout: one byte choosing the sample rate and the block size, then the state block as the
// host would hand it over.

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <locale.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "Parameters.h"
#include "PluginProcessor.h"
#include "StateBlock.h"

namespace
{
// Low rates keep each run short: preparing clears the Aether delay lines' three seconds.
constexpr double sampleRates[] = { 8000.0, 11025.0, 16000.0, 22050.0 };
constexpr int blockSizes[] = { 1, 64, 333, 512, 1024, 4096, 8192, 30000 };

// What the processor holds before each restore: none of them a default or a range's edge.
constexpr float heldValues[] = { 45.0f, 7.0f, 1234.5f, 0.3f, 1.75f };

void Fail(const char* what, double value = 0.0)
{
    std::fprintf(stderr, "state fuzzer: %s (%g)\n", what, value);
    std::abort();
}

juce::String FromUTF8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

struct ChangeCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

// The C locale and C.UTF-8 as thread locales, made once; C.UTF-8 is null where it is missing.
locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

locale_t Utf8Locale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{});
    return locale;
}

// The calling thread in a locale while this lives.
class ThreadLocale
{
public:
    explicit ThreadLocale(locale_t locale) : previous(uselocale(locale)) {}
    ~ThreadLocale() { uselocale(previous); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    const locale_t previous;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of a decimal number's leading nonzero digit (the number has one): digits, an
// optional point and fraction, an optional exponent. Saturates far beyond any double's range.
long long DecimalExponent(std::string_view number)
{
    size_t i = 0;
    long long leading = 0;
    bool found = false;
    for (; i < number.size() && IsDigit(number[i]); ++i)
        if (found)
            ++leading;
        else if (number[i] != '0')
            found = true;
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && IsDigit(number[i]); ++i)
            if (!found)
            {
                --leading;
                found = number[i] != '0';
            }
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E'))
    {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            ++i;
        for (; i < number.size() && IsDigit(number[i]); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return leading + exponent;
}

// The number a value's text starts with, read without the plug-in's number reader: after ASCII
// white space and one sign, "inf" or "nan" in any letter case, or the decimal number that
// std::from_chars reads from the first digit or point on (it reads no hexadecimal in its general
// format), or else 0. Past a double's range from_chars gives no value, and the number's decimal
// exponent tells infinity from zero.
double ExpectedNumber(std::string_view text)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    size_t start = 0;
    while (start < text.size() && std::string_view(" \t\n\v\f\r").find(text[start]) != std::string_view::npos)
        ++start;
    text.remove_prefix(start);
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);

    const auto startsWith = [text](std::string_view word) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
        return text.size() >= word.size()
               && std::equal(word.begin(), word.end(), text.begin(), [&](char w, char c) { return w == lower(c); });
    };
    if (startsWith("inf"))
        return negative ? -inf : inf;
    if (startsWith("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text.empty() || !(IsDigit(text[0]) || text[0] == '.'))
        return 0.0;

    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error == std::errc::result_out_of_range)
        value = DecimalExponent(text.substr(0, static_cast<size_t>(end - text.data()))) > 0 ? inf : 0.0;
    return negative ? -value : value;
}

void CheckJuceReadsWhatExpatRead(const void* block, int size, const StateBlock::Root& root)
{
    // The root element as JUCE reads it, without its children, which a restore ignores (and some of
    // which JUCE's reader never finishes reading), in the locale the restore has it read in.
    const ThreadLocale classic(ClassicLocale());
    const auto* text = static_cast<const char*>(block) + 8;
    const auto length = std::min(size - 8, static_cast<int>(juce::ByteOrder::littleEndianInt(text - 4)));
    const auto element = juce::XmlDocument(juce::String::fromUTF8(
                                               text, static_cast<int>(::strnlen(text, static_cast<size_t>(length)))))
                             .getDocumentElement(true);
    if (element == nullptr)
        Fail("an accepted block that JUCE's reader does not read");
    if (element->getTagName() != FromUTF8(root.tag))
        Fail("JUCE's reader sees another tag than expat");
    if (element->getNumAttributes() != static_cast<int>(root.attributes.size()))
        Fail("JUCE's reader sees another number of attributes than expat", element->getNumAttributes());
    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        const auto& [name, value] = root.attributes[static_cast<size_t>(i)];
        if (element->getAttributeName(i) != FromUTF8(name) || element->getAttributeValue(i) != FromUTF8(value))
            Fail("JUCE's reader sees another attribute than expat", i);
        if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            Fail("an accepted block with an attribute name beyond ASCII", i);
    }
}

// The restore reads what it read in the process's locale with the thread in the C locale and in
// C.UTF-8 too.
void CheckReadAlikeInOtherLocales(const void* block, int size, const juce::XmlElement* read)
{
    for (const auto locale : { ClassicLocale(), Utf8Locale() })
    {
        if (locale == locale_t{})
            continue;
        const ThreadLocale thread(locale);
        const auto other = StateBlock::Read(block, size);
        if ((other == nullptr) != (read == nullptr) || (other != nullptr && !other->isEquivalentTo(read, false)))
            Fail("a block read otherwise in another locale", locale == ClassicLocale() ? 0 : 1);
    }
}

// The value expat's reading of the block gives a parameter that held `held`.
float ExpectedValue(const StateBlock::Root& root, const juce::AudioParameterFloat& parameter, const ParameterInfo& info,
                    float held)
{
    double number = 0.0;
    for (const auto& [name, value] : root.attributes)
        if (name == info.stateAttribute)
        {
            number = ExpectedNumber(value);
            break;
        }
    const auto value = static_cast<float>(number);
    if (!std::isfinite(value) || value == held)
        return held;
    return parameter.convertFrom0to1(parameter.convertTo0to1(value));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The locale the environment names, as a desktop host sets it.
    std::setlocale(LC_ALL, "");
    // The processor's parameters and JUCE's strings expect JUCE's message system, as in a host.
    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const double sampleRate = sampleRates[data[0] & 3];
    const int blockSize = blockSizes[(data[0] >> 2) & 7];
    const auto* block = data + 1;
    const auto blockBytes = static_cast<int>(size - 1);

    const auto root = StateBlock::ParseRoot(block, blockBytes);
    const auto read = StateBlock::Read(block, blockBytes);
    const bool accepted = read != nullptr;
    CheckReadAlikeInOtherLocales(block, blockBytes, read.get());
    if (accepted)
    {
        if (!root)
            Fail("a block accepted that expat refuses");
        CheckJuceReadsWhatExpatRead(block, blockBytes, *root);
    }

    SorrowmillAudioProcessor processor;
    auto* const parameters = processor.getParameters().getRawDataPointer();
    for (size_t i = 0; i < Parameters::all.size(); ++i)
        *static_cast<juce::AudioParameterFloat*>(parameters[i]) = heldValues[i];

    ChangeCounter counter;
    processor.addListener(&counter);
    processor.setStateInformation(block, blockBytes);
    processor.removeListener(&counter);

    for (size_t i = 0; i < Parameters::all.size(); ++i)
    {
        const auto& parameter = *static_cast<juce::AudioParameterFloat*>(parameters[i]);
        const float value = parameter.get();
        const float expected = accepted ? ExpectedValue(*root, parameter, Parameters::all[i], heldValues[i])
                                        : heldValues[i];
        if (!(value == expected))
            Fail(accepted ? "a restored value that is not expat's reading" : "a refused block changed a value", value);
    }
    if (!accepted)
    {
        if (counter.changes != 0)
            Fail("a refused block notified a change", counter.changes);
        // Nothing changed: the audio is that of the held values, which accepted blocks cover.
        return 0;
    }

    juce::MemoryBlock written;
    processor.getStateInformation(written);
    if (StateBlock::Read(written.getData(), static_cast<int>(written.getSize())) == nullptr)
        Fail("a block the processor wrote is refused");

    // Long enough for the rotators' first frames to reach the output, past the latency.
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    const int numSamples = processor.getLatencySamples() + 1500;

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random(static_cast<juce::int64>(size));
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int length = std::min(blockSize, numSamples - done);
        buffer.setSize(2, length, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                buffer.setSample(channel, i, ((done + i) / 50) % 2 == 0 ? random.nextFloat() : -1.0f);

        processor.processBlock(buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const float y = buffer.getSample(channel, i);
                if (!std::isfinite(y) || std::fpclassify(y) == FP_SUBNORMAL)
                    Fail("an unclean output sample", y);
            }
    }
    return 0;
}
