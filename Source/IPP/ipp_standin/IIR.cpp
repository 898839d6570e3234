// Chebyshev type I low-pass design and the IIR run with double coefficients on float samples.
//
// Design: the analogue prototype's poles, scaled to the pre-warped cut-off 2 tan(pi rFreq), go
// through the bilinear transform z = (2 + s) / (2 - s); its zeros all land at z = -1. The gain is set
// so that DC passes at 0 dB (odd orders) or at -ripple dB (even orders, whose pass band starts at
// the bottom of the ripple). The cut-off is the pass-band edge: the response there is -ripple dB, as
// everywhere the ripple reaches its bottom.
//
// The design comes in two forms: the direct form (the product of the pole factors as denominator,
// (1 + 1/z)^order as numerator) and second-order sections, one per conjugate pole pair plus a
// first-order one for the real pole of an odd order, each with unity gain at DC. The sections keep
// the poles as designed; the direct form's coefficients lose them to rounding at high orders and low
// cut-offs (order 6 at 20 Hz / 48 kHz already puts a pole outside the unit circle).
//
// Run: transposed direct form II in double precision, of the whole direct form or of each section
// in turn, the taps normalised by a0.

#include "ipps.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <new>

namespace
{
constexpr int maximumOrder = 12;
constexpr int maximumSections = (maximumOrder + 1) / 2;
constexpr std::uint32_t stateTag = 0x49495233u;

bool validOrder(int order) { return order >= 1 && order <= maximumOrder; }

struct ChebyshevDesign
{
    std::complex<double> poles[maximumOrder]; // in z; poles k and order - 1 - k are conjugates
    double gainAtDC;
};

// Checks what both design calls take (taps and buffer given, then the order, the frequency, the
// type and the ripple) and designs the filter's poles and DC gain.
IppStatus designChebyshev(Ipp64f rFreq, Ipp64f ripple, int order, IppsIIRFilterType filterType, const Ipp64f* pTaps,
                          const Ipp8u* pBuffer, ChebyshevDesign& design)
{
    if (pTaps == nullptr || pBuffer == nullptr)
        return ippStsNullPtrErr;
    if (!validOrder(order))
        return ippStsSizeErr;
    if (!(rFreq > 0.0 && rFreq < 0.5))
        return ippStsBadArgErr;
    if (filterType != ippChebyshev1)
        return ippStsBadArgErr;
    if (!(ripple > 0.0 && ripple < 100.0))
        return ippStsBadArgErr;

    // Prototype poles on an ellipse: -sinh(mu) sin(theta_k) + j cosh(mu) cos(theta_k), with
    // theta_k = (2k + 1) pi / (2 order), epsilon^2 = 10^(ripple / 10) - 1, mu = asinh(1 / epsilon) / order.
    const double epsilon = std::sqrt(std::pow(10.0, ripple / 10.0) - 1.0);
    const double mu = std::asinh(1.0 / epsilon) / order;
    const double sinhMu = std::sinh(mu);
    const double coshMu = std::cosh(mu);
    const double warped = 2.0 * std::tan(M_PI * rFreq);
    for (int k = 0; k < order; ++k)
    {
        const double theta = (2.0 * k + 1.0) * M_PI / (2.0 * order);
        const std::complex<double> analogue(-sinhMu * std::sin(theta), coshMu * std::cos(theta));
        const std::complex<double> s = warped * analogue;
        design.poles[k] = (2.0 + s) / (2.0 - s);
    }
    design.gainAtDC = order % 2 == 0 ? 1.0 / std::sqrt(1.0 + epsilon * epsilon) : 1.0;
    return ippStsNoErr;
}
} // namespace

struct IppsIIRState64f_32f
{
    std::uint32_t tag;
    int order;    // direct form: its order; 0 when the state runs sections
    int sections; // cascade: the number of sections; 0 when the state runs the direct form
    double b[maximumOrder + 1];
    double a[maximumOrder + 1]; // a[0] == 1
    double delay[maximumOrder];
    double sectionB[maximumSections][3];
    double sectionA[maximumSections][3]; // sectionA[i][0] == 1
    double sectionDelay[maximumSections][2];
};

