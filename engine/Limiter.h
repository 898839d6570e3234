#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Per-channel peak limiter with a 1 ms look-ahead. Peaks above -1.5 dB pull the gain down up to
// D = min(lookahead, ringSize) samples before they leave the delay ring; anything quieter passes
// through untouched, D samples late.
class Limiter
{
public:
    Limiter(double sampleRate, unsigned ringSize);

    void Reset();
    float ProcessSample(float x) noexcept;
    // ProcessSample over n samples in place.
    void ProcessBlock(int n, float* io) noexcept;
    // ProcessBlock for two limiters (the two channels), their samples taken in turn so that the
    // two envelopes' chains of dependent steps overlap; the result is each one's ProcessBlock.
    static void ProcessBlocks(Limiter& first, float* firstIo, Limiter& second, float* secondIo, int n) noexcept;

    // The longest ring whose quiet blocks run as a delayed copy (longer rings run sample by sample).
    static constexpr unsigned maximumRingSize = 128;

    // The delay the ring actually applies, and so the limiter's share of the latency.
    uint32_t EffectiveLookahead() const noexcept { return lookahead < ringSize ? lookahead : ringSize; }

    double sampleRate;
    float halfSampleRate;
    float attackCoef;
    float releaseCoef;
    float envelope;
    float envelopeReset;
    double threshold;
    double heldPeak;
    uint32_t lookahead;
    uint32_t holdCounter = 0;
    uint32_t writeIndex = 0;
    uint32_t ringSize;
    std::vector<float> ring;

    // The gain last computed and the envelope it was computed from (the threshold over the
    // envelope, at most 1: exactly 1 at the envelope's resting value).
    float gainEnvelope;
    float gain = 1.0f;

private:
    bool IsResting(int n, const float* in) const noexcept;
    // Runs a block that comes while the limiter rests as a delayed copy; false (and nothing done)
    // for any other block.
    bool ProcessRestingBlock(int n, float* io) noexcept;
};

// Defined here so that the block loops (and the two channels' side-by-side loop) take it inline.
inline float Limiter::ProcessSample(float x) noexcept
{
    // The level never counts below the threshold, so the gain never rises above 1.
    float p = std::fabs(x);
    if (threshold > static_cast<double>(p))
        p = static_cast<float>(threshold);

    // Hold a peak for lookahead + 1 samples, so it keeps the gain down until it has left the ring.
    if (holdCounter > lookahead)
    {
        heldPeak = p;
        holdCounter = 0;
    }
    else if (static_cast<double>(p) > heldPeak)
    {
        heldPeak = p;
        holdCounter = 0;
    }
    holdCounter += 1;

    const float h = static_cast<float>(heldPeak);
    const float c = h > envelope ? attackCoef : releaseCoef;
    envelope = (h - envelope) * c + envelope;

    // The gain is a division; while the envelope stays where it was, so does the gain.
    if (envelope != gainEnvelope)
    {
        gainEnvelope = envelope;
        gain = static_cast<float>(threshold / static_cast<double>(envelope));
        if (1.0f < gain)
            gain = 1.0f;
    }

    // The gain of the newest input applies to the input of D samples earlier. Below 1 kHz the
    // look-ahead rounds to 0 and the processor reports no limiter latency, so the current input
    // is the one that leaves.
    const uint32_t mask = ringSize - 1u;
    const uint32_t delay = EffectiveLookahead();
    const float y = gain * (delay == 0 ? x : ring[(writeIndex - delay) & mask]);
    ring[writeIndex] = x;
    writeIndex = (writeIndex + 1u) & mask;
    return y;
}
