#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// Moves a control value exponentially toward its target. The first target set while `snap` is
// true is taken at once; later targets are approached by `coef` of the remaining distance per
// step and landed on exactly once a step no longer changes the value. A value decaying toward 0
// is flushed to 0 as soon as it turns subnormal.
struct OnePoleSmoother
{
    float current = 0.0f;
    float coef = 1.0f;
    float target = 0.0f;
    bool snap = true;

    void SetTarget(float value) noexcept
    {
        target = value;
        if (snap)
            current = value;
    }

    void SnapToTarget() noexcept
    {
        snap = true;
        current = target;
    }

    float Next() noexcept
    {
        snap = false;
        if (current == target)
            return current;

        const float old = current;
        current = (target - old) * coef + old;
        // Flush a subnormal value (non-zero, below the smallest normal float) to 0.
        if (current != 0.0f && std::fabs(current) < std::numeric_limits<float>::min())
            current = 0.0f;
        if (current == old)
            current = target;
        return current;
    }
};

// Coefficient for a time constant of n samples: 1 - e^(-1/n), computed in double; 1 when n <= 0.
float OnePoleCoefficient(int n) noexcept;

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
};
