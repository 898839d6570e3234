#pragma once

// Larderkit's IPP wrapper: the small, fixed vocabulary of spectrum and vector operations that the
// audio engine speaks. Every function is a thin forward to one IPP call (the FFT set-up to a short
// sequence of them); which library serves those calls is decided beneath, in the stand-in layer.
//
// Conventions: element counts come first, then the inputs, then the output; a scalar operand comes
// last. Counts of zero or less change nothing. No function reports a status.

#include "ipp_standin/ipps.h"

using FFTSpec_R_32f = IppsFFTSpec_R_32f;

namespace IPP
{
namespace FFT
{
// Sets up a real FFT of length 2^order: its spec through `spec`, its work buffer through `buffer`.
void Init(FFTSpec_R_32f** spec, int order, unsigned char** buffer);
// Releases what Init made: the work buffer, then the FFT spec.
void Destroy(FFTSpec_R_32f* spec, unsigned char* buffer);
// Unscaled forward transform of N real samples into the CCS layout: exactly N + 2 floats of dst.
void Forward(const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer);
// Inverse transform of a CCS spectrum (floats 1 and N + 1 ignored) into N samples, divided by N.
void Inverse(const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer);
// As Inverse, but leaves the spectrum at src undefined and the samples undivided (N times Inverse's
// before rounding; multiplying by 1 / N gives Inverse's exactly): for callers that are done with
// the spectrum and scale the samples in a pass of their own, which spares a copy and a pass.
void InverseUnscaledDestroyingSource(float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer);
} // namespace FFT

void Zero(int n, float* dst);
void Copy(int n, const float* src, float* dst);
void Move(int n, const float* src, float* dst);
void Mul(int n, const float* a, const float* b, float* dst);
void MulInPlace(int n, const float* src, float* srcDst);
void MulConstantInPlace(int n, float* srcDst, float c);
void AddInPlace(int n, const float* src, float* srcDst);
// dst[i] = b[i] - a[i]: the first array is subtracted from the second.
void Sub(int n, const float* a, const float* b, float* dst);
// n interleaved complex values to magnitude and phase (radians, -pi to pi).
void RectToPolar(int n, const float* src, float* magnitude, float* phase);
// n magnitudes and phases to interleaved complex values.
void PolarToRect(int n, const float* magnitude, const float* phase, float* dst);
} // namespace IPP
