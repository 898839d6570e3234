#pragma once

// Kernels behind ippsCartToPolar_32fc and ippsPolarToCart_32fc, one set per instruction set; the
// public calls pick one after a CPU check. Arguments are already validated (non-null, n > 0).
//
// Both sets compute the same thing: magnitude as the square root of re^2 + im^2 (redone in double
// precision where the squares would overflow or underflow in single precision), phase as
// SLEEF's atan2 (1.0 ulp) kept inside [-pi, pi] and set to 0 for a zero value, and the way back
// through SLEEF's sincos (1.0 ulp) times the magnitude.

namespace ippStandIn
{
void cartToPolarSse2(const float* src, float* magnitude, float* phase, int n);
void polarToCartSse2(const float* magnitude, const float* phase, float* dst, int n);

// Defined in a unit compiled for AVX2 and FMA: call only on a CPU that has both.
void cartToPolarAvx2(const float* src, float* magnitude, float* phase, int n);
void polarToCartAvx2(const float* magnitude, const float* phase, float* dst, int n);
} // namespace ippStandIn
