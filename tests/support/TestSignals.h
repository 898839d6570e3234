#pragma once

// Signals to feed a stage under test or measurement, a check that what comes out is clean, and a
// meter for one frequency of it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// White noise, uniform in [-amplitude, amplitude]; the same seed gives the same samples.
inline std::vector<float> Noise(std::size_t n, float amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> v(n);
    for (auto& x : v)
        x = distribution(random);
    return v;
}

// start, start + 1, start + 2, ...: every sample tells where in the stream it came from.
inline std::vector<float> Ramp(std::size_t n, float start)
{
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

// A sine from phase 0: the sine is taken in double, rounded to float, then scaled.
inline std::vector<float> Sine(std::size_t n, double frequency, double rate, float amplitude)
{
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return v;
}

// Walks a stream of `length` samples in blocks whose sizes cycle through `sizes`, the last one cut
// short at the end of the stream, calling process(position, n) for each.
template <typename Size, typename Process>
void ForEachBlock(std::size_t length, const std::vector<Size>& sizes, Process&& process)
{
    std::size_t position = 0;
    for (std::size_t b = 0; position < length; ++b)
    {
        const auto n = static_cast<Size>(
            std::min<std::size_t>(static_cast<std::size_t>(sizes[b % sizes.size()]), length - position));
        process(position, n);
        position += static_cast<std::size_t>(n);
    }
}

// Block lengths that cover numSamples: the given sizes in turn, over again, the last one cut short.
inline std::vector<int> CycledBlocks(int numSamples, const std::vector<int>& sizes)
{
    std::vector<int> blocks;
    ForEachBlock(static_cast<std::size_t>(numSamples), sizes, [&](std::size_t, int n) { blocks.push_back(n); });
    return blocks;
}

// The largest absolute difference between two stretches of n samples.
inline float MaxAbsDifference(const float* a, const float* b, std::size_t n)
{
    float worst = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

// Whether a subnormal sample counts against a signal's being clean (NaN and infinity always do).
enum class Subnormals
{
    Unclean,
    Allowed
};

// The first of n samples that is NaN, infinite or (unless allowed) subnormal, described; empty
// when there is none.
inline std::string FirstUncleanSample(const float* samples, std::size_t n, Subnormals subnormals = Subnormals::Unclean)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const int kind = std::fpclassify(samples[i]);
        if (kind == FP_NAN || kind == FP_INFINITE || (kind == FP_SUBNORMAL && subnormals == Subnormals::Unclean))
            return "sample " + std::to_string(i) + " is "
                   + (kind == FP_NAN        ? "NaN"
                      : kind == FP_INFINITE ? "infinite"
                                            : "subnormal")
                   + " (" + std::to_string(samples[i]) + ")";
    }
    return {};
}

// Magnitude of one frequency in a stretch of signal (Hann-windowed correlation), in the units of
// the signal: a long enough sine of amplitude A at that frequency reads about A.
inline double LevelAt(const float* x, std::size_t n, double frequency, double rate)
{
    double re = 0, im = 0, windowSum = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1));
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / rate;
        re += w * x[i] * std::cos(phase);
        im += w * x[i] * std::sin(phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}
