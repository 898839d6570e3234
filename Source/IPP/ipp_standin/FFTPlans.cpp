#include "FFTPlans.h"

#include <array>
#include <atomic>
#include <mutex>

namespace ippStandIn
{
namespace
{
// FFTW_ESTIMATE: at 4096 points FFTW_MEASURE finds a pair about 15 % faster (some 1.5 us per
// frame) but spends about half a second timing candidates, which would stall the first
// prepareToPlay; the heuristic plan is made in well under a millisecond.
constexpr unsigned planningFlags = FFTW_ESTIMATE;

struct PublishedPlans
{
    std::atomic<fftwf_plan> forward{ nullptr };
    std::atomic<fftwf_plan> inverse{ nullptr };
};

class PlanCache
{
public:
    // The cache is made when the library loads, before any plan of ours: FFTW's planner takes its
    // lock from here on, for every caller in the process.
    PlanCache() { fftwf_make_planner_thread_safe(); }

    ~PlanCache()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& entry : plans)
        {
            if (auto* plan = entry.forward.exchange(nullptr))
                fftwf_destroy_plan(plan);
            if (auto* plan = entry.inverse.exchange(nullptr))
                fftwf_destroy_plan(plan);
        }
    }

    RealPlans make(int order)
    {
        std::lock_guard<std::mutex> lock(mutex);
        PublishedPlans& entry = plans[static_cast<std::size_t>(order)];
        if (entry.forward.load() != nullptr && entry.inverse.load() != nullptr)
            return find(order);

        const int n = 1 << order;
        // The planner may overwrite its arrays, so it gets aligned arrays of its own.
        float* real = fftwf_alloc_real(static_cast<std::size_t>(n));
        fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        if (real != nullptr && spectrum != nullptr)
        {
            if (entry.forward.load() == nullptr)
                entry.forward.store(fftwf_plan_dft_r2c_1d(n, real, spectrum, planningFlags), std::memory_order_release);
            if (entry.inverse.load() == nullptr)
                entry.inverse.store(fftwf_plan_dft_c2r_1d(n, spectrum, real, planningFlags), std::memory_order_release);
        }
        fftwf_free(real);
        fftwf_free(spectrum);
        return find(order);
    }

    RealPlans find(int order) const
    {
        const PublishedPlans& entry = plans[static_cast<std::size_t>(order)];
        RealPlans found;
        found.forward = entry.forward.load(std::memory_order_acquire);
        found.inverse = entry.inverse.load(std::memory_order_acquire);
        if (found.forward == nullptr || found.inverse == nullptr)
            return {};
        return found;
    }

private:
    std::mutex mutex;
    std::array<PublishedPlans, maximumFFTOrder + 1> plans{};
};

PlanCache& planCache()
{
    static PlanCache cache;
    return cache;
}

// Constructed when the library loads, so that a first lookup on the audio thread never runs the
// guarded initialisation of a function-local static.
PlanCache& cacheAtLoad = planCache();
} // namespace

RealPlans makeRealPlans(int order)
{
    if (order < 1 || order > maximumFFTOrder)
        return {};
    return planCache().make(order);
}

RealPlans findRealPlans(int order)
{
    if (order < 1 || order > maximumFFTOrder)
        return {};
    return planCache().find(order);
}

bool alignedForPlans(const float* p) { return fftwf_alignment_of(const_cast<float*>(p)) == 0; }
} // namespace ippStandIn
