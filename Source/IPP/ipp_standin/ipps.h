#pragma once

// Our stand-in for the IPP signal-processing calls that Larderkit makes. The wrapper speaks to
// these declarations only; the definitions beneath serve them on FFTW (transforms), SLEEF (polar
// conversions) and plain loops (element-wise arithmetic).
//
// Every call that takes arrays returns a status: ippStsNoErr on success, or a negative error code
// when a pointer is null or a count is zero or less, in which case no array is touched.

#include <cstdint>

typedef unsigned char Ipp8u;
typedef float Ipp32f;
typedef double Ipp64f;
typedef int IppStatus;

// One interleaved complex value, real part first.
typedef struct
{
    Ipp32f re;
    Ipp32f im;
} Ipp32fc;

// Set-ups and states whose layouts are private to the stand-in: one real FFT, one polyphase
// resampler, one IIR filter (double coefficients, float samples), one single-rate FIR filter.
struct IppsFFTSpec_R_32f;
struct IppsResamplingPolyphase_32f;
struct IppsIIRState64f_32f;
struct IppsFIRSpec_32f;

// Speed or accuracy preference (the FFT, the polyphase resampler).
typedef enum
{
    ippAlgHintNone = 0,
    ippAlgHintFast = 1,
    ippAlgHintAccurate = 2
} IppHintAlgorithm;

// Direct or FFT-based computation (the FIR filter, the convolution); Auto leaves it to the layer.
typedef enum
{
    ippAlgAuto = 0,
    ippAlgDirect = 1,
    ippAlgFFT = 2
} IppAlgType;

// Data type of taps and samples.
typedef enum
{
    ipp32f = 13
} IppDataType;

// The IIR low-pass design offers Chebyshev type I.
typedef enum
{
    ippChebyshev1 = 1
} IppsIIRFilterType;

enum
{
    // Forward transform unscaled, inverse divided by N.
    IPP_FFT_DIV_INV_BY_N = 2
};

enum
{
    ippStsNoErr = 0,
    ippStsBadArgErr = -5,        // an argument outside its documented values
    ippStsSizeErr = -6,          // a count or length of zero or less, or out of range
    ippStsNullPtrErr = -8,       // a pointer argument is null
    ippStsMemAllocErr = -9,      // the set-up could not obtain memory
    ippStsContextMatchErr = -13, // a spec or state that its Init call did not complete
    ippStsFFTOrderErr = -15,     // transform order out of the supported range
    ippStsFFTFlagErr = -16       // unknown scaling flag
};

extern "C" {

// One allocator for everything: 64-byte aligned blocks, null for sizes of zero or less and for
// byte counts beyond the signed 32-bit range. Any block may be released by either release call.
void* ippMalloc(int length);
void ippFree(void* ptr);
Ipp8u* ippsMalloc_8u(int len);
Ipp32f* ippsMalloc_32f(int len);
Ipp64f* ippsMalloc_64f(int len);
void ippsFree(void* ptr);

// Real FFT of length 2^order with the CCS packing of its N / 2 + 1 bins in N + 2 floats.
IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* pSpecSize, int* pSpecBufferSize,
                               int* pBufferSize);
IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint, Ipp8u* pSpec,
                            Ipp8u* pSpecBuffer);
IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_CCSToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
// Not an IPP call: as ippsFFTInv_CCSToR_32f, but leaves the N + 2 floats at pSrc undefined, which
// spares a copy of the spectrum, and does not divide the samples by N.
IppStatus ippsFFTInv_CCSToR_32f_DestroySrcNoScale(Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec,
                                                  Ipp8u* pBuffer);

// Element-wise operations on len floats.
IppStatus ippsZero_32f(Ipp32f* pDst, int len);
IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len);
IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
// pDst = pSrc2 - pSrc1.
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);

// Interleaved complex values to magnitude and phase (-pi to pi) and back.
IppStatus ippsCartToPolar_32fc(const Ipp32fc* pSrc, Ipp32f* pDstMagn, Ipp32f* pDstPhase, int len);
IppStatus ippsPolarToCart_32fc(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32fc* pDst, int len);

