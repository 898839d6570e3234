// Polyphase resampling with a Kaiser-windowed sinc.
//
// An output sample at input position t (input index i sits at position i) is
//     sum over i of src[i] * scale * h(scale * (t - i)) * w((t - i) / support)
// where scale = min(1, factor) stretches the filter when the rate goes down, h(u) = rollf *
// sinc(rollf * u) is the ideal low-pass with its cut-off at rollf times the Nyquist frequency (unit
// gain at DC), and w is the Kaiser window with parameter alpha over |x| <= support, lowered to
// reach 0 at its ends. The support
// is half the window in input samples, window / (2 * scale), rounded down to whole samples: a
// caller that keeps (int)(window / 2 * max(1 / factor, 1)) + 1 samples of history on either side of
// the positions it asks for then never needs a sample it does not have.
//
// The resampler spec holds h and w as tables (nStep points per unit of u, and as many over the window's
// normalised half-length) read with linear interpolation; neither depends on the factor, which is
// given per call.

#include "ipps.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr std::uint32_t specTag = 0x52535031u;

// Zeroth-order modified Bessel function of the first kind, by its power series (converges for all
// arguments; alpha is a small number).
double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double quarterSquare = 0.25 * x * x;
    for (int k = 1; k < 200; ++k)
    {
        term *= quarterSquare / (static_cast<double>(k) * static_cast<double>(k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// Table points: nStep per unit over half the window, plus two so that interpolation at the very
// end of the range reads inside the table.
long long tablePoints(float window, int nStep) { return static_cast<long long>(std::ceil(0.5 * window * nStep)) + 2; }

bool validShape(float window, int nStep)
{
    return std::isfinite(window) && window >= 1.0f && window <= 4096.0f && nStep >= 1 && nStep <= 4096;
}

float interpolate(const float* table, double position)
{
    const auto index = static_cast<long long>(position);
    const float fraction = static_cast<float>(position - static_cast<double>(index));
    return table[index] + fraction * (table[index + 1] - table[index]);
}
} // namespace

struct IppsResamplingPolyphase_32f
{
    std::uint32_t tag;
    float window;
    int nStep;
    int points; // entries in each of the two tables that follow the header: h at u = k / nStep,
                // then w at v = k / (points - 2)
};

namespace
{
const float* lowPassTable(const IppsResamplingPolyphase_32f* spec) { return reinterpret_cast<const float*>(spec + 1); }
const float* kaiserTable(const IppsResamplingPolyphase_32f* spec) { return lowPassTable(spec) + spec->points; }
} // namespace

extern "C" {

IppStatus ippsResamplePolyphaseGetSize_32f(Ipp32f window, int nStep, int* pSize, IppHintAlgorithm hint)
{
    (void)hint;
    if (pSize == nullptr)
        return ippStsNullPtrErr;
    if (!validShape(window, nStep))
        return ippStsSizeErr;
    const long long bytes = static_cast<long long>(sizeof(IppsResamplingPolyphase_32f)) + 64
                            + 2 * tablePoints(window, nStep) * static_cast<long long>(sizeof(float));
    *pSize = static_cast<int>(bytes);
    return ippStsNoErr;
}

IppStatus ippsResamplePolyphaseInit_32f(Ipp32f window, int nStep, Ipp32f rollf, Ipp32f alpha,
                                        IppsResamplingPolyphase_32f* pSpec, IppHintAlgorithm hint)
{
    (void)hint;
    if (pSpec == nullptr)
        return ippStsNullPtrErr;
    if (!validShape(window, nStep))
        return ippStsSizeErr;
    if (!(rollf > 0.0f && rollf <= 1.0f) || !(alpha >= 0.0f && alpha <= 100.0f))
        return ippStsBadArgErr;

    const int points = static_cast<int>(tablePoints(window, nStep));
    pSpec->tag = 0;
    pSpec->window = window;
    pSpec->nStep = nStep;
    pSpec->points = points;
    auto* lowPass = reinterpret_cast<float*>(pSpec + 1);
    auto* kaiser = lowPass + points;

    const double cutoff = rollf;
    for (int k = 0; k < points; ++k)
    {
        const double u = static_cast<double>(k) / nStep;
        const double x = M_PI * cutoff * u;
        lowPass[k] = static_cast<float>(k == 0 ? cutoff : cutoff * std::sin(x) / x);
    }

    // The window is lowered by its edge value (1 / I0(alpha), about -60 dB for alpha 9) so that the
    // kernel reaches exactly 0 at the support: a tap that lands right on the edge then contributes
    // nothing whichever side of it rounding puts the position.
    const double edge = 1.0;
    const double centre = besselI0(alpha);
    const double normalisation = centre > edge ? 1.0 / (centre - edge) : 1.0;
    const int last = points - 2; // v = 1 at this index; the extra point repeats the edge
    for (int k = 0; k < points; ++k)
    {
        const double v = k >= last ? 1.0 : static_cast<double>(k) / last;
        const double lowered = besselI0(alpha * std::sqrt(1.0 - v * v)) - (centre > edge ? edge : 0.0);
        kaiser[k] = static_cast<float>(lowered * normalisation);
    }

    pSpec->tag = specTag;
    return ippStsNoErr;
}

IppStatus ippsResamplePolyphase_32f(const Ipp32f* pSrc, int len, Ipp32f* pDst, Ipp64f factor, Ipp32f norm,
                                    Ipp64f* pTime, int* pOutlen, const IppsResamplingPolyphase_32f* pSpec)
{
    if (pSrc == nullptr || pDst == nullptr || pTime == nullptr || pOutlen == nullptr || pSpec == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    if (pSpec->tag != specTag)
        return ippStsContextMatchErr;
    if (!(factor > 0.0 && std::isfinite(factor)) || !std::isfinite(*pTime) || *pTime < 0.0)
        return ippStsBadArgErr;

    const double scale = factor < 1.0 ? factor : 1.0;
    const double support = std::floor(0.5 * pSpec->window / scale);
    const double step = 1.0 / factor;
    // Table coordinates: u = scale * |x| at nStep points per unit, v = |x| / support.
    const double lowPassPerSample = scale * pSpec->nStep;
    const double kaiserPerSample = support > 0.0 ? (pSpec->points - 2) / support : 0.0;
    const float gain = static_cast<float>(scale) * norm;
    const float* lowPass = lowPassTable(pSpec);
    const float* kaiser = kaiserTable(pSpec);

    double t = *pTime;
    const double end = t + len;
    int count = 0;
    while (t < end)
    {
        const auto first = static_cast<long long>(std::ceil(t - support));
        const auto last = static_cast<long long>(std::floor(t + support));
        float sum = 0.0f;
        for (long long i = first; i <= last; ++i)
        {
            const double distance = std::fabs(t - static_cast<double>(i));
            const float weight = interpolate(lowPass, distance * lowPassPerSample)
                                 * interpolate(kaiser, distance * kaiserPerSample);
            sum += pSrc[i] * weight;
        }
        pDst[count++] = sum * gain;
        t += step;
    }

    *pTime = t;
    *pOutlen = count;
    return ippStsNoErr;
}

} // extern "C"
