// Single-rate FIR filter, computed directly: y[n] = sum over j of h[j] x[n - j].
//
// The input is laid out in the work buffer as one contiguous stretch, the tapsLen - 1 samples before
// the current chunk followed by the chunk itself, so every output is a dot product of the reversed
// taps with a window of that stretch. The sums run tap by tap over a whole chunk of outputs (which
// the compiler vectorises without reordering any single sum), so each output is summed in the same
// order however the signal is cut into blocks. The delay lines hold the tapsLen - 1 most recent
// inputs, most recent first.

#include "Alignment.h"
#include "ipps.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr std::uint32_t specTag = 0x46495253u;
constexpr int chunk = 256;
} // namespace

struct IppsFIRSpec_32f
{
    std::uint32_t tag;
    int tapsLen;
    // followed by the taps in reverse order
};

namespace
{
float* reversedTaps(IppsFIRSpec_32f* spec) { return reinterpret_cast<float*>(spec + 1); }
} // namespace

extern "C" {

IppStatus ippsFIRSRGetSize(int tapsLen, IppDataType tapsType, int* pSpecSize, int* pBufSize)
{
    if (pSpecSize == nullptr || pBufSize == nullptr)
        return ippStsNullPtrErr;
    if (tapsLen <= 0 || tapsLen > (1 << 24))
        return ippStsSizeErr;
    if (tapsType != ipp32f)
        return ippStsBadArgErr;
    *pSpecSize = static_cast<int>(sizeof(IppsFIRSpec_32f) + static_cast<std::size_t>(tapsLen) * sizeof(float));
    // Input stretch (history and one chunk) and one chunk of sums, each with room to align.
    *pBufSize = static_cast<int>((static_cast<std::size_t>(tapsLen) - 1 + chunk + chunk) * sizeof(float)
                                 + 2 * ippStandIn::alignment);
    return ippStsNoErr;
}

IppStatus ippsFIRSRInit_32f(const Ipp32f* pTaps, int tapsLen, IppAlgType algType, IppsFIRSpec_32f* pSpec)
{
    (void)algType;
    if (pTaps == nullptr || pSpec == nullptr)
        return ippStsNullPtrErr;
    if (tapsLen <= 0 || tapsLen > (1 << 24))
        return ippStsSizeErr;
    pSpec->tag = specTag;
    pSpec->tapsLen = tapsLen;
    float* reversed = reversedTaps(pSpec);
    for (int j = 0; j < tapsLen; ++j)
        reversed[j] = pTaps[tapsLen - 1 - j];
    return ippStsNoErr;
}

IppStatus ippsFIRSR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRSpec_32f* pSpec, const Ipp32f* pDlySrc,
                        Ipp32f* pDlyDst, Ipp8u* pBuf)
{
    if (pSrc == nullptr || pDst == nullptr || pSpec == nullptr || pBuf == nullptr)
        return ippStsNullPtrErr;
    if (numIters <= 0)
        return ippStsSizeErr;
    if (pSpec->tag != specTag)
        return ippStsContextMatchErr;

    const int taps = pSpec->tapsLen;
    const int history = taps - 1;
    const float* reversed = reversedTaps(pSpec);
    float* stretch = ippStandIn::alignedStart<float>(pBuf);
    float* sums = ippStandIn::alignedStart<float>(stretch + history + chunk);

    // Oldest first in the stretch: the delay line's last entry is the oldest sample.
    for (int m = 0; m < history; ++m)
        stretch[history - 1 - m] = pDlySrc != nullptr ? pDlySrc[m] : 0.0f;

    for (int start = 0; start < numIters; start += chunk)
    {
        const int count = numIters - start < chunk ? numIters - start : chunk;
        // Read the chunk before writing any output: the output may be the input array.
        std::memcpy(stretch + history, pSrc + start, static_cast<std::size_t>(count) * sizeof(float));

        for (int k = 0; k < count; ++k)
            sums[k] = 0.0f;
        for (int j = 0; j < taps; ++j)
        {
            const float h = reversed[j];
            const float* x = stretch + j;
            for (int k = 0; k < count; ++k)
                sums[k] += h * x[k];
        }
        std::memcpy(pDst + start, sums, static_cast<std::size_t>(count) * sizeof(float));

        // The last `history` inputs become the history of the next chunk.
        std::memmove(stretch, stretch + count, static_cast<std::size_t>(history) * sizeof(float));
    }

    if (pDlyDst != nullptr)
        for (int m = 0; m < history; ++m)
            pDlyDst[m] = stretch[history - 1 - m];
    return ippStsNoErr;
}

} // extern "C"
