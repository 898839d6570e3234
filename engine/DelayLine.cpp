#include "DelayLine.h"

#include <algorithm>
#include <cmath>

GlidingDelayLine::GlidingDelayLine(int capacity) : size(capacity), buffer(static_cast<size_t>(capacity), 0.0f) {}

float GlidingDelayLine::ReadPosition(float delay) const noexcept
{
    float rp = static_cast<float>(writeIndex) - delay;
    if (rp < 0.0f)
        rp += static_cast<float>(size);
    if (rp >= static_cast<float>(size))
        rp -= static_cast<float>(size);
    return rp;
}

float GlidingDelayLine::GetLinearInterpolateNextValue() noexcept
{
    // The read position lies in [0, size) for every delay in (-size, size), so the remainders
    // by size reduce to a wrap of the upper neighbour past the last slot.
    const float rp = ReadPosition(delaySmoother.Next());
    const float frac = rp - std::floor(rp);
    const int i0 = static_cast<int>(rp);
    int i1 = static_cast<int>(rp + 1.0f);
    if (i1 >= size)
        i1 -= size;
    return (buffer[static_cast<size_t>(i1)] - buffer[static_cast<size_t>(i0)]) * frac + buffer[static_cast<size_t>(i0)];
}

void GlidingDelayLine::ProcessInPlace(int n, float* io) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        buffer[static_cast<size_t>(writeIndex)] = io[i];
        const float y = GetLinearInterpolateNextValue();
        writeIndex = writeIndex + 1 < size ? writeIndex + 1 : 0;
        io[i] = y;
    }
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

    const int r = static_cast<int>(ReadPosition(delaySmoother.current));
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
