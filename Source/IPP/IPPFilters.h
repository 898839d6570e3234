#pragma once

// Larderkit's resampler and filter classes: a polyphase resampler, a fixed Chebyshev low-pass, an
// FIR filter and a convolver, each on the IPP calls of the stand-in layer. They sit beside the
// spectrum and vector operations of IPPWrapper.h in a library of their own; the plug-in does not
// use them.

#include "ipp_standin/ipps.h"

namespace IPP
{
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
