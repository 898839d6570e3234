#include <gtest/gtest.h>

#include <vector>

#include "DelayLine.h"
#include "TestSignals.h"

TEST(DelayLine, IntegerDelaysReturnEarlierInputExactly)
{
    for (int delay : { 0, 1, 5, 99 })
    {
        FractionalDelay line(100);
        line.SetDelay(static_cast<float>(delay));
        auto io = Ramp(300, 1.0f);
        line.ProcessInPlace(300, io.data());
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(io[static_cast<size_t>(i)], i < delay ? 0.0f : static_cast<float>(i - delay + 1)) << delay << " @" << i;
    }
}

TEST(DelayLine, HalfSampleDelayIsTheMeanOfNeighbours)
{
    BasicDelay line(16);
    line.SetDelay(0.5f);
    auto io = Ramp(40, 1.0f);
    line.ProcessInPlace(40, io.data());
    EXPECT_EQ(io[0], 0.5f);
    for (size_t i = 1; i < 40; ++i)
        ASSERT_EQ(io[i], static_cast<float>(i) + 0.5f) << i; // mean of i and i + 1, across the wrap too
}

TEST(DelayLine, DelayAfterFirstReadGlidesAndLandsExactly)
{
    FractionalDelay line(1000);
    line.delaySmoother.coef = 0.01f;
    line.SetDelay(10.0f);
    float sample = 0.0f;
    line.ProcessInPlace(1, &sample);
    line.SetDelay(100.0f);
    line.ProcessInPlace(1, &sample);
    EXPECT_GT(line.delaySmoother.current, 10.0f);
    EXPECT_LT(line.delaySmoother.current, 100.0f);
    for (int i = 0; i < 20000 && line.delaySmoother.current != 100.0f; ++i)
        line.ProcessInPlace(1, &sample);
    EXPECT_EQ(line.delaySmoother.current, 100.0f);
}

TEST(DelayLine, DelaysOutsideTheLineAreIgnored)
{
    FractionalDelay line(64);
    line.SetDelay(10.0f);
    for (float bad : { 64.0f, 1.0e9f, -64.0f, -1.0e30f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        line.SetDelay(bad);
        EXPECT_EQ(line.delaySmoother.target, 10.0f) << bad;
    }
    line.SetDelay(63.0f);
    EXPECT_EQ(line.delaySmoother.target, 63.0f);
}

TEST(DelayLine, SetDelayNowSilencesTheSpanItWillRead)
{
    BasicDelay line(32);
    auto io = Ramp(50, 1.0f);
    line.ProcessInPlace(50, io.data());

    line.SetDelayNow(5);
    auto next = Ramp(10, 1.0f);
    line.ProcessInPlace(10, next.data());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(next[i], 0.0f) << i;
    for (size_t i = 5; i < 10; ++i)
        EXPECT_EQ(next[i], static_cast<float>(i - 5 + 1)) << i;
}

TEST(DelayLine, SetDelayNowOutOfRangeKeepsTargetButSnapsAndClears)
{
    BasicDelay line(32);
    line.SetDelayNow(4);
    for (int bad : { 32, -1, 1000 })
    {
        line.SetDelayNow(bad);
        EXPECT_EQ(line.delaySmoother.target, 4.0f);
        EXPECT_TRUE(line.delaySmoother.snap);
    }
}

TEST(DelayLine, NegativeDelayReadsTheSlotWrittenEarlierAroundTheRing)
{
    FractionalDelay line(8);
    line.SetDelay(-3.0f);
    auto io = Ramp(16, 1.0f);
    line.ProcessInPlace(16, io.data());
    // Reading 3 slots ahead of the write position reaches the input of 8 - 3 = 5 samples earlier.
    for (size_t i = 5; i < 16; ++i)
        EXPECT_EQ(io[i], static_cast<float>(i - 5 + 1)) << i;
}
