// The validator's checks on the processor itself, without a format wrapper between: its audio
// callbacks neither allocate nor lock under any block size or automation, streams longer than the
// prepared block come out as if the host had cut them, and the editor opens and closes many times
// leaving neither memory nor a look-and-feel behind.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "LookAndFeel_Grimbleworth.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "HeapInUse.h"
#include "PluginParameters.h"
#include "RealtimeProbe.h"
#include "Signals.h"

namespace Validator
{
namespace
{
std::array<juce::AudioParameterFloat*, 5> Parameters(SorrowmillAudioProcessor& processor)
{
    return { processor.toothParam, processor.cageParam, processor.aetherParam, processor.aetherFocusParam,
             processor.aetherAspectParam };
}

// Processes the input in the given blocks; when `automate` is set, every parameter takes a new
// value before each block (the blocks are then at most 32 samples, so every 32 samples).
Rendered Process(SorrowmillAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                 const std::vector<int>& blocks, bool automate, bool bypassed = false)
{
    juce::Random random(77);
    const auto automation = [&] {
        for (auto* parameter : Parameters(processor))
            parameter->setValueNotifyingHost(AutomationValue(random));
    };
    return Render(processor, input, blocks, bypassed ? juce::Range<int>(0, input.getNumSamples()) : juce::Range<int>(),
                  automate ? std::function<void()>(automation) : std::function<void()>());
}

TEST(InProcess, ProbeSeesAllocationsAndLocksOfThisProcess)
{
    EXPECT_TRUE(RealtimeProbe::AllocatorIsWatched());
    EXPECT_TRUE(RealtimeProbe::LocksAreWatched());
}

struct RealtimeCase
{
    double sampleRate;
    int preparedSize;
    std::vector<int> blockSizes; // cycled until the stream is covered
    bool automate;
    bool bypassed;
};

// Every path through the chain: each sample rate, tiny, odd, large and oversized blocks (beyond
// the prepared size and beyond what one rotator call takes), automation every 32 samples with range
// edges, and the host's bypass.
TEST(InProcess, AudioCallbacksNeitherAllocateNorLockAndStayClean)
{
    const RealtimeCase cases[] = {
        { 44100.0, 512, { 512 }, false, false },
        { 44100.0, 1, { 1 }, false, false },
        { 48000.0, 7, { 7, 1, 3 }, false, true },
        { 22050.0, 32, { 32, 17, 1 }, true, false },
        { 96000.0, 64, { 32 }, true, true },
        { 192000.0, 8192, { 8192, 5000 }, false, false },
        { 88200.0, 512, { 1024, 512, 31 }, false, false },
        { 176400.0, 16384, { 32768, 16384 }, false, false },
        { 44100.0, 32, { 32 }, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE("rate " + std::to_string(c.sampleRate) + ", prepared " + std::to_string(c.preparedSize)
                     + (c.automate ? ", automated" : "") + (c.bypassed ? ", bypassed" : ""));
        SorrowmillAudioProcessor processor;
        processor.setRateAndBufferSizeDetails(c.sampleRate, c.preparedSize);
        processor.prepareToPlay(c.sampleRate, c.preparedSize);

        const int numSamples = 5248 + 3 * 4096;
        const auto blocks = CycledBlocks(numSamples, c.blockSizes);

        for (const auto signal : { Signal::Noise, Signal::FullScaleSquare, Signal::Impulses })
        {
            SCOPED_TRACE(SignalName(signal));
            const auto stream = Process(processor, MakeSignal(signal, 2, numSamples, c.sampleRate), blocks, c.automate,
                                        c.bypassed);
            EXPECT_EQ(FirstUncleanSample(stream.output), "");
            EXPECT_TRUE(IsRealtimeSafe(stream.findings, stream.calls));
        }
    }
}

// A host that sends more than it prepared for gets the stream it would have got in prepared-size
// blocks.
TEST(InProcess, BlocksLongerThanPreparedGiveTheSameStream)
{
    const auto render = [](int preparedSize, const std::vector<int>& blocks, const juce::AudioBuffer<float>& input) {
        SorrowmillAudioProcessor processor;
        SetPlain(processor.toothParam, 45.0f);
        SetPlain(processor.aetherParam, 3000.0f);
        processor.setRateAndBufferSizeDetails(48000.0, preparedSize);
        processor.prepareToPlay(48000.0, preparedSize);
        return Process(processor, input, blocks, false).output;
    };

    const int numSamples = 5168 + 40000;
    const auto input = MakeSignal(Signal::Noise, 2, numSamples, 48000.0);
    const auto reference = render(512, FixedBlocks(numSamples, 512), input);
    EXPECT_EQ(FirstDifference(reference, render(512, FixedBlocks(numSamples, 1024), input)), "");
    EXPECT_EQ(FirstDifference(reference, render(512, FixedBlocks(numSamples, 40000), input)), "");
    EXPECT_EQ(FirstDifference(reference, render(30000, FixedBlocks(numSamples, 30000), input)), "");
}

// A host that changes its sample rate may prepare again without releasing first: the chain is
// rebuilt for the new rate, exactly as a fresh processor's.
TEST(InProcess, PreparesAgainAtANewRateWithoutRelease)
{
    const auto configure = [](SorrowmillAudioProcessor& processor) {
        SetPlain(processor.toothParam, -60.0f);
        SetPlain(processor.cageParam, 5.0f);
        SetPlain(processor.aetherParam, 6000.0f);
    };

    SorrowmillAudioProcessor processor;
    configure(processor);
    for (const double sampleRate : { 44100.0, 96000.0, 22050.0, 192000.0 })
    {
        SCOPED_TRACE(sampleRate);
        processor.setRateAndBufferSizeDetails(sampleRate, 256);
        processor.prepareToPlay(sampleRate, 256);
        const auto input = MakeSignal(Signal::FullScaleSquare, 2, 5248 + 2 * 4096, sampleRate);
        const auto blocks = FixedBlocks(input.getNumSamples(), 256);
        const auto stream = Process(processor, input, blocks, false);

        SorrowmillAudioProcessor fresh;
        configure(fresh);
        fresh.setRateAndBufferSizeDetails(sampleRate, 256);
        fresh.prepareToPlay(sampleRate, 256);
        EXPECT_EQ(processor.getLatencySamples(), fresh.getLatencySamples());
        EXPECT_EQ(FirstDifference(Process(fresh, input, blocks, false).output, stream.output), "");
        EXPECT_EQ(FirstUncleanSample(stream.output), "");
    }
}

// The processor's audio thread runs with automation from the host while the message thread moves
// the parameters (as the knobs do) and repaints the editor, for a good number of repaints.
TEST(InProcess, AutomationWhileTheEditorRepaints)
{
    SorrowmillAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, 512);
    processor.prepareToPlay(48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    ASSERT_NE(editor, nullptr);

    const int numSamples = 48000 / 4;
    const auto input = MakeSignal(Signal::Noise, 2, numSamples, 48000.0);
    std::atomic<bool> stop{ false };
    std::string unclean;
    RealtimeProbe::Findings findings;
    int calls = 0;
    std::thread audio([&] {
        while (!stop)
        {
            const auto stream = Process(processor, input, FixedBlocks(numSamples, 32), true);
            RealtimeProbe::Accumulate(findings, stream.findings);
            calls += stream.calls;
            if (unclean.empty())
                unclean = FirstUncleanSample(stream.output);
        }
    });

    juce::Random random(3);
    for (int paint = 0; paint < 40; ++paint)
    {
        auto* parameter = Parameters(processor)[static_cast<size_t>(random.nextInt(5))];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(random.nextFloat());
        parameter->endChangeGesture();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
        editor->createComponentSnapshot(editor->getLocalBounds());
    }
    stop = true;
    audio.join();

    EXPECT_GT(calls, 0);
    EXPECT_EQ(unclean, "");
    EXPECT_TRUE(IsRealtimeSafe(findings, calls));
}

// After an editor closes, JUCE's default look-and-feel is no longer the editor's (which died with
// it), and drawing with the default still works.
void ExpectNoDanglingLookAndFeel()
{
    auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ(dynamic_cast<LookAndFeel_Grimbleworth*>(&fallback), nullptr);

    juce::Slider slider(juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setBounds(0, 0, 80, 100);
    const auto image = slider.createComponentSnapshot(slider.getLocalBounds());
    EXPECT_TRUE(image.isValid());
}

TEST(InProcess, EditorOpensRepaintsAndClosesAHundredTimesWithoutLeaking)
{
    SorrowmillAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(44100.0, 512);
    processor.prepareToPlay(44100.0, 512);

    const auto cycle = [&processor] {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        ASSERT_NE(editor, nullptr);
        editor->createComponentSnapshot(editor->getLocalBounds());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        editor->createComponentSnapshot(editor->getLocalBounds());
        editor.reset();
        ExpectNoDanglingLookAndFeel();
    };

    // The image cache and the fonts fill on the first openings.
    for (int i = 0; i < 3; ++i)
        cycle();
    const auto before = HeapInUse();
    for (int i = 0; i < 100; ++i)
        cycle();
    const auto after = HeapInUse();

    // One leaked editor holds its composited filmstrip alone, 80 MB.
    constexpr std::size_t tolerance = 8 << 20;
    EXPECT_LT(after, before + tolerance) << "the heap grew from " << before << " to " << after << " bytes";

    // Two editors open: closing the older one leaves the newer one's look-and-feel in charge
    // until it closes too.
    std::unique_ptr<juce::AudioProcessorEditor> first(processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second(processor.createEditor());
    first.reset();
    EXPECT_NE(dynamic_cast<LookAndFeel_Grimbleworth*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    second->createComponentSnapshot(second->getLocalBounds());
    second.reset();
    ExpectNoDanglingLookAndFeel();
}
} // namespace
} // namespace Validator