extern "C" {

IppStatus ippsIIRGenGetBufferSize(int order, int* pBufferSize)
{
    if (pBufferSize == nullptr)
        return ippStsNullPtrErr;
    if (!validOrder(order))
        return ippStsSizeErr;
    // Scratch for the complex denominator polynomial while its pole factors are multiplied in.
    *pBufferSize = static_cast<int>((order + 1) * sizeof(std::complex<double>));
    return ippStsNoErr;
}

IppStatus ippsIIRGenLowpass_64f(Ipp64f rFreq, Ipp64f ripple, int order, Ipp64f* pTaps, IppsIIRFilterType filterType,
                                Ipp8u* pBuffer)
{
    ChebyshevDesign design;
    const IppStatus status = designChebyshev(rFreq, ripple, order, filterType, pTaps, pBuffer, design);
    if (status != ippStsNoErr)
        return status;

    auto* polynomial = reinterpret_cast<std::complex<double>*>(pBuffer);
    for (int i = 0; i <= order; ++i)
        new (&polynomial[i]) std::complex<double>(i == 0 ? 1.0 : 0.0);
    for (int k = 0; k < order; ++k)
    {
        // Multiply in (1 - z / zk): coefficient i gains -z times coefficient i - 1.
        for (int i = k + 1; i >= 1; --i)
            polynomial[i] -= design.poles[k] * polynomial[i - 1];
    }

    double* b = pTaps;
    double* a = pTaps + order + 1;
    double denominatorAtDC = 0.0;
    for (int i = 0; i <= order; ++i)
    {
        a[i] = polynomial[i].real(); // conjugate pole pairs leave only rounding in the imaginary parts
        denominatorAtDC += a[i];
    }
    // The numerator (1 + 1/z)^order sums to 2^order at DC.
    const double gain = design.gainAtDC * denominatorAtDC / std::ldexp(1.0, order);
    double binomial = 1.0;
    for (int i = 0; i <= order; ++i)
    {
        b[i] = gain * binomial;
        binomial = binomial * (order - i) / (i + 1);
    }
    return ippStsNoErr;
}

IppStatus ippsIIRGenLowpassBiQuad_64f(Ipp64f rFreq, Ipp64f ripple, int order, Ipp64f* pTaps,
                                      IppsIIRFilterType filterType, Ipp8u* pBuffer)
{
    ChebyshevDesign design;
    const IppStatus status = designChebyshev(rFreq, ripple, order, filterType, pTaps, pBuffer, design);
    if (status != ippStsNoErr)
        return status;

    // The real pole of an odd order first, then the pairs from the widest to the sharpest
    // resonance (pole k = 0 lies nearest the unit circle), so no section sees a signal raised by
    // the resonances of those before it.
    double* taps = pTaps;
    if (order % 2 == 1)
    {
        const double pole = design.poles[order / 2].real();
        const double gain = (1.0 - pole) / 2.0; // (1 + 1/z) is 2 at DC
        const double section[6] = { gain, gain, 0.0, 1.0, -pole, 0.0 };
        for (double value : section)
            *taps++ = value;
    }
    for (int k = order / 2 - 1; k >= 0; --k)
    {
        const std::complex<double> pole = design.poles[k];
        const double a1 = -2.0 * pole.real();
        const double a2 = std::norm(pole);
        const double gain = (1.0 + a1 + a2) / 4.0; // (1 + 1/z)^2 is 4 at DC
        const double section[6] = { gain, 2.0 * gain, gain, 1.0, a1, a2 };
        for (double value : section)
            *taps++ = value;
    }
    for (int i = 0; i < 3; ++i)
        pTaps[i] *= design.gainAtDC;
    return ippStsNoErr;
}

IppStatus ippsIIRGetStateSize64f_32f(int order, int* pBufferSize)
{
    if (pBufferSize == nullptr)
        return ippStsNullPtrErr;
    if (!validOrder(order))
        return ippStsSizeErr;
    *pBufferSize = static_cast<int>(sizeof(IppsIIRState64f_32f));
    return ippStsNoErr;
}

IppStatus ippsIIRInit64f_32f(IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int order, const Ipp64f* pDlyLine,
                             Ipp8u* pBuf)
{
    if (ppState == nullptr || pTaps == nullptr || pBuf == nullptr)
        return ippStsNullPtrErr;
    if (!validOrder(order))
        return ippStsSizeErr;
    const double a0 = pTaps[order + 1];
    if (a0 == 0.0 || !std::isfinite(a0))
        return ippStsBadArgErr;

    auto* state = reinterpret_cast<IppsIIRState64f_32f*>(pBuf);
    state->tag = 0;
    state->order = order;
    state->sections = 0;
    for (int i = 0; i <= maximumOrder; ++i)
    {
        state->b[i] = i <= order ? pTaps[i] / a0 : 0.0;
        state->a[i] = i <= order ? pTaps[order + 1 + i] / a0 : 0.0;
    }
    for (int i = 0; i < maximumOrder; ++i)
        state->delay[i] = (pDlyLine != nullptr && i < order) ? pDlyLine[i] : 0.0;
    state->tag = stateTag;
    *ppState = state;
    return ippStsNoErr;
}

IppStatus ippsIIRGetStateSize64f_BiQuad_32f(int numBq, int* pBufferSize)
{
    if (pBufferSize == nullptr)
        return ippStsNullPtrErr;
    if (numBq < 1 || numBq > maximumSections)
        return ippStsSizeErr;
    *pBufferSize = static_cast<int>(sizeof(IppsIIRState64f_32f));
    return ippStsNoErr;
}

IppStatus ippsIIRInit64f_BiQuad_32f(IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int numBq,
                                    const Ipp64f* pDlyLine, Ipp8u* pBuf)
{
    if (ppState == nullptr || pTaps == nullptr || pBuf == nullptr)
        return ippStsNullPtrErr;
    if (numBq < 1 || numBq > maximumSections)
        return ippStsSizeErr;
    for (int i = 0; i < numBq; ++i)
    {
        const double a0 = pTaps[6 * i + 3];
        if (a0 == 0.0 || !std::isfinite(a0))
            return ippStsBadArgErr;
    }

    auto* state = reinterpret_cast<IppsIIRState64f_32f*>(pBuf);
    state->tag = 0;
    state->order = 0;
    state->sections = numBq;
    for (int i = 0; i < numBq; ++i)
    {
        const double* section = pTaps + 6 * i;
        for (int j = 0; j < 3; ++j)
        {
            state->sectionB[i][j] = section[j] / section[3];
            state->sectionA[i][j] = section[3 + j] / section[3];
        }
        for (int j = 0; j < 2; ++j)
            state->sectionDelay[i][j] = pDlyLine != nullptr ? pDlyLine[2 * i + j] : 0.0;
    }
    state->tag = stateTag;
    *ppState = state;
    return ippStsNoErr;
}

IppStatus ippsIIR64f_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState64f_32f* pState)
{
    if (pSrcDst == nullptr || pState == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    if (pState->tag != stateTag)
        return ippStsContextMatchErr;

    if (pState->sections > 0)
    {
        const int sections = pState->sections;
        for (int n = 0; n < len; ++n)
        {
            double x = pSrcDst[n];
            for (int i = 0; i < sections; ++i)
            {
                const double* b = pState->sectionB[i];
                const double* a = pState->sectionA[i];
                double* delay = pState->sectionDelay[i];
                const double y = b[0] * x + delay[0];
                delay[0] = b[1] * x - a[1] * y + delay[1];
                delay[1] = b[2] * x - a[2] * y;
                x = y;
            }
            pSrcDst[n] = static_cast<float>(x);
        }
        return ippStsNoErr;
    }

    const int order = pState->order;
    const double* b = pState->b;
    const double* a = pState->a;
    double* delay = pState->delay;
    for (int n = 0; n < len; ++n)
    {
        const double x = pSrcDst[n];
        const double y = b[0] * x + delay[0];
        for (int i = 0; i < order - 1; ++i)
            delay[i] = b[i + 1] * x - a[i + 1] * y + delay[i + 1];
        delay[order - 1] = b[order] * x - a[order] * y;
        pSrcDst[n] = static_cast<float>(y);
    }
    return ippStsNoErr;
}

} // extern "C"
