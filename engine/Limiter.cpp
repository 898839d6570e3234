#include "Limiter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float thresholdFloat = 0.84139514f; // 10^(-1.5/20)
}

Limiter::Limiter(double rate, unsigned size)
    : sampleRate(rate),
      halfSampleRate(static_cast<float>(rate) * 0.5f),
      attackCoef(1.0f - std::exp(-1000.0f / halfSampleRate)),     // 0.5 ms
      releaseCoef(1.0f - std::exp(-66.666664f / halfSampleRate)), // 7.5 ms
      envelope(thresholdFloat),
      envelopeReset(thresholdFloat),
      threshold(static_cast<double>(thresholdFloat)),
      heldPeak(static_cast<double>(thresholdFloat)),
      lookahead(static_cast<uint32_t>(rate * static_cast<double>(0.001f))),
      ringSize(size),
      ring(size, 0.0f),
      gainEnvelope(thresholdFloat)
{
    // Where the ring caps the look-ahead (above 128 kHz with the processor's ring), a 0.5 ms attack
    // would no longer reach the peak's level before the peak leaves the ring. The attack then keeps
    // the same time constant in samples relative to the look-ahead, half of it, so peaks are held
    // down as they are at the rates where the whole millisecond fits.
    const uint32_t reach = EffectiveLookahead();
    if (reach < lookahead)
        attackCoef = 1.0f - std::exp(-2.0f / static_cast<float>(reach));
}

void Limiter::Reset()
{
    heldPeak = threshold;
    holdCounter = 0;
    writeIndex = 0;
    envelope = envelopeReset;
    gainEnvelope = envelopeReset;
    gain = 1.0f;
    std::fill(ring.begin(), ring.end(), 0.0f);
}

// While the held peak is the threshold, no input rises above it and the envelope rests where one
// more step toward the threshold no longer moves it, every sample leaves as ProcessSample would
// give it: the gain stays what it is and the ring only delays. Such a block is a delayed copy
// scaled by that gain; anything else runs sample by sample.
bool Limiter::IsResting(int n, const float* in) const noexcept
{
    const auto h = static_cast<float>(heldPeak);
    if (heldPeak != threshold || envelope != gainEnvelope)
        return false;
    const float c = h > envelope ? attackCoef : releaseCoef;
    if ((h - envelope) * c + envelope != envelope)
        return false;
    float loudest = 0.0f;
    for (int i = 0; i < n; ++i)
        loudest = std::max(loudest, std::fabs(in[i]));
    return loudest <= thresholdFloat; // false for a NaN as well
}

void Limiter::ProcessBlock(int n, float* io) noexcept
{
    if (!ProcessRestingBlock(n, io))
        for (int i = 0; i < n; ++i)
            io[i] = ProcessSample(io[i]);
}

void Limiter::ProcessBlocks(Limiter& first, float* firstIo, Limiter& second, float* secondIo, int n) noexcept
{
    const bool firstDone = first.ProcessRestingBlock(n, firstIo);
    const bool secondDone = second.ProcessRestingBlock(n, secondIo);
    if (!firstDone && !secondDone)
    {
        for (int i = 0; i < n; ++i)
        {
            firstIo[i] = first.ProcessSample(firstIo[i]);
            secondIo[i] = second.ProcessSample(secondIo[i]);
        }
    }
    else if (!firstDone)
        first.ProcessBlock(n, firstIo);
    else if (!secondDone)
        second.ProcessBlock(n, secondIo);
}

bool Limiter::ProcessRestingBlock(int n, float* io) noexcept
{
    const uint32_t delay = EffectiveLookahead();
    if (n <= 0 || delay == 0 || ringSize > maximumRingSize || !IsResting(n, io))
        return false;

    // The ring's samples that leave first, taken before the block's own samples overwrite them.
    const uint32_t mask = ringSize - 1u;
    const auto fromRing = static_cast<uint32_t>(std::min<int64_t>(n, delay));
    float leaving[maximumRingSize];
    for (uint32_t i = 0; i < fromRing; ++i)
        leaving[i] = ring[(writeIndex - delay + i) & mask];

    const auto count = static_cast<uint32_t>(n);
    for (uint32_t i = count > ringSize ? count - ringSize : 0; i < count; ++i)
        ring[(writeIndex + i) & mask] = io[i];

    // From the back, so that each input is read before its place is written.
    for (uint32_t i = count; i-- > fromRing;)
        io[i] = gain * io[i - delay];
    for (uint32_t i = 0; i < fromRing; ++i)
        io[i] = gain * leaving[i];

    // The hold counter runs through 1 .. lookahead + 1 as it would sample by sample.
    const uint32_t start = holdCounter > lookahead ? 0u : holdCounter;
    holdCounter = static_cast<uint32_t>((static_cast<uint64_t>(start) + count - 1u)
                                        % (static_cast<uint64_t>(lookahead) + 1u))
                  + 1u;
    writeIndex = (writeIndex + count) & mask;
    return true;
}
