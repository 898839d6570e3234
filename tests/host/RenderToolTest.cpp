/*
 * Runs the render tool as a separate process on WAV files in a fresh temporary folder per test.
 * Successful runs must return a 32-bit float WAV with the input's rate, channels and length, and
 * that output must match the input. The match is either delayed by the latency the tool prints, or
 * aligned when latency is compensated. Failing runs must exit with the expected code and message
 * and leave no output file. Each test writes the input, builds the argument list, and calls
 * RunRenderTool to capture the combined output and exit code, then reads the result back.
 */
#include "HostTestSupport.h"

#include <TemporaryFolder.h>
#include <WavFiles.h>

// sorrowmill-render run as a user runs it: a separate process on WAV files.
namespace
{
struct ToolRun
{
    // Stays -1 when the process cannot start or does not finish in time, so the success tests'
    // exit-code assertion fails and prints whatever output was captured.
    int exitCode = -1;
    juce::String output; // standard output and error together
};

// The tool's path comes first, then the arguments. The output is read until the process closes it,
// and then the exit code is collected after a wait of up to 120000 ms.
ToolRun RunRenderTool(const juce::StringArray& arguments)
{
    juce::StringArray command{ SORROWMILL_RENDER_TOOL };
    command.addArray(arguments);
    juce::ChildProcess tool;
    ToolRun run;
    // A tool that fails to start gives empty output and exit code -1.
    if (!tool.start(command))
        return run;
    run.output = tool.readAllProcessOutput();
    if (tool.waitForProcessToFinish(120000))
        run.exitCode = (int)tool.getExitCode();
    return run;
}

// The latency the tool reports, from its line "latency: N samples (...)".
int ReportedLatency(const juce::String& toolOutput)
{
    // Only text after a newline counts, so a latency line at the very start of the output is not
    // found. For "...\nlatency: 512 samples (11.6 ms)" the text is "512 samples (11.6 ms)" and
    // getIntValue gives 512.
    const auto line = toolOutput.fromFirstOccurrenceOf("\nlatency: ", false, false);
    return line.isEmpty() ? -1 : line.getIntValue();
}

class HostRenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new folder for every test, so no test sees another's in.wav or out.wav; a failed
        // creation stops the test here.
        folder = Hosting::TemporaryFolderName("sorrowmill-render-test");
        ASSERT_TRUE(folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // About half a second: longer than any latency the plug-in reports, by several blocks.
    static constexpr int inputLength = 24000;

    juce::File folder;
};

struct RenderCase
{
    const char* name;
    std::vector<const char*> options;
    int channels;
    // Decides whether FitDelayedCopy compares at delay 0 or at the reported latency.
    bool alignedWithInput; // latency compensated: no delay left in the output
    // Bounds on the fitted gain: just under unity for the output trim, or unity within 1e-6 under
    // bypass.
    double minimumGain;
    double maximumGain;
};

void PrintTo(const RenderCase& renderCase, std::ostream* stream) { *stream << renderCase.name; }

class RenderToolCaseTest : public HostRenderToolTest, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P(RenderToolCaseTest, OutputIsTheInputDelayedByTheReportedLatency)
{
    const auto& renderCase = GetParam();
    const auto input = QuietNoise(renderCase.channels, inputLength, 99);
    const auto inputFile = folder.getChildFile("in.wav");
    const auto outputFile = folder.getChildFile("out.wav");
    juce::String error;
    ASSERT_TRUE(Hosting::WriteFloatWav(inputFile, input, 44100.0, error)) << error;

    juce::StringArray arguments;
    for (const auto* option : renderCase.options)
        arguments.add(option);
    arguments.add(inputFile.getFullPathName());
    arguments.add(outputFile.getFullPathName());
    const auto run = RunRenderTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto latency = ReportedLatency(run.output);
    ASSERT_GE(latency, 0) << run.output;
    // Below 12000 samples, at least half of the 24000-sample output still carries delayed input to
    // fit against.
    ASSERT_LT(latency, inputLength / 2);

    juce::AudioBuffer<float> rendered;
    double sampleRate = 0.0;
    Hosting::WavSampleFormat sampleFormat;
    ASSERT_TRUE(Hosting::ReadWav(outputFile, rendered, sampleRate, error, &sampleFormat)) << error;
    EXPECT_TRUE(sampleFormat.floatingPoint);
    EXPECT_EQ(sampleFormat.bitsPerSample, 32u);
    EXPECT_EQ(sampleRate, 44100.0);
    ASSERT_EQ(rendered.getNumChannels(), renderCase.channels);
    // The rendered file keeps the input's length whether or not latency was compensated.
    ASSERT_EQ(rendered.getNumSamples(), inputLength);
    ASSERT_EQ(FirstUncleanSample(rendered, Subnormals::Allowed), "");

