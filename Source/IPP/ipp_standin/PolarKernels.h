#pragma once

// Kernels behind ippsCartToPolar_32fc and ippsPolarToCart_32fc, one set per instruction set; the
// public calls pick one after a CPU check. Arguments are already validated (non-null, n > 0).
//
// Every set computes the same thing: magnitude as the square root of re^2 + im^2 (redone in double
// precision where the squares would overflow or underflow in single precision), phase as SLEEF's
// atan2 kept inside [-pi, pi] and set to 0 for a zero value, and the way back through SLEEF's
// sincos times the magnitude. The SSE2 set uses SLEEF's 1.0-ulp functions; the wide sets, which
// run every frame of every rotator, its 3.5-ulp ones (measured at most 2 ulps from the exact
// values).

namespace ippStandIn
{
void cartToPolarSse2(const float* src, float* magnitude, float* phase, int n);
void polarToCartSse2(const float* magnitude, const float* phase, float* dst, int n);

// Defined in a unit compiled for AVX2 and FMA: call only on a CPU that has both.
void cartToPolarAvx2(const float* src, float* magnitude, float* phase, int n);
void polarToCartAvx2(const float* magnitude, const float* phase, float* dst, int n);

// Defined in a unit compiled for AVX-512F: call only on a CPU that has it.
void cartToPolarAvx512(const float* src, float* magnitude, float* phase, int n);
void polarToCartAvx512(const float* magnitude, const float* phase, float* dst, int n);

// The loops around a block kernel that converts `width` values at a time: whole blocks in place,
// then the last one to width - 1 values through the same kernel via a zero-padded copy, so that
// every element gets identical arithmetic. Each unit instantiates these with its own kernel, a
// function local to that unit, so the instantiations stay inside the unit and its instruction set.
template <int width, void (*block)(const float* src, float* magnitude, float* phase)>
inline void cartToPolarInBlocks(const float* src, float* magnitude, float* phase, int n)
{
    int i = 0;
    for (; i + width <= n; i += width)
        block(src + 2 * i, magnitude + i, phase + i);

    if (i < n)
    {
        float in[2 * width] = {};
        float outMagnitude[width];
        float outPhase[width];
        for (int k = 0; k < 2 * (n - i); ++k)
            in[k] = src[2 * i + k];
        block(in, outMagnitude, outPhase);
        for (int k = 0; k < n - i; ++k)
        {
            magnitude[i + k] = outMagnitude[k];
            phase[i + k] = outPhase[k];
        }
    }
}

template <int width, void (*block)(const float* magnitude, const float* phase, float* dst)>
inline void polarToCartInBlocks(const float* magnitude, const float* phase, float* dst, int n)
{
    int i = 0;
    for (; i + width <= n; i += width)
        block(magnitude + i, phase + i, dst + 2 * i);

    if (i < n)
    {
        float inMagnitude[width] = {};
        float inPhase[width] = {};
        float out[2 * width];
        for (int k = 0; k < n - i; ++k)
        {
            inMagnitude[k] = magnitude[i + k];
            inPhase[k] = phase[i + k];
        }
        block(inMagnitude, inPhase, out);
        for (int k = 0; k < 2 * (n - i); ++k)
            dst[2 * i + k] = out[k];
    }
}
} // namespace ippStandIn
