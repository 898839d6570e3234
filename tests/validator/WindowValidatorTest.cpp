// The validator's checks that need the plug-in's editor on screen, run on a private virtual
// display: automation while the editor repaints, and opening and closing the editor many times.

#include <atomic>
#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

#include "HeapInUse.h"
#include "HostedPlugin.h"
#include "Signals.h"
#include "X11Display.h"

namespace Validator
{
namespace
{
void RunMessageLoopFor(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

// The host's window around the plug-in's editor: the editor goes on the desktop, as a DAW shows
// it, so that the plug-in's view is attached and paints for real.
class ShownEditor
{
public:
    explicit ShownEditor(juce::AudioPluginInstance& instance) : editor(instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
    }

    // Hidden first, and whatever the window system still had to say delivered, before the editor
    // goes: JUCE's X embedding posts callbacks that refer to the embedding component without
    // checking that it still exists, so a host must not delete it with such a callback pending.
    ~ShownEditor()
    {
        if (editor == nullptr)
            return;
        editor->setVisible(false);
        editor->removeFromDesktop();
        Hosting::FlushMessages();
        RunMessageLoopFor(30);
        Hosting::FlushMessages();
        delete editor.getComponent();
    }

    juce::AudioProcessorEditor* get() const { return editor.getComponent(); }

private:
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor;
};

class WindowTest : public WatchedPluginTest, public ::testing::WithParamInterface<PluginFormat>
{
};

// The host automates every parameter each 32 samples, range edges included, from the audio
// thread, while the message thread changes them too (as the editor's knobs would) and the editor
// repaints at its 16 Hz. The output stays clean, and the processor's callbacks still neither
// allocate nor lock.
TEST_P(WindowTest, AutomationEvery32SamplesWhileTheEditorRepaints)
{
    auto instance = Load(GetParam(), 48000.0);
    ASSERT_NE(instance, nullptr);
    Prepare(*instance, 48000.0, 512);

    std::vector<juce::AudioProcessorParameter*> parameters;
    for (const auto& spec : pluginParameters)
        parameters.push_back(ParameterNamed(*instance, spec.name));
    ASSERT_EQ(std::count(parameters.begin(), parameters.end(), nullptr), 0);

    ShownEditor editor(*instance);
    ASSERT_NE(editor.get(), nullptr);
    RunMessageLoopFor(300);
    EXPECT_EQ(editor.get()->getWidth(), 620);
    EXPECT_EQ(editor.get()->getHeight(), 451);

    // The plug-in's own window is attached and shows its artwork (hundreds of colours), not an
    // empty frame like the bare screen beside it. A slow machine may take a while to paint it.
    const auto onScreen = editor.get()->getScreenBounds();
    const auto coloursInEditor = [&onScreen] {
        return ColoursOnScreen(onScreen.getX(), onScreen.getY(), onScreen.getWidth(), onScreen.getHeight());
    };
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;
    while (coloursInEditor() <= 100 && juce::Time::getMillisecondCounter() < deadline)
    {
        FitEmbeddingWindows();
        RunMessageLoopFor(100);
    }
    EXPECT_GT(coloursInEditor(), 100);
    EXPECT_LE(ColoursOnScreen(onScreen.getRight() + 20, onScreen.getY(), 100, 100), 2);

    constexpr int blockSize = 32;
    constexpr int numBlocks = 48000 * 3 / blockSize;
    std::atomic<bool> audioDone{ false };
    std::string unclean;
    RealtimeProbe::Findings findings;

    std::thread audio([&] {
        juce::Random random(1234);
        const auto input = MakeSignal(Signal::Noise, 2, blockSize, 48000.0);
        juce::AudioBuffer<float> block(2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (auto* parameter : parameters)
                parameter->setValue(AutomationValue(random));
            block.makeCopyOf(input, true);
            {
                RealtimeProbe::Scope probe;
                instance->processBlock(block, midi);
                RealtimeProbe::Accumulate(findings, probe.Seen());
            }
            midi.clear();
            if (unclean.empty())
                unclean = FirstUncleanSample(block);

            // Roughly twice as fast as real time, so that the editor repaints many times meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        audioDone = true;
    });

    juce::Random random(4321);
    while (!audioDone)
    {
        auto* parameter = parameters[static_cast<size_t>(random.nextInt(static_cast<int>(parameters.size())))];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(random.nextFloat());
        parameter->endChangeGesture();
        RunMessageLoopFor(5);
    }
    audio.join();

    EXPECT_EQ(unclean, "");
    EXPECT_TRUE(IsRealtimeSafe(findings, numBlocks));
    ASSERT_NE(editor.get(), nullptr);
}

// Opening, repainting and closing the editor a hundred times leaves nothing behind: a leaked
// editor would hold its composited filmstrip alone, 80 MB.
TEST_P(WindowTest, EditorOpensRepaintsAndClosesAHundredTimesWithoutLeaking)
{
    auto instance = Load(GetParam(), 48000.0);
    ASSERT_NE(instance, nullptr);
    Prepare(*instance, 48000.0, 512);

    const auto cycle = [&instance] {
        ShownEditor editor(*instance);
        ASSERT_NE(editor.get(), nullptr);
        // Past the first paint and one tick of the editor's 16 Hz repaint.
        RunMessageLoopFor(80);
    };

    // Caches (fonts, decoded images, the window system's own) fill on the first openings.
    for (int i = 0; i < 5; ++i)
        cycle();
    RunMessageLoopFor(50);
    const auto before = HeapInUse();

    for (int i = 0; i < 100; ++i)
        cycle();
    RunMessageLoopFor(50);
    const auto after = HeapInUse();

    constexpr std::size_t tolerance = 8 << 20;
    EXPECT_LT(after, before + tolerance) << "the heap grew from " << before << " to " << after << " bytes";

    // The instance still works with every editor gone.
    const auto input = MakeSignal(Signal::Noise, 2, 4096, 48000.0);
    const auto rendered = Render(*instance, input, FixedBlocks(4096, 512));
    EXPECT_EQ(FirstUncleanSample(rendered.output), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, WindowTest, ::testing::Values(PluginFormat::VST3, PluginFormat::LV2), FormatTestName);
} // namespace
} // namespace Validator