    // Compensated renders are compared sample for sample; the others are compared with the input
    // shifted by the printed latency.
    const auto fit = FitDelayedCopy(rendered, input, renderCase.alignedWithInput ? 0 : latency);
    EXPECT_GE(fit.gain, renderCase.minimumGain);
    EXPECT_LE(fit.gain, renderCase.maximumGain);
    EXPECT_LT(fit.largestDifference, 1e-5);
}

// Default settings: unity apart from the small output trim. Under bypass: the dry input, untrimmed.
INSTANTIATE_TEST_SUITE_P(
    HostRenders, RenderToolCaseTest,
    ::testing::Values(
        RenderCase{ "VST3", {}, 2, false, 0.998, 1.0 },
        RenderCase{ "VST3Compensated", { "--compensate-latency" }, 2, true, 0.998, 1.0 },
        RenderCase{ "VST3MonoOddBlocks", { "--block", "300" }, 1, false, 0.998, 1.0 },
        RenderCase{ "LV2Compensated", { "--format", "lv2", "--compensate-latency" }, 2, true, 0.998, 1.0 },
        RenderCase{ "VST3Bypassed", { "--set", "Tooth=45", "--bypass" }, 2, false, 1.0 - 1e-6, 1.0 + 1e-6 },
        RenderCase{ "LV2Bypassed",
                    { "--format", "lv2", "--set", "Aether: Focus=1.5", "--set", "Tooth=-60", "--bypass" },
                    2,
                    false,
                    1.0 - 1e-6,
                    1.0 + 1e-6 }),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase
{
    const char* name;
    std::vector<const char*> options;
    int channels;
    // In the cases below, 1 marks bad arguments, 2 an unreadable input and 3 a plug-in that cannot
    // take the file or be found.
    int exitCode;
    const char* message;
};

void PrintTo(const FailureCase& failure, std::ostream* stream) { *stream << failure.name; }

class RenderToolFailureTest : public HostRenderToolTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(RenderToolFailureTest, FailsWithAMessageAndNoOutput)
{
    const auto& failure = GetParam();
    const auto inputFile = folder.getChildFile("in.wav");
    const auto outputFile = folder.getChildFile("out.wav");
    juce::String error;
    // A short input is enough, since every case fails before or while loading; only MonoThroughLV2
    // writes one channel.
    ASSERT_TRUE(Hosting::WriteFloatWav(inputFile, QuietNoise(failure.channels, 1000, 5), 44100.0, error)) << error;

    juce::StringArray arguments;
    // IN and OUT stand for the two file paths. "IN.missing" becomes a file that does not exist,
    // and "IN.vst3" becomes a path where no bundle lies.
    for (const auto* option : failure.options)
        arguments.add(juce::String(option)
                          .replace("IN", inputFile.getFullPathName())
                          .replace("OUT", outputFile.getFullPathName()));
    const auto run = RunRenderTool(arguments);

    EXPECT_EQ(run.exitCode, failure.exitCode) << run.output;
    EXPECT_TRUE(run.output.contains(failure.message)) << run.output;
    // The tool must not leave a partial or empty output file behind after failing.
    EXPECT_FALSE(outputFile.exists());
}

INSTANTIATE_TEST_SUITE_P(
    HostFailures, RenderToolFailureTest,
    ::testing::Values(
        FailureCase{ "NoFiles", {}, 2, 1, "an input and an output file are needed" },
        FailureCase{ "UnknownOption", { "--loud", "IN", "OUT" }, 2, 1, "unknown option --loud" },
        FailureCase{ "BlockTooSmall", { "--block", "0", "IN", "OUT" }, 2, 1, "--block takes" },
        FailureCase{ "UnknownParameter", { "--set", "Teeth=3", "IN", "OUT" }, 2, 1, "no parameter named \"Teeth\"" },
        FailureCase{
            "ValueOutOfRange", { "--set", "Cage=65", "IN", "OUT" }, 2, 1, "\"Cage\" takes values from 1 to 64" },
        FailureCase{ "NotANumber", { "--set", "Cage=many", "IN", "OUT" }, 2, 1, "--set takes NAME=VALUE" },
        FailureCase{ "MissingInput", { "IN.missing", "OUT" }, 2, 2, "cannot open" },
        FailureCase{ "MonoThroughLV2", { "--format", "lv2", "IN", "OUT" }, 1, 3, "use --format vst3 or a stereo file" },
        FailureCase{ "NoSuchBundle", { "--plugin", "IN.vst3", "IN", "OUT" }, 2, 3, "no VST3 bundle at" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostRenderToolTest, HelpDescribesTheCommandLine)
{
    // Help exits successfully, with no input or output file given.
    const auto run = RunRenderTool({ "--help" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.startsWith("Usage: sorrowmill-render [options] INPUT.wav OUTPUT.wav"));
}
} // namespace
