#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>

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

// A prepared stereo chain at the benchmark settings, fed successive stretches of noise.
struct RunningChain
{
    explicit RunningChain(int blockLength) : block(2, blockLength)
    {
        SetPlain(processor.toothParam, 45.0f);
        SetPlain(processor.cageParam, 16.0f);
        SetPlain(processor.aetherParam, 4000.0f);
        processor.prepareToPlay(sampleRate, blockLength);
    }

    // Copies the next stretch of noise into the block; then Process runs the block.
    void Fill()
    {
        const int n = block.getNumSamples();
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, source, c, pos, n);
        pos = (pos + n) % (source.getNumSamples() - n);
    }
    void Process()
    {
        processor.processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }

    SorrowmillAudioProcessor processor;
    juce::AudioBuffer<float> source = NoiseBlock(2, 1 << 16, 1);
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int pos = 0;
};

// The FFT work the six rotators need for one 512-sample block: each runs one frame per 1024
// samples, so that is three forward and inverse pairs of 4096 points.
struct FFTFloor
{
    FFTFloor() { IPP::FFT::Init(&spec, 12, &work); }
    ~FFTFloor() { IPP::FFT::Destroy(spec, work); }

    void RunOneBlock()
    {
        for (int pair = 0; pair < 3; ++pair)
        {
            IPP::FFT::Forward(frame.data(), spectrum.data(), spec, work);
            IPP::FFT::Inverse(spectrum.data(), frame.data(), spec, work);
        }
        benchmark::DoNotOptimize(frame.data());
    }

    FFTSpec_R_32f* spec = nullptr;
    unsigned char* work = nullptr;
    std::vector<float> frame = Noise(8192, 0.5f, 2);
    std::vector<float> spectrum = std::vector<float>(8192);
};

void StereoChain(benchmark::State& state)
{
    RunningChain chain(blockSize);
    for (auto _ : state)
    {
        chain.Fill();
        chain.Process();
    }
    ReportRealTime(state, blockSize);
}
BENCHMARK(StereoChain);

// Each 64-sample block of the stereo chain timed on its own: the worst, 99th-percentile and
// median block time in microseconds, against the 1333 us that 64 samples last at 48 kHz.
void BlockTimesAt64(benchmark::State& state)
{
    RunningChain chain(64);
    std::vector<double> micros(20000);
    for (auto _ : state)
    {
        for (auto& time : micros)
        {
            chain.Fill();
            const auto start = std::chrono::steady_clock::now();
            chain.Process();
            time = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["worst_us"] = micros.back();
    state.counters["p99_us"] = micros[static_cast<size_t>(0.99 * static_cast<double>(micros.size() - 1))];
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BlockTimesAt64)->Iterations(1)->Unit(benchmark::kMillisecond);

void FFTFloorForOneBlock(benchmark::State& state)
{
    FFTFloor floor;
    for (auto _ : state)
        floor.RunOneBlock();
    ReportRealTime(state, blockSize);
}
BENCHMARK(FFTFloorForOneBlock);

// The chain against the FFT floor in the same run: the processor time one 512-sample stereo block
// takes divided by the time its rotators' FFT pairs take alone, each the fastest of several rounds
// and counted on this thread's own clock, so that a busy machine disturbs the ratio less.
void ChainToFloorRatio(benchmark::State& state)
{
    RunningChain chain(blockSize);
    FFTFloor floor;
    constexpr int rounds = 15, perRound = 200;
    double chainBest = 1e30, floorBest = 1e30;
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
    };
    const auto secondsFor = [&](auto&& work) {
        const double start = threadSeconds();
        for (int i = 0; i < perRound; ++i)
            work();
        return threadSeconds() - start;
    };
    for (auto _ : state)
        for (int round = 0; round < rounds; ++round)
        {
            chainBest = std::min(chainBest, secondsFor([&] {
                                     chain.Fill();
                                     chain.Process();
                                 }));
            floorBest = std::min(floorBest, secondsFor([&] { floor.RunOneBlock(); }));
        }
    state.counters["chain_to_floor"] = chainBest / floorBest;
}
BENCHMARK(ChainToFloorRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// The process's resident memory in bytes.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Resident memory that each further prepared instance adds, in MiB, at the rate given as argument.
void MemoryPerInstance(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range(0));
    constexpr int instances = 4;
    SorrowmillAudioProcessor first;
    first.prepareToPlay(rate, blockSize);
    double added = 0;
    for (auto _ : state)
    {
        // Memory that earlier benchmarks freed goes back to the system first, so that what the new
        // instances take shows as resident growth rather than as reuse.
        malloc_trim(0);
        const double before = ResidentBytes();
        std::vector<std::unique_ptr<SorrowmillAudioProcessor>> more;
        for (int i = 0; i < instances; ++i)
        {
            more.push_back(std::make_unique<SorrowmillAudioProcessor>());
            more.back()->prepareToPlay(rate, blockSize);
        }
        added = (ResidentBytes() - before) / instances;
    }
    state.counters["MiB_per_instance"] = added / (1024.0 * 1024.0);
}
BENCHMARK(MemoryPerInstance)->Arg(48000)->Arg(192000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
