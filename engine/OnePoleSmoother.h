#pragma once

#include <cmath>
#include <limits>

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
