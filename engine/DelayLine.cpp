#include "DelayLine.h"

#include <algorithm>
#include <cmath>

GlidingDelayLine::GlidingDelayLine(int capacity) : size(capacity), buffer(static_cast<size_t>(capacity), 0.0f) {}

void GlidingDelayLine::ProcessInPlace(int n, float* io) noexcept
{
    int i = 0;
    while (i < n)
    {
        const int delay = SettledWholeDelay();
        if (delay > 0)
        {
            // Writes and reads of one stretch may be done as two block passes as long as no slot it
            // reads is written again within the stretch: at most size - delay samples at a time.
            const int stretch = std::min(n - i, size - delay);
            CopyAtWholeDelay(delay, stretch, io + i);
            i += stretch;
        }
        else if (delaySmoother.current == delaySmoother.target)
        {
            // Settled between two samples, or outside the range above: it stays so for the block.
            ReadAtSettledDelay(n - i, io + i);
            return;
        }
        else
        {
            ProcessSample(io[i]);
            ++i;
        }
    }
}

void GlidingDelayLine::ProcessInPlaceBySample(int n, float* io) noexcept
{
    for (int i = 0; i < n; ++i)
        ProcessSample(io[i]);
}

int GlidingDelayLine::SettledWholeDelay() const noexcept
{
    const float delay = delaySmoother.current;
    if (delay != delaySmoother.target || !(delay >= 1.0f) || !(delay < static_cast<float>(size))
        || delay != std::floor(delay))
        return 0;
    return static_cast<int>(delay);
}

namespace
{
// What the interpolation returns for a read that lands exactly on a slot, (next - slot) * 0 + slot:
// the slot itself, except that a zero comes out as +0 unless it is -0 and the next slot is
// negative. Written out so that a neighbour that is not finite (only the bypass copy's line holds
// the input as it came) leaves the slot as it is.
inline float ReadOnSlot(float slot, float next) noexcept { return slot != 0.0f || next < 0.0f ? slot : 0.0f; }
} // namespace

void GlidingDelayLine::CopyAtWholeDelay(int delay, int n, float* io) noexcept
{
    float* slots = buffer.data();

    // Every read of the stretch lies at least `delay` samples back, so the whole stretch can be
    // written first without overwriting anything it reads (n <= size - delay).
    const int head = std::min(n, size - writeIndex);
    std::copy(io, io + head, slots + writeIndex);
    std::copy(io + head, io + n, slots);

    int read = writeIndex - delay;
    if (read < 0)
        read += size;
    int i = 0;
    while (i < n)
    {
        // A run whose upper neighbours lie inside the buffer, then the one read across the wrap.
        const int run = std::min(n - i, size - 1 - read);
        const float* from = slots + read;
        float* to = io + i;
        for (int k = 0; k < run; ++k)
            to[k] = ReadOnSlot(from[k], from[k + 1]);
        i += run;
        read += run;
        if (i < n)
        {
            io[i] = ReadOnSlot(slots[size - 1], slots[0]);
            ++i;
            read = 0;
        }
    }

    writeIndex += n;
    if (writeIndex >= size)
        writeIndex -= size;
    delaySmoother.snap = false;
}

void GlidingDelayLine::ReadAtSettledDelay(int n, float* io) noexcept
{
    // The same reads as GetLinearInterpolateNextValue at a delay that no longer moves, a stretch at
    // a time: the read positions, neighbours and fractions first (a loop the compiler vectorises),
    // then the interpolation. As for the block copy the stretch is written first, which needs a
    // delay of a sample or more (the reads then lie at or before the newest input) and a stretch
    // short enough that nothing it reads is written again within it; the read position may round
    // to a sample further back than the delay, hence the margin of two.
    const float delay = delaySmoother.current;
    if (!(delay >= 1.0f) || !(delay < static_cast<float>(size)))
    {
        ProcessInPlaceBySample(n, io);
        return;
    }
    const int longest = std::min(stretchLength, size - static_cast<int>(std::ceil(delay)) - 2);
    if (longest < 1)
    {
        ProcessInPlaceBySample(n, io);
        return;
    }

    float* slots = buffer.data();
    int lower[stretchLength];
    int upper[stretchLength];
    float fraction[stretchLength];
    for (int done = 0; done < n;)
    {
        const int length = std::min(n - done, longest);
        float* samples = io + done;

        const int head = std::min(length, size - writeIndex);
        std::copy(samples, samples + head, slots + writeIndex);
        std::copy(samples + head, samples + length, slots);

        for (int k = 0; k < length; ++k)
        {
            const int position = writeIndex + k;
            const auto tap = TapAt(position < size ? position : position - size, delay);
            lower[k] = tap.lower;
            upper[k] = tap.upper;
            fraction[k] = tap.fraction;
        }
        for (int k = 0; k < length; ++k)
        {
            const float a = slots[lower[k]];
            samples[k] = (slots[upper[k]] - a) * fraction[k] + a;
        }

        writeIndex += length;
        if (writeIndex >= size)
            writeIndex -= size;
        done += length;
    }
    delaySmoother.snap = false;
}

void GlidingDelayLine::SetDelay(float d) noexcept
{
    // A delay at or beyond either end of the line would read outside it; NaN fails both tests.
    if (d < static_cast<float>(buffer.size()) && d > -static_cast<float>(buffer.size()))
        delaySmoother.SetTarget(d);
}

void GlidingDelayLine::SetDelayNow(int d) noexcept
{
    if (static_cast<size_t>(static_cast<unsigned>(d)) < buffer.size())
        delaySmoother.SetTarget(static_cast<float>(d));
    delaySmoother.SnapToTarget();

    const int r = TapAt(writeIndex, delaySmoother.current).lower;
    const auto begin = buffer.begin();
    if (writeIndex > r)
    {
        std::fill(begin + r, begin + writeIndex, 0.0f);
    }
    else if (writeIndex < r)
    {
        std::fill(begin, begin + writeIndex, 0.0f);
        std::fill(begin + r, buffer.end(), 0.0f);
    }
}
