#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Limiter.h"
#include "OnePoleSmoother.h"
#include "TestSignals.h"

TEST(OnePoleCoefficient, TimeConstantsInSamples)
{
    struct Case
    {
        int samples;
        float expected;
    };
    for (const auto& c : { Case{ 1, 0.63212055f }, Case{ 440, 0.0022701465f }, Case{ 8820, 0.00011337225f },
                           Case{ 14685, 6.8094378e-05f }, Case{ 0, 1.0f }, Case{ -5, 1.0f } })
        EXPECT_FLOAT_EQ(OnePoleCoefficient(c.samples), c.expected) << c.samples;
}

TEST(OnePoleSmoother, FirstTargetWhileSnappedIsTakenAtOnce)
{
    OnePoleSmoother s;
    s.coef = 0.01f;
    s.SetTarget(0.7f);
    EXPECT_EQ(s.Next(), 0.7f);
    EXPECT_FALSE(s.snap);

    // Later targets are approached, then landed on exactly.
    s.SetTarget(0.2f);
    const float first = s.Next();
    EXPECT_GT(first, 0.2f);
    EXPECT_LT(first, 0.7f);
    int steps = 0;
    while (s.Next() != 0.2f && steps < 100000)
        ++steps;
    EXPECT_LT(steps, 100000);
    EXPECT_EQ(s.current, 0.2f);
}

TEST(OnePoleSmoother, DecayToZeroNeverTurnsSubnormal)
{
    OnePoleSmoother s;
    s.coef = 0.0022701465f;
    s.SetTarget(1.0f);
    s.Next();
    s.SetTarget(0.0f);
    for (int i = 0; i < 200000; ++i)
    {
        const float v = s.Next();
        ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << i;
        if (v == 0.0f)
            return;
    }
    FAIL() << "never reached 0";
}

TEST(OnePoleSmoother, SnapToTargetSetsSnapAndCurrent)
{
    OnePoleSmoother s;
    s.SetTarget(0.5f);
    s.Next();
    s.target = 0.9f;
    s.SnapToTarget();
    EXPECT_TRUE(s.snap);
    EXPECT_EQ(s.current, 0.9f);
}

TEST(Limiter, LookaheadPerSampleRate)
{
    struct Case
    {
        double rate;
        uint32_t lookahead;
        uint32_t effective;
    };
    for (const auto& c : { Case{ 44100, 44, 44 }, Case{ 48000, 48, 48 }, Case{ 88200, 88, 88 }, Case{ 96000, 96, 96 },
                           Case{ 176400, 176, 128 }, Case{ 192000, 192, 128 } })
    {
        Limiter limiter(c.rate, 128);
        EXPECT_EQ(limiter.lookahead, c.lookahead) << c.rate;
        EXPECT_EQ(limiter.EffectiveLookahead(), c.effective) << c.rate;
    }
}

TEST(Limiter, CoefficientsAt44k1)
{
    Limiter limiter(44100.0, 128);
    EXPECT_NEAR(limiter.attackCoef, 0.044338, 1e-6);
    EXPECT_NEAR(limiter.releaseCoef, 0.0030189, 1e-7);
    EXPECT_EQ(limiter.threshold, 0.8413951396942139);
}

TEST(Limiter, QuietInputPassesExactlyDelayed)
{
    for (double rate : { 44100.0, 192000.0 })
    {
        Limiter limiter(rate, 128);
        const uint32_t delay = limiter.EffectiveLookahead();
        std::vector<float> input(2000);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.84f * std::sin(0.05f * static_cast<float>(i));

        for (size_t i = 0; i < input.size(); ++i)
        {
            const float y = limiter.ProcessSample(input[i]);
            const float expected = i < delay ? 0.0f : input[i - delay];
            ASSERT_EQ(y, expected) << rate << " sample " << i;
        }
    }
}

TEST(Limiter, LoneFullScaleSampleIsReducedNotClipped)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        Limiter limiter(rate, 128);
        const uint32_t delay = limiter.EffectiveLookahead();
        for (int i = 0; i < 1000; ++i)
            limiter.ProcessSample(0.0f);
        float out = 0.0f;
        for (uint32_t i = 0; i <= delay; ++i)
            out = limiter.ProcessSample(i == 0 ? 1.0f : 0.0f);
        EXPECT_NEAR(out, 0.859f, 0.002f) << rate;
    }
}

TEST(Limiter, SteadyFullScaleSettlesAtThreshold)
{
    Limiter limiter(48000.0, 128);
    float out = 0.0f;
    for (int i = 0; i < 48000; ++i)
        out = limiter.ProcessSample(1.0f);
    EXPECT_NEAR(out, 0.84139514f, 1e-6f);
}

TEST(Limiter, PeakHeldForLookaheadPlusOneAt192k)
{
    Limiter limiter(192000.0, 128);
    limiter.ProcessSample(1.0f);
    for (int i = 0; i < 192; ++i)
    {
        limiter.ProcessSample(0.0f);
        ASSERT_EQ(limiter.heldPeak, 1.0) << i;
    }
    limiter.ProcessSample(0.0f);
    EXPECT_EQ(limiter.heldPeak, limiter.threshold);
}

TEST(Limiter, ResetRestoresTheFreshState)
{
    Limiter limiter(44100.0, 128);
    for (int i = 0; i < 100; ++i)
        limiter.ProcessSample(1.0f);
    limiter.Reset();
    EXPECT_EQ(limiter.envelope, 0.84139514f);
    EXPECT_EQ(limiter.heldPeak, limiter.threshold);
    EXPECT_EQ(limiter.writeIndex, 0u);
    for (uint32_t i = 0; i < limiter.EffectiveLookahead(); ++i)
        EXPECT_EQ(limiter.ProcessSample(0.5f), 0.0f);
}