// Polyphase resampling with a Kaiser-windowed sinc. `window` is the filter's length in input
// samples (widened by 1 / factor when the rate goes down), `nStep` the number of table points per
// input sample, `rollf` the cut-off as a fraction of the lower Nyquist frequency, `alpha` the
// Kaiser parameter. GetSize reports bytes.
IppStatus ippsResamplePolyphaseGetSize_32f(Ipp32f window, int nStep, int* pSize, IppHintAlgorithm hint);
IppStatus ippsResamplePolyphaseInit_32f(Ipp32f window, int nStep, Ipp32f rollf, Ipp32f alpha,
                                        IppsResamplingPolyphase_32f* pSpec, IppHintAlgorithm hint);
// Output samples at input positions *pTime, *pTime + 1 / factor, ... below *pTime + len (input
// index i sits at position i), each scaled by norm; *pTime moves to the next position and *pOutlen
// receives the count. Reads input within the filter's half-length of each position.
IppStatus ippsResamplePolyphase_32f(const Ipp32f* pSrc, int len, Ipp32f* pDst, Ipp64f factor, Ipp32f norm,
                                    Ipp64f* pTime, int* pOutlen, const IppsResamplingPolyphase_32f* pSpec);

// Chebyshev type I low-pass design (orders 1 to 12) into 2 * order + 2 taps: b0..b_order, then a0..a_order.
// rFreq is the cut-off divided by the sample rate (0 < rFreq < 0.5): the edge of the pass band,
// where the response has fallen by `ripple` dB.
IppStatus ippsIIRGenGetBufferSize(int order, int* pBufferSize);
IppStatus ippsIIRGenLowpass_64f(Ipp64f rFreq, Ipp64f ripple, int order, Ipp64f* pTaps, IppsIIRFilterType filterType,
                                Ipp8u* pBuffer);
// The same design as (order + 1) / 2 second-order sections, 6 taps each (b0 b1 b2 a0 a1 a2), built
// from its poles: a high-order direct form rounds its poles off the designed ones, at low cut-offs
// out of the unit circle, where the sections keep them. Same buffer and arguments as above.
IppStatus ippsIIRGenLowpassBiQuad_64f(Ipp64f rFreq, Ipp64f ripple, int order, Ipp64f* pTaps,
                                      IppsIIRFilterType filterType, Ipp8u* pBuffer);
// IIR run with double taps and delay line on float samples. A null delay line starts from zeros.
IppStatus ippsIIRGetStateSize64f_32f(int order, int* pBufferSize);
IppStatus ippsIIRInit64f_32f(IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int order, const Ipp64f* pDlyLine,
                             Ipp8u* pBuf);
// The same run as a cascade of numBq second-order sections (taps as ippsIIRGenLowpassBiQuad_64f
// writes them; the delay line, if given, 2 values per section).
IppStatus ippsIIRGetStateSize64f_BiQuad_32f(int numBq, int* pBufferSize);
IppStatus ippsIIRInit64f_BiQuad_32f(IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int numBq,
                                    const Ipp64f* pDlyLine, Ipp8u* pBuf);
IppStatus ippsIIR64f_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState64f_32f* pState);

// Single-rate FIR filter. The delay lines hold tapsLen - 1 past input samples, most recent first;
// a null pDlySrc starts from zeros, a null pDlyDst is not written.
IppStatus ippsFIRSRGetSize(int tapsLen, IppDataType tapsType, int* pSpecSize, int* pBufSize);
IppStatus ippsFIRSRInit_32f(const Ipp32f* pTaps, int tapsLen, IppAlgType algType, IppsFIRSpec_32f* pSpec);
IppStatus ippsFIRSR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRSpec_32f* pSpec, const Ipp32f* pDlySrc,
                        Ipp32f* pDlyDst, Ipp8u* pBuf);

// Full linear convolution: src1Len + src2Len - 1 samples into pDst. The buffer size for the largest
// lengths serves every call with lengths up to those.
IppStatus ippsConvolveGetBufferSize(int src1Len, int src2Len, IppDataType dataType, IppAlgType algType,
                                    int* pBufferSize);
IppStatus ippsConvolve_32f(const Ipp32f* pSrc1, int src1Len, const Ipp32f* pSrc2, int src2Len, Ipp32f* pDst,
                           IppAlgType algType, Ipp8u* pBuffer);

} // extern "C"
