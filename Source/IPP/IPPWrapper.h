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

// Sample-rate conversion of one stream with the polyphase resampler. Input arrives in blocks of
// any size up to maxBlock; each call returns the output samples that have become computable.
class Resample
{
public:
    // Presets of the filter's window (its length in input samples) and table steps per sample.
    enum Quality
    {
        Window24 = 0, // window 24, nStep 64
        Window16 = 1, // window 16, nStep 16
        Window64 = 2  // window 64, nStep 80
    };

    // Float counts of inBuffer and outBuffer for a stream with these settings.
    struct BufferLengths
    {
        unsigned int in;
        unsigned int out;
    };
    static BufferLengths BufferLengthsFor(double factor, int history, int maxBlock);

    Resample(Quality quality, int inRate, int outRate, int maxBlock);
    ~Resample();
    Resample(const Resample&) = delete;
    Resample& operator=(const Resample&) = delete;

    // Takes n input samples (n <= maxBlock), writes the output now computable to `out` (room for
    // the length of outBuffer) and returns its count, possibly 0. An object whose buffers could
    // not be allocated takes nothing, writes nothing and returns 0.
    int Process(unsigned int n, const float* in, float* out);

    IppsResamplingPolyphase_32f* spec = nullptr;
    int history = 0;
    double factor = 1.0;
    int window = 0;
    int nStep = 0;
    int lastRead = 0;
    double time = 0.0;
    float* inBuffer = nullptr;
    float* outBuffer = nullptr;
};

// Chebyshev type I low-pass (0.5 dB ripple) designed once and run in place. `taps` keeps the design
// in direct form; the filter runs it as second-order sections, stable at every order it accepts.
class FixedLowPassFilter
{
public:
    // cutoff in the unit of sampleRate, strictly between 0 and half of it; otherwise the design
    // fails and Process passes samples unchanged.
    FixedLowPassFilter(double sampleRate, double cutoff, unsigned int order);
    ~FixedLowPassFilter();
    FixedLowPassFilter(const FixedLowPassFilter&) = delete;
    FixedLowPassFilter& operator=(const FixedLowPassFilter&) = delete;

    void Process(unsigned int n, float* samples);

    double* taps = nullptr;
    IppsIIRState64f_32f* state = nullptr;
    unsigned char* buffer = nullptr;
};

// Single-rate FIR filter whose delay line carries from block to block. `in` and `out` may be the
// same array.
class FIRFilter
{
public:
    FIRFilter(unsigned int maxBlock, unsigned int maxTaps);
    ~FIRFilter();
    FIRFilter(const FIRFilter&) = delete;
    FIRFilter& operator=(const FIRFilter&) = delete;

    // Up to maxTaps taps; the past input is kept, so after any change of the tap count the next
    // block sees the true input before it. Needed before the first Process.
    void SetTaps(unsigned int n, const float* values);
    void Process(unsigned int n, const float* in, float* out);

    unsigned char* workBuffer = nullptr;
    IppsFIRSpec_32f* spec = nullptr;
    float* taps = nullptr;
    unsigned int numTaps = 0;
    float* inBuffer = nullptr;
    float* outBuffer = nullptr;
    float* delayDst = nullptr;
    float* delaySrc = nullptr;
    unsigned int maxTaps = 0;
};

// Convolves each block with a set of taps; blocks are independent (the tail of each convolution is
// dropped). `in` and `out` may be the same array.
class Convolver
{
public:
    // Throws std::invalid_argument when the layer refuses the sizes (a count of 0, or too long).
    Convolver(unsigned int maxBlock, unsigned int maxTaps);
    ~Convolver();
    Convolver(const Convolver&) = delete;
    Convolver& operator=(const Convolver&) = delete;

    // Up to maxTaps taps. Needed before the first Process.
    void SetTaps(unsigned int n, const float* values);
    // The first n samples of the linear convolution of n input samples with the taps; silence
    // while there are no taps (before SetTaps, or after SetTaps with 0).
    void Process(unsigned int n, const float* in, float* out);

    unsigned char* workBuffer = nullptr;
    float* taps = nullptr;
    unsigned int numTaps = 0;
    float* inBuffer = nullptr;
    float* outBuffer = nullptr;
};
} // namespace IPP
