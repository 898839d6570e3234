#include <benchmark/benchmark.h>

#include <vector>

#include <juce_events/juce_events.h>

#include "IPPWrapper.h"
#include "PluginParameters.h"
#include "PluginProcessor.h"
#include "TestSignals.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One stretch of noise laid into the channels one after the other.
juce::AudioBuffer<float> NoiseBlock(int channels, int n, unsigned seed)
{
    const auto samples = Noise(static_cast<std::size_t>(channels * n), 0.5f, seed);
    juce::AudioBuffer<float> buffer(channels, n);
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom(c, 0, samples.data() + c * n, n);
    return buffer;
}

// Reports how many times faster than real time the measured work runs for the audio it covers.
void ReportRealTime(benchmark::State& state, double samplesPerIteration)
{
    state.counters["x_realtime"] = benchmark::Counter(samplesPerIteration / sampleRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void StereoChain(benchmark::State& state)
{
    SorrowmillAudioProcessor processor;
    SetPlain(processor.toothParam, 45.0f);
    SetPlain(processor.cageParam, 16.0f);
    SetPlain(processor.aetherParam, 4000.0f);
    processor.prepareToPlay(sampleRate, blockSize);

    const auto source = NoiseBlock(2, 1 << 16, 1);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    int pos = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, source, c, pos, blockSize);
        processor.processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        pos = (pos + blockSize) % (source.getNumSamples() - blockSize);
    }
    ReportRealTime(state, blockSize);
}
BENCHMARK(StereoChain);

// Six rotators run one frame per 1024 samples each: for 512 samples that is three FFT pairs.
void FFTFloorForOneBlock(benchmark::State& state)
{
    FFTSpec_R_32f* spec = nullptr;
    unsigned char* buffer = nullptr;
    IPP::FFT::Init(&spec, 12, &buffer);
    auto frame = Noise(8192, 0.5f, 2);
    std::vector<float> spectrum(8192);
    for (auto _ : state)
    {
        for (int pair = 0; pair < 3; ++pair)
        {
            IPP::FFT::Forward(frame.data(), spectrum.data(), spec, buffer);
            IPP::FFT::Inverse(spectrum.data(), frame.data(), spec, buffer);
        }
        benchmark::DoNotOptimize(frame.data());
    }
    IPP::FFT::Destroy(spec, buffer);
    ReportRealTime(state, blockSize);
}
BENCHMARK(FFTFloorForOneBlock);

// Building the chain of a second instance while a first one exists.
void PrepareSecondInstance(benchmark::State& state)
{
    SorrowmillAudioProcessor first;
    first.prepareToPlay(sampleRate, blockSize);
    for (auto _ : state)
    {
        SorrowmillAudioProcessor second;
        second.prepareToPlay(sampleRate, blockSize);
        benchmark::DoNotOptimize(second.mainRotators[0].get());
    }
}
BENCHMARK(PrepareSecondInstance)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
