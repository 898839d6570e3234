#include <gtest/gtest.h>

#include <cstring>
#include <limits>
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
            ASSERT_EQ(io[static_cast<size_t>(i)], i < delay ? 0.0f : static_cast<float>(i - delay + 1))
                << delay << " @" << i;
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

// A line whose delay has settled runs a stretch at a time (a block copy on a whole number of
// samples); it must give what reading it sample by sample gives, bit for bit: zeros of either sign
// next to values of either sign, reads across the wrap, blocks longer than the line, delays near
// either end of it, and a glide that lands mid-block.
TEST(DelayLine, BlockCopyMatchesTheSampleBySampleRead)
{
    struct Case
    {
        int capacity;
        float firstDelay, laterDelay;
        float coef;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        { 100, 1, 1, 1.0f, { 1 } },
        { 100, 5, 5, 1.0f, { 64, 7, 333 } },
        { 100, 99, 99, 1.0f, { 512 } },
        { 37, 20, 3, 0.5f, { 5, 100, 1 } },         // glides from 20 to 3 and lands on it
        { 1000, 441.5f, 882, 0.01f, { 64, 2000 } }, // a fractional delay, then a glide to a whole one
        { 32768, 5120, 5120, 1.0f, { 512, 27648 } },
        { 144000, 441.3f, 441.3f, 1.0f, { 512, 1, 3000 } }, // settled between two samples
        { 500, 1.25f, 497.5f, 1.0f, { 300, 1000 } },        // near either end of the line
        { 20, 0.5f, 0.5f, 1.0f, { 64 } },                   // under a sample: read one by one
    };
    auto signal = Noise(60000, 1.0f, 11);
    for (size_t i = 0; i < signal.size(); i += 7)
        signal[i] = (i / 7) % 2 ? -0.0f : 0.0f;
    for (size_t i = 3; i < signal.size(); i += 13)
        signal[i] = -signal[i];

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", delays " << c.firstDelay << " then "
                                        << c.laterDelay);
        FractionalDelay fast(c.capacity), plain(c.capacity);
        for (auto* line : { &fast, &plain })
        {
            line->delaySmoother.coef = c.coef;
            line->SetDelay(c.firstDelay);
        }
        auto fastOut = signal, plainOut = signal;
        size_t blockIndex = 0;
        ForEachBlock(signal.size(), c.blocks, [&](size_t pos, int n) {
            if (blockIndex++ == 3)
            {
                fast.SetDelay(c.laterDelay);
                plain.SetDelay(c.laterDelay);
            }
            fast.ProcessInPlace(n, fastOut.data() + pos);
            plain.ProcessInPlaceBySample(n, plainOut.data() + pos);
        });
        EXPECT_EQ(fast.delaySmoother.current, c.laterDelay);
        EXPECT_EQ(fast.writeIndex, plain.writeIndex);
        EXPECT_FALSE(fast.delaySmoother.snap);
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_EQ(std::memcmp(&fastOut[i], &plainOut[i], sizeof(float)), 0)
                << "sample " << i << ": " << fastOut[i] << " against " << plainOut[i];
    }
}

// The block copy passes a value as it came even beside a slot that is not finite (the bypass copy
// holds the input as the host gave it), where the interpolation would spread it to its neighbour.
TEST(DelayLine, BlockCopyKeepsNeighboursOfANonFiniteSampleExact)
{
    BasicDelay line(64);
    line.SetDelayNow(10);
    std::vector<float> io = { 0.5f, std::numeric_limits<float>::quiet_NaN(), -0.25f,
                              0.0f, std::numeric_limits<float>::infinity(),  1.0f };
    const auto input = io;
    io.resize(20, 0.0f);
    line.ProcessInPlace(20, io.data());
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(std::memcmp(&io[10 + i], &input[i], sizeof(float)), 0) << i << ": " << io[10 + i];
}
