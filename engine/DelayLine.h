#pragma once

#include <vector>

#include "OnePoleSmoother.h"

// A delay line of fixed capacity whose delay, in samples and fractions of a sample, glides
// exponentially toward its target and is read with linear interpolation. BasicDelay and
// FractionalDelay are the same line; they differ only in how their capacity is given.
class GlidingDelayLine
{
public:
    explicit GlidingDelayLine(int capacity);

    // Advances the glide one step and returns the sample the current delay behind writeIndex;
    // the current input must already be written at writeIndex.
    float GetLinearInterpolateNextValue() noexcept
    {
        // The read position lies in [0, size) for every delay in (-size, size): its integer part
        // is its floor, and the remainders by size reduce to a wrap of the upper neighbour past
        // the last slot.
        const auto tap = TapAt(writeIndex, delaySmoother.Next());
        const float* slots = buffer.data();
        return (slots[tap.upper] - slots[tap.lower]) * tap.fraction + slots[tap.lower];
    }

    // Delays n samples in place. While the delay has settled on a whole number of samples the line
    // is a block copy, with the same result as reading it sample by sample.
    void ProcessInPlace(int n, float* io) noexcept;

    // The same, one interpolated read per sample whatever the delay.
    void ProcessInPlaceBySample(int n, float* io) noexcept;

    // Sets the delay to glide to; delays outside (-size, size) are ignored.
    void SetDelay(float d) noexcept;

    // Sets the delay in force at once and clears the slots the next reads would reach, so the
    // next d outputs are silent.
    void SetDelayNow(int d) noexcept;

    int size;
    std::vector<float> buffer;
    int writeIndex = 0;
    OnePoleSmoother delaySmoother;

private:
    void ProcessSample(float& sample) noexcept
    {
        buffer[static_cast<size_t>(writeIndex)] = sample;
        const float y = GetLinearInterpolateNextValue();
        writeIndex = writeIndex + 1 < size ? writeIndex + 1 : 0;
        sample = y;
    }

    // The delay when it has landed on its target and that is a whole number of samples from 1 up,
    // else 0.
    int SettledWholeDelay() const noexcept;
    void CopyAtWholeDelay(int delay, int n, float* io) noexcept;
    // The interpolating read at a delay that has settled, a stretch of up to stretchLength at a time.
    void ReadAtSettledDelay(int n, float* io) noexcept;
    static constexpr int stretchLength = 256;

    // Where a read `delay` samples behind the slot `position` lands: the two slots around it and
    // the fraction of the way from the lower to the upper one.
    struct Tap
    {
        int lower;
        int upper;
        float fraction;
    };

    Tap TapAt(int position, float delay) const noexcept
    {
        const auto wrap = static_cast<float>(size);
        float rp = static_cast<float>(position) - delay;
        rp = rp < 0.0f ? rp + wrap : rp;
        rp = rp >= wrap ? rp - wrap : rp;
        const int i0 = static_cast<int>(rp);
        const int i1 = static_cast<int>(rp + 1.0f);
        return { i0, i1 >= size ? i1 - size : i1, rp - static_cast<float>(i0) };
    }
};

// The dry delay lines: integer delays set once.
class BasicDelay : public GlidingDelayLine
{
public:
    explicit BasicDelay(unsigned capacity) : GlidingDelayLine(static_cast<int>(capacity)) {}
};

// The Aether delay lines: fractional delays that change while audio runs.
class FractionalDelay : public GlidingDelayLine
{
public:
    explicit FractionalDelay(int capacity) : GlidingDelayLine(capacity) {}
};
