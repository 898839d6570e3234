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
} // namespace ippStandIn
