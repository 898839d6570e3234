// libFuzzer target: the band-wrapping rotator under any ratio, Cage setting and block length,
// including values no parameter range allows (NaN, infinities, huge and negative numbers, blocks
// longer than one call may take). Every call finishes, every sample index stays inside the
// rotator's buffers (AddressSanitizer watches), and clean input gives clean output with the
// flush-to-zero mode the processor runs the chain in.
//
// Input layout: one byte for the sample rate, one for the input level, then records of six
// bytes: a 16-bit block length and a ratio or Cage value (float bits) for the next call; the
// even records set the ratio, the odd ones the Cage value. Records past 2^15 samples in all are
// ignored, to keep each run short.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xmmintrin.h>

#include "PVOCRotate.h"

namespace
{
constexpr unsigned sampleRates[] = { 8000, 22050, 44100, 48000, 96000, 192000, 1, 700 };

void Fail(const char* what, double value)
{
    std::fprintf(stderr, "rotator fuzzer: %s (%g)\n", what, value);
    std::abort();
}

float FloatFrom(const std::uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;

    // The chain runs with denormals flushed and treated as zero.
    const unsigned savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | 0x8040);

    const unsigned sampleRate = sampleRates[data[0] & 7];
    const float level = std::ldexp(1.0f, (data[1] & 7) - 4);
    PVOC::Rotate rotator(4096, sampleRate, 4);

    std::vector<float> samples;
    std::uint32_t noise = 0x12345678u;
    int record = 0;
    std::size_t processed = 0;
    for (std::size_t at = 2; at + 6 <= size && processed < (1u << 15); at += 6, ++record)
    {
        const unsigned length = static_cast<unsigned>(data[at]) | static_cast<unsigned>(data[at + 1]) << 8;
        processed += length;
        const float value = FloatFrom(data + at + 2);
        if (record % 2 == 0)
            rotator.ratio = value;
        else
            rotator.cage = value;

        samples.resize(length);
        for (auto& sample : samples)
        {
            noise = noise * 1664525u + 1013904223u;
            sample = level * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
        }

        rotator.Process(length, samples.data());

        for (const float y : samples)
            if (!std::isfinite(y) || std::fpclassify(y) == FP_SUBNORMAL)
                Fail("an unclean output sample", y);
    }

    _mm_setcsr(savedCsr);
    return 0;
}
