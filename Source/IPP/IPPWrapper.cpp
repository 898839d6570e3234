/*
 * Forwards each wrapper function to a single IPP call, except FFT::Init, which runs the FFT set-up
 * sequence. Init sizes the transform, allocates the spec memory and any set-up buffer, initialises
 * the spec, drops the set-up buffer, then allocates the work buffer. Forward, Inverse and
 * InverseUnscaledDestroyingSource all need the spec and buffer that Init returned, and Destroy
 * releases both.
 */
#include "IPPWrapper.h"

namespace IPP
{
namespace FFT
{
void Init(FFTSpec_R_32f** spec, int order, unsigned char** buffer)
{
    int specSize = 0;
    int specBufferSize = 0;
    int bufferSize = 0;
    ippsFFTGetSize_R_32f(order, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, &specSize, &specBufferSize, &bufferSize);

    Ipp8u* specMemory = static_cast<Ipp8u*>(ippMalloc(specSize));
    // A set-up buffer is allocated only when the layer asks for a positive size, so a zero size
    // leaves it null.
    Ipp8u* setUpBuffer = specBufferSize > 0 ? static_cast<Ipp8u*>(ippMalloc(specBufferSize)) : nullptr;

    // The FFT spec lands at the start of specMemory (64-byte aligned already), so releasing the FFT spec
    // pointer later releases that block.
    ippsFFTInit_R_32f(spec, order, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, specMemory, setUpBuffer);

    // The spec is already initialised at this point, so the set-up buffer is released here and is
    // never stored.
    if (specBufferSize > 0)
        ippFree(setUpBuffer);

    *buffer = static_cast<unsigned char*>(ippMalloc(bufferSize));
}

void Destroy(FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippFree(buffer);
    ippFree(spec);
}

void Forward(const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippsFFTFwd_RToCCS_32f(src, dst, spec, buffer);
}

void Inverse(const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippsFFTInv_CCSToR_32f(src, dst, spec, buffer);
}

void InverseUnscaledDestroyingSource(float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* buffer)
{
    ippsFFTInv_CCSToR_32f_DestroySrcNoScale(src, dst, spec, buffer);
}
} // namespace FFT

void Zero(int n, float* dst) { ippsZero_32f(dst, n); }
void Copy(int n, const float* src, float* dst) { ippsCopy_32f(src, dst, n); }
void Move(int n, const float* src, float* dst) { ippsMove_32f(src, dst, n); }
void Mul(int n, const float* a, const float* b, float* dst) { ippsMul_32f(a, b, dst, n); }
void MulInPlace(int n, const float* src, float* srcDst) { ippsMul_32f_I(src, srcDst, n); }
void MulConstantInPlace(int n, float* srcDst, float c) { ippsMulC_32f_I(c, srcDst, n); }
void AddInPlace(int n, const float* src, float* srcDst) { ippsAdd_32f_I(src, srcDst, n); }
void Sub(int n, const float* a, const float* b, float* dst) { ippsSub_32f(a, b, dst, n); }

void RectToPolar(int n, const float* src, float* magnitude, float* phase)
{
    // src holds n interleaved (re, im) pairs, which is 2n floats; magnitude and phase each receive
    // n values.
    ippsCartToPolar_32fc(reinterpret_cast<const Ipp32fc*>(src), magnitude, phase, n);
}

void PolarToRect(int n, const float* magnitude, const float* phase, float* dst)
{
    ippsPolarToCart_32fc(magnitude, phase, reinterpret_cast<Ipp32fc*>(dst), n);
}
} // namespace IPP
