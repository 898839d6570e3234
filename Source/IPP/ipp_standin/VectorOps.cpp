// Element-wise operations on float arrays: plain loops that the compiler vectorises. The
// __restrict qualifiers state what the callers guarantee (no overlap, except in Move).

#include "ipps.h"

#include <cstring>

extern "C" {

// Zero bytes are the float +0.0f, so memset clears the array; casting len to size_t before
// multiplying keeps the byte count from overflowing int arithmetic.
IppStatus ippsZero_32f(Ipp32f* pDst, int len)
{
    // Null pointers are checked before the length, so a call with both faults reports
    // ippStsNullPtrErr; on either error no element is written.
    if (pDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memset(pDst, 0, static_cast<std::size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    if (pSrc == nullptr || pDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memcpy(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

// memmove copies correctly when the two ranges overlap, so this call, unlike Copy, carries no
// __restrict.
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    if (pSrc == nullptr || pDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memmove(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

// With __restrict on all three, pDst may not be the same array as either source; an in-place
// product goes through ippsMul_32f_I.
IppStatus ippsMul_32f(const Ipp32f* __restrict pSrc1, const Ipp32f* __restrict pSrc2, Ipp32f* __restrict pDst, int len)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] * pSrc2[i];
    return ippStsNoErr;
}

// pSrcDst is read and written at each index, but it may not overlap pSrc.
IppStatus ippsMul_32f_I(const Ipp32f* __restrict pSrc, Ipp32f* __restrict pSrcDst, int len)
{
    if (pSrc == nullptr || pSrcDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        pSrcDst[i] *= pSrc[i];
    return ippStsNoErr;
}

// A single array, so nothing can alias and no __restrict is needed.
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len)
{
    if (pSrcDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        pSrcDst[i] *= val;
    return ippStsNoErr;
}

IppStatus ippsAdd_32f_I(const Ipp32f* __restrict pSrc, Ipp32f* __restrict pSrcDst, int len)
{
    if (pSrc == nullptr || pSrcDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += pSrc[i];
    return ippStsNoErr;
}

IppStatus ippsSub_32f(const Ipp32f* __restrict pSrc1, const Ipp32f* __restrict pSrc2, Ipp32f* __restrict pDst, int len)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    // The operands are reversed: with pSrc1[i] = 1 and pSrc2[i] = 5, pDst[i] becomes 4, not -4.
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc2[i] - pSrc1[i];
    return ippStsNoErr;
}

} // extern "C"
