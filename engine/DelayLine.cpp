#include "DelayLine.h"

#include <algorithm>
#include <cmath>

GlidingDelayLine::GlidingDelayLine(int capacity) : size(capacity), buffer(static_cast<size_t>(capacity), 0.0f) {}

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
