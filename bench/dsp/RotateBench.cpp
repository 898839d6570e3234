#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

#include "IPPWrapper.h"
#include "PVOCRotate.h"
#include "TestSignals.h"

namespace
{
// The floor of the algorithm: one forward and one inverse real FFT of 4096 points per hop.
void FFTPair(benchmark::State& state)
{
    FFTSpec_R_32f* spec = nullptr;
    unsigned char* buffer = nullptr;
    IPP::FFT::Init(&spec, 12, &buffer);
    auto frame = Noise(8192, 0.5f, 42);
    std::vector<float> spectrum(8192);
    for (auto _ : state)
    {
        IPP::FFT::Forward(frame.data(), spectrum.data(), spec, buffer);
        IPP::FFT::Inverse(spectrum.data(), frame.data(), spec, buffer);
        benchmark::DoNotOptimize(frame.data());
    }
    IPP::FFT::Destroy(spec, buffer);
}
BENCHMARK(FFTPair);

// One Process call of one hop (1024 samples) runs exactly one frame: analysis, band wrapping and
// synthesis included.
void RotateOneHop(benchmark::State& state)
{
    PVOC::Rotate rotator(4096, 48000, 4);
    rotator.ratio = 1.37f;
    rotator.cage = static_cast<float>(state.range(0));
    const auto input = Noise(1 << 20, 0.5f, 42);
    std::vector<float> block(1024);
    size_t pos = 0;
    for (auto _ : state)
    {
        std::copy(input.begin() + static_cast<long>(pos), input.begin() + static_cast<long>(pos) + 1024, block.begin());
        rotator.Process(1024, block.data());
        benchmark::DoNotOptimize(block.data());
        pos = (pos + 1024) % (input.size() - 1024);
    }
}
BENCHMARK(RotateOneHop)->Arg(16)->Arg(64);

// Host blocks of 64 samples: most calls only move samples, one in sixteen also runs a frame. The
// worst and the 99th-percentile call times are what a host's deadline meets.
void RotateBlocksOf64(benchmark::State& state)
{
    PVOC::Rotate rotator(4096, 48000, 4);
    rotator.ratio = 1.37f;
    rotator.cage = 22.5f;
    const auto input = Noise(1 << 20, 0.5f, 42);
    std::vector<float> block(64);
    std::vector<double> seconds;
    seconds.reserve(1 << 20);
    size_t pos = 0;
    for (auto _ : state)
    {
        std::copy(input.begin() + static_cast<long>(pos), input.begin() + static_cast<long>(pos) + 64, block.begin());
        const auto start = std::chrono::steady_clock::now();
        rotator.Process(64, block.data());
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(block.data());
        pos = (pos + 64) % (input.size() - 64);
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["p99_us"] = seconds[seconds.size() * 99 / 100] * 1.0e6;
    state.counters["worst_us"] = seconds.back() * 1.0e6;
}
BENCHMARK(RotateBlocksOf64)->Iterations(1 << 16);

// Resident memory that one rotator adds once it has run for a while, at the given sample rate.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void RotatorResidentMemory(benchmark::State& state)
{
    // Every rotator measured stays alive to the end, so that no later one reuses its pages.
    static std::vector<std::unique_ptr<PVOC::Rotate>> kept;
    kept.reserve(16);
    const auto rate = static_cast<unsigned>(state.range(0));
    const auto input = Noise(rate, 0.5f, 42);
    std::vector<float> block(512);
    // The first rotator of the process also brings in the FFT plans and the code it runs.
    if (kept.empty())
    {
        kept.push_back(std::make_unique<PVOC::Rotate>(4096, 48000, 4));
        for (int i = 0; i < 16; ++i)
            kept.back()->Process(512, block.data());
    }
    double added = 0;
    for (auto _ : state)
    {
        const long before = ResidentBytes();
        auto& rotator = kept.emplace_back(std::make_unique<PVOC::Rotate>(4096, rate, 4));
        for (size_t pos = 0; pos + block.size() <= input.size(); pos += block.size())
        {
            std::copy(input.begin() + static_cast<long>(pos), input.begin() + static_cast<long>(pos + block.size()),
                      block.begin());
            rotator->Process(512, block.data());
        }
        added = static_cast<double>(ResidentBytes() - before);
        benchmark::DoNotOptimize(rotator.get());
    }
    state.counters["resident_KiB"] = added / 1024.0;
}
BENCHMARK(RotatorResidentMemory)->Arg(48000)->Arg(192000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
