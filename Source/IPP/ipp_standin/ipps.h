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

// The set-up of one real FFT; its layout is private to the stand-in.
struct IppsFFTSpec_R_32f;

typedef enum
{
    ippAlgAuto = 0,
    ippAlgHintFast = 1,
    ippAlgHintAccurate = 2
} IppHintAlgorithm;

typedef enum
{
    ipp32f = 13,
    ipp64f = 19
} IppDataType;

typedef enum
{
    ippButterworth = 0,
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
    ippStsSizeErr = -6,        // a count or length of zero or less, or out of range
    ippStsNullPtrErr = -8,     // a pointer argument is null
    ippStsMemAllocErr = -9,    // the set-up could not obtain memory
    ippStsFFTOrderErr = -15,   // transform order out of the supported range
    ippStsFFTFlagErr = -16,    // unknown scaling flag
    ippStsBadArgErr = -5,      // an argument outside its documented values
    ippStsContextMatchErr = -13 // a spec or state that was not set up by its Init call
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
IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* pSpecSize,
                               int* pSpecBufferSize, int* pBufferSize);
IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag,
                            IppHintAlgorithm hint, Ipp8u* pSpec, Ipp8u* pSpecBuffer);
IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec,
                                Ipp8u* pBuffer);
IppStatus ippsFFTInv_CCSToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec,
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

} // extern "C"
