/*
 * Turns a time constant in samples into a one-pole smoothing coefficient.
 */
#include "OnePoleSmoother.h"

float OnePoleCoefficient(int n) noexcept
{
    // With a non-positive length, each step covers the whole remaining distance.
    if (n <= 0)
        return 1.0f;
    return static_cast<float>(1.0 - std::exp(-1.0 / static_cast<double>(static_cast<float>(n))));
}
