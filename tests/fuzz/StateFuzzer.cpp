// libFuzzer target: a saved state of any content restored into a processor, which then processes
// audio. Expat and JUCE's XML reader are run against each other on every block:
// - a block the restore accepts has, in the element JUCE's reader returns for the root, the tag and
//   the attributes with the values that expat reported for the root;
// - a block the restore refuses changes no parameter and notifies nobody;
// - after a restore each parameter holds what expat's reading of its attribute gives: the number
//   the text starts with (0 when missing), limited to the range, or its old value where that
//   number is not finite;
// - the block the processor then writes is one the restore accepts;
// - from clean input the chain produces only clean samples (no NaN, infinity or subnormal).
//
// Input layout: one byte choosing the sample rate and the block size, then the state block as the
// host would hand it over.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

void CheckJuceReadsWhatExpatRead(const void* block, int size, const StateBlock::Root& root)
{
    // The root element as JUCE reads it, without its children, which a restore ignores (and some of
    // which JUCE's reader never finishes reading).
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
            number = StateBlock::ReadNumber(FromUTF8(value));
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
    const bool accepted = StateBlock::Read(block, blockBytes) != nullptr;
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