TEST(Limiter, BelowOneKilohertzPassesTheCurrentSample)
{
    // The look-ahead rounds to 0 and no limiter latency is reported: nothing may be delayed.
    Limiter limiter(900.0, 128);
    EXPECT_EQ(limiter.EffectiveLookahead(), 0u);
    EXPECT_EQ(limiter.ProcessSample(0.25f), 0.25f);
    EXPECT_EQ(limiter.ProcessSample(-0.5f), -0.5f);
}

// The attack keeps its 0.5 ms where the whole millisecond of look-ahead fits the ring; where the
// ring caps the look-ahead, its time constant is half the capped look-ahead, as it is at 96 kHz.
TEST(Limiter, AttackPerSampleRate)
{
    struct Case
    {
        double rate;
        double timeConstantInSamples;
    };
    for (const auto& c : { Case{ 44100, 22.05 }, Case{ 48000, 24 }, Case{ 96000, 48 }, Case{ 128000, 64 },
                           Case{ 176400, 64 }, Case{ 192000, 64 }, Case{ 384000, 64 } })
    {
        Limiter limiter(c.rate, 128);
        EXPECT_NEAR(limiter.attackCoef, 1.0 - std::exp(-1.0 / c.timeConstantInSamples), 1e-6) << c.rate;
    }
}

// Bursts of noise peaking at three times full scale after silence (the chain's mix of the main
// and the two Aether copies reaches such levels) leave the limiter below full scale at every rate.
// Up to 96 kHz these are the peaks the 0.5 ms attack has always given; from 176.4 kHz up, where
// the ring caps the look-ahead, they stay as low.
TEST(Limiter, LoudBurstPeaksPerSampleRate)
{
    struct Case
    {
        double rate;
        float peak;
    };
    for (const auto& c : { Case{ 44100, 0.928037465f }, Case{ 48000, 0.927765727f }, Case{ 88200, 0.928365231f },
                           Case{ 96000, 0.927091718f }, Case{ 176400, 0.916127563f }, Case{ 192000, 0.913693905f },
                           Case{ 352800, 0.893095493f }, Case{ 384000, 0.889944255f } })
    {
        Limiter limiter(c.rate, 128);
        const auto noise = Noise(400000, 3.0f, 21);
        float peak = 0.0f;
        for (size_t i = 0; i < noise.size(); ++i)
        {
            const bool inBurst = (i / 300) % 10 == 9; // 300 samples of noise after 2700 of silence
            peak = std::max(peak, std::fabs(limiter.ProcessSample(inBurst ? noise[i] : 0.0f)));
        }
        EXPECT_EQ(peak, c.peak) << c.rate;
    }
}

// Blocks that come while the limiter rests run as a scaled, delayed copy, and the two channels'
// limiters run side by side; the result and every later sample must be those of the
// sample-by-sample path, whatever the block sizes and however the signal moves between quiet and
// loud (the envelope can rest a few steps above the threshold after a release, with a gain just
// below 1).
TEST(Limiter, BlocksGiveTheSampleBySampleResult)
{
    auto signal = Noise(40000, 0.3f, 11);
    for (std::size_t i = 5000; i < 5400; ++i)
        signal[i] *= 4.0f; // a loud stretch, then quiet again long enough to release and rest
    for (std::size_t i = 20000; i < 20003; ++i)
        signal[i] = 1.5f;
    signal[30000] = -0.0f;
    signal[30001] = 0.84139514f; // exactly the threshold
    // The other channel is loud where the first is quiet, and the other way round.
    auto other = Noise(40000, 0.3f, 12);
    for (std::size_t i = 12000; i < 14000; ++i)
        other[i] *= 3.5f;

    for (double rate : { 44100.0, 192000.0, 384000.0 })
        for (const std::vector<int>& sizes : { std::vector<int>{ 1 }, { 64 }, { 127, 128, 129, 300 }, { 4096 } })
        {
            Limiter bySample(rate, 128), otherBySample(rate, 128);
            auto expected = signal;
            for (auto& x : expected)
                x = bySample.ProcessSample(x);
            auto otherExpected = other;
            for (auto& x : otherExpected)
                x = otherBySample.ProcessSample(x);

            Limiter byBlock(rate, 128), pairFirst(rate, 128), pairSecond(rate, 128);
            auto actual = signal;
            auto pairActual = signal;
            auto otherActual = other;
            ForEachBlock(actual.size(), sizes, [&](std::size_t start, int n) {
                byBlock.ProcessBlock(n, actual.data() + start);
                Limiter::ProcessBlocks(pairFirst, pairActual.data() + start, pairSecond, otherActual.data() + start, n);
            });
            const auto bytes = expected.size() * sizeof(float);
            ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), bytes)) << rate << " Hz, first block " << sizes[0];
            ASSERT_EQ(0, std::memcmp(expected.data(), pairActual.data(), bytes))
                << rate << " Hz, first block " << sizes[0];
            ASSERT_EQ(0, std::memcmp(otherExpected.data(), otherActual.data(), bytes))
                << rate << " Hz, first block " << sizes[0];
            EXPECT_EQ(byBlock.holdCounter, bySample.holdCounter);
            EXPECT_EQ(byBlock.envelope, bySample.envelope);
        }
}
