/*
 * Checks Hosting::Render's block slicing, latency compensation and per-block bypass. It renders a
 * two-channel ramp through DelayingInstance, which shifts every channel by its reported latency
 * and marks bypassed blocks with -1. RenderRamp keeps that ramp in a member so the tests can
 * compare the output against it.
 */
#include "HostTestSupport.h"
#include "InertProcessor.h"

// The render loop's own arithmetic (block slicing, latency compensation, per-block bypass),
// checked on a stand-in instance whose latency and bypass are easy to see.
namespace
{
// Delays every channel by a fixed number of samples and reports that latency; while bypassed it
// outputs -1 for every sample, so bypassed blocks show in the output.
class DelayingInstance : public InertProcessor<juce::AudioPluginInstance>
{
public:
    DelayingInstance(int latencyIn)
        : InertProcessor(BusesProperties()
                             .withInput("Input", juce::AudioChannelSet::stereo())
                             .withOutput("Output", juce::AudioChannelSet::stereo())),
          latency(latencyIn)
    {
        setLatencySamples(latency);
    }

    void fillInPluginDescription(juce::PluginDescription& description) const override { description.name = "Delay"; }
    const juce::String getName() const override { return "Delay"; }

    void prepareToPlay(double, int) override
    {
        // A ring of latency + 1 samples: the slot after the write index was written latency
        // samples ago. Clearing it makes the first latency outputs zero, matching FitDelayedCopy's
        // zeros before the input.
        line.setSize(2, latency + 1);
        line.clear();
        writeIndex = 0;
    }
    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Writing before reading matters at latency 0: the ring has one slot, readIndex equals
            // writeIndex, and each sample comes straight back. At latency 2 a sample written at
            // step k is read at step k + 2.
            const int readIndex = (writeIndex + 1) % line.getNumSamples();
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                line.setSample(channel, writeIndex, buffer.getSample(channel, i));
                buffer.setSample(channel, i, line.getSample(channel, readIndex));
            }
            writeIndex = readIndex;
        }
    }

    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The line keeps advancing while bypassed, so later unbypassed blocks still come out
        // exactly latency samples late.
        processBlock(buffer, midi);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), -1.0f, buffer.getNumSamples());
    }

private:
    const int latency;
    juce::AudioBuffer<float> line;
    int writeIndex = 0;
};

struct SlicingCase
{
    int latency;
    int blockSize;
    int inputLength;
};

void PrintTo(const SlicingCase& slicing, std::ostream* stream)
{
    *stream << "latency " << slicing.latency << ", blocks of " << slicing.blockSize << ", " << slicing.inputLength
            << " samples";
}

class OfflineRenderTest : public ::testing::TestWithParam<SlicingCase>
{
protected:
    juce::AudioBuffer<float> RenderRamp(bool compensate, juce::Range<juce::int64> bypassed = {})
    {
        const auto [latency, blockSize, inputLength] = GetParam();
        DelayingInstance instance(latency);
        instance.prepareToPlay(44100.0, blockSize);

        input.setSize(2, inputLength);
        // Every sample is nonzero and the channels differ in sign, so a swap shows, and channel 0
        // never holds the marker -1.
        for (int i = 0; i < inputLength; ++i)
        {
            input.setSample(0, i, (float)(i + 1));
            input.setSample(1, i, (float)-(i + 1));
        }

        Hosting::RenderSettings settings;
        settings.blockSize = blockSize;
        settings.compensateLatency = compensate;
        settings.bypassed = bypassed;
        return Hosting::Render(instance, input, settings);
    }

    juce::AudioBuffer<float> input;
};

TEST_P(OfflineRenderTest, WithoutCompensationTheOutputKeepsTheLatency)
{
    const auto output = RenderRamp(false);
    ASSERT_EQ(output.getNumSamples(), GetParam().inputLength);
    // When latency reaches inputLength, as 5164 against 3000, every delayed sample is zero, input
    // energy is 0 and the fit reports gain 0.
    const auto fit = FitDelayedCopy(output, input, GetParam().latency);
    // A latency longer than the input leaves nothing but silence.
    EXPECT_EQ(fit.gain, GetParam().latency < GetParam().inputLength ? 1.0 : 0.0);
    EXPECT_EQ(fit.largestDifference, 0.0);
}

TEST_P(OfflineRenderTest, CompensationLinesTheOutputUpWithTheInput)
{
    const auto output = RenderRamp(true);
    ASSERT_EQ(output.getNumSamples(), GetParam().inputLength);
    // Delay 0: with compensation, output sample i must equal input sample i, even for a latency
    // longer than the input.
    const auto fit = FitDelayedCopy(output, input, 0);
    EXPECT_EQ(fit.gain, 1.0);
    EXPECT_EQ(fit.largestDifference, 0.0);
}

// Bypass switches per block: exactly the blocks whose first fed sample lies in the range.
TEST_P(OfflineRenderTest, BypassCoversTheBlocksThatStartInTheRange)
{
    const auto [latency, blockSize, inputLength] = GetParam();
    const juce::Range<juce::int64> bypassed(inputLength / 3, inputLength / 2);
    const auto output = RenderRamp(false, bypassed);

    for (int i = 0; i < inputLength; ++i)
    {
        // With 3000 samples in blocks of 512, the range is [1000, 1500); only the block at 1024
        // starts inside, so samples 1024 to 1535 are -1 while 1000 to 1023 are not. Blocks of 4096
        // or 65536 bypass nothing.
        const auto blockStart = (juce::int64)(i / blockSize) * blockSize;
        const bool expectBypassed = bypassed.contains(blockStart);
        // Only channel 0 can tell: its unbypassed output is 0 or positive.
        ASSERT_EQ(output.getSample(0, i) == -1.0f, expectBypassed) << "sample " << i;
    }
}

// The cases cover a passthrough, one-sample blocks, a partial last block of 333, and a latency and
// a block each longer than the input.
INSTANTIATE_TEST_SUITE_P(HostSlicing, OfflineRenderTest,
                         ::testing::Values(SlicingCase{ 0, 512, 3000 }, SlicingCase{ 700, 512, 3000 },
                                           SlicingCase{ 700, 1, 1500 }, SlicingCase{ 700, 333, 3001 },
                                           SlicingCase{ 5164, 4096, 3000 }, SlicingCase{ 700, 65536, 3000 }),
                         [](const auto& info) {
                             return "Latency" + std::to_string(info.param.latency) + "Block"
                                    + std::to_string(info.param.blockSize) + "Length"
                                    + std::to_string(info.param.inputLength);
                         });
} // namespace
