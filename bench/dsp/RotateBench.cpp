#include <benchmark/benchmark.h>

#include <vector>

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
} // namespace

BENCHMARK_MAIN();
