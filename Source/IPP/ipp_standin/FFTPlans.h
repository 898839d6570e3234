#pragma once

// Process-wide FFTW plans for real transforms of 2^order points, shared by the real FFT and the
// FFT-based convolution of the stand-in layer.
//
// FFTW's planner is one for the whole process, shared with whatever else in the host plans through
// FFTW (another plug-in, on another thread). Before the first plan the library makes it thread-safe
// with FFTW's own lock (fftwf_make_planner_thread_safe); our plans are made under a mutex of their
// own as well, during set-up only, and kept for the life of the process. Once made, a plan pair is published atomically: the audio path looks
// plans up without a lock and runs them with FFTW's new-array execution, which is thread-safe and
// allocates nothing. Plans are made out of place on 64-byte aligned arrays; they serve any pair of
// distinct arrays with FFTW's SIMD alignment.

#include <fftw3.h>

namespace ippStandIn
{
constexpr int maximumFFTOrder = 26; // keeps every byte count of the work memory inside an int

struct RealPlans
{
    fftwf_plan forward = nullptr; // N reals to N / 2 + 1 complex bins
    fftwf_plan inverse = nullptr; // N / 2 + 1 complex bins to N reals, unscaled; destroys its input
};

// The plans for 2^order points, made on first request (set-up only: may allocate and lock). Null
// plans for an order outside 1 to maximumFFTOrder or if FFTW refused.
RealPlans makeRealPlans(int order);

// The plans for 2^order points if they have been made, otherwise null plans. No lock, no allocation.
RealPlans findRealPlans(int order);

// True if FFTW may run the plans on this array.
bool alignedForPlans(const float* p);
} // namespace ippStandIn
