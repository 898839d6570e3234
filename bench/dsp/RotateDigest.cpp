// Prints one line per setting: the rotator's output stream over a table of ratios, Cage values,
// sample rates and block splits, reduced to a 64-bit digest of its bits. Two builds whose listings
// are identical produce the same output bit for bit on this machine, so a change that is meant to
// leave the sound alone is checked by diffing the listing before and after it.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "PVOCRotate.h"
#include "TestSignals.h"

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// FNV-1a over the bytes of the samples.
std::uint64_t Digest(const std::vector<float>& samples)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (float x : samples)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Noise with a sine on top, so that both scattered and steady partials go through the bands.
std::vector<float> Input(std::size_t n, unsigned rate)
{
    auto x = Noise(n, 0.25f, 11);
    const auto tone = Sine(n, 997.0, static_cast<double>(rate), 0.5f);
    for (std::size_t i = 0; i < n; ++i)
        x[i] += tone[i];
    return x;
}

// Runs the stream through a fresh rotator; `setRatio` may change the ratio before every block.
template <typename BeforeBlock>
std::uint64_t Run(std::vector<float> stream, unsigned rate, const std::vector<unsigned>& blocks, float ratio,
                  float cage, BeforeBlock&& beforeBlock)
{
    PVOC::Rotate rotator(4096, rate, 4);
    rotator.ratio = ratio;
    rotator.cage = cage;
    std::size_t block = 0;
    ForEachBlock(stream.size(), blocks, [&](std::size_t pos, unsigned n) {
        beforeBlock(rotator, block++);
        rotator.Process(n, stream.data() + pos);
    });
    return Digest(stream);
}

void Print(const std::string& what, std::uint64_t digest)
{
    std::printf("%-60s %016" PRIx64 "\n", what.c_str(), digest);
}

std::string Blocks(const std::vector<unsigned>& blocks)
{
    std::string s;
    for (unsigned b : blocks)
        s += (s.empty() ? "" : ",") + std::to_string(b);
    return s;
}
} // namespace

int main()
{
    const auto unchanged = [](PVOC::Rotate&, std::size_t) {};
    const std::size_t length = 100000;

    // Every ratio against every Cage value, 48 kHz in 512-sample blocks.
    const float ratios[] = { 1.0f,   1.37f,   0.5f,    2.0f,     4.0f,    0.0f,     -0.25f,     0.75f,    -3.5f,
                             1.0e6f, 3.3e29f, 1.0e30f, -1.0e30f, 1.0e38f, -1.0e38f, notANumber, infinity, -infinity };
    const float cages[] = { 16.0f, 22.5f, 1.0f,    1.5f,          0.25f,   0.0f,     -0.5f,      -1.0f,    -5.0f,
                            64.0f, 65.0f, 1.0e10f, 4294967296.0f, 1.0e30f, -1.0e30f, notANumber, infinity, -infinity };
    const auto input48 = Input(length, 48000);
    for (float ratio : ratios)
        for (float cage : cages)
            Print("48000 512 ratio " + std::to_string(ratio) + " cage " + std::to_string(cage),
                  Run(input48, 48000, { 512 }, ratio, cage, unchanged));

    // Sample rates, very low to 384 kHz, against block splits down to one sample and beyond the
    // longest piece the rotator takes in one go.
    const unsigned rates[] = { 1, 100, 4000, 8000, 22050, 44100, 48000, 96000, 192000, 384000 };
    const std::vector<std::vector<unsigned>> splits = { { 1 },          { 7, 64, 513 },     { 64 },    { 1024 },
                                                        { 4095, 4097 }, { 27648 },          { 27649 }, { 40000 },
                                                        { 100000 },     { 0, 300, 0, 1000 } };
    for (unsigned rate : rates)
    {
        const auto input = Input(length, rate);
        for (const auto& blocks : splits)
            Print(std::to_string(rate) + " blocks " + Blocks(blocks) + " ratio 1.37 cage 11.5",
                  Run(input, rate, blocks, 1.37f, 11.5f, unchanged));
        Print(std::to_string(rate) + " blocks 333 ratio 0.75 cage 64",
              Run(input, rate, { 333 }, 0.75f, 64.0f, unchanged));
    }

    // Ratio and Cage moving from block to block, as the chain's smoothing moves them.
    Print("48000 blocks 64 gliding", Run(input48, 48000, { 64 }, 1.0f, 16.0f, [](PVOC::Rotate& r, std::size_t b) {
              r.ratio = 0.5f + 0.001f * static_cast<float>(b % 2000);
              r.cage = 1.0f + 0.05f * static_cast<float>(b % 1260);
          }));

    // One of the two moving while the other holds, now and then returning to an earlier value.
    Print("48000 blocks 512 ratio stepping",
          Run(input48, 48000, { 512 }, 1.0f, 16.0f,
              [](PVOC::Rotate& r, std::size_t b) { r.ratio = 0.5f + 0.25f * static_cast<float>(b / 5 % 4); }));
    Print("48000 blocks 512 cage stepping",
          Run(input48, 48000, { 512 }, 1.37f, 16.0f,
              [](PVOC::Rotate& r, std::size_t b) { r.cage = 4.0f + 6.0f * static_cast<float>(b / 7 % 3); }));

    // Phase accumulators standing on half turns, where rounding the count of turns is closest to a
    // tie; at ratio 2 some bins get no source and keep them into the wrap.
    for (float ratio : { 2.0f, 1.0f })
        Print("48000 blocks 512 half turns ratio " + std::to_string(ratio),
              Run(input48, 48000, { 512 }, ratio, 16.0f, [](PVOC::Rotate& r, std::size_t b) {
                  if (b % 40 == 0)
                      for (uint32_t k = 0; k < r.fftSize / 2; ++k)
                          r.phaseAccumulator[k] = (static_cast<double>(k + 5000 * (b / 40 + 1)) + 0.5)
                                                  * 6.283185307179586;
              }));

    // Input that is not clean: non-finite samples and denormals pass through the frames too.
    auto dirty = input48;
    dirty[30000] = notANumber;
    dirty[50000] = infinity;
    dirty[70000] = 1.0e-40f;
    for (const auto& blocks : std::vector<std::vector<unsigned>>{ { 512 }, { 7, 64, 513 } })
        Print("48000 dirty blocks " + Blocks(blocks), Run(dirty, 48000, blocks, 1.37f, 16.0f, unchanged));
    return 0;
}
