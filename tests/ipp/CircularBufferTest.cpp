// The ring buffer: the write index resting at the end of the storage, reads, clearings and
// overlap-adds split around the end, zeroOnRead, and the rotator's two uses.

#include "CircularBuffer.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CircularBuffer, StartsEmptyAndZeroed)
{
    CircularBuffer<float> ring(6);
    EXPECT_EQ(ring.writeIndex, 0u);
    EXPECT_EQ(ring.readIndex, 0u);
    EXPECT_EQ(ring.size, 6u);
    EXPECT_FALSE(ring.zeroOnRead);
    EXPECT_EQ(ring.data, std::vector<float>(6, 0.0f));
    EXPECT_EQ(ring.GetAvailable(), 0u);
}

TEST(CircularBuffer, WriteEndingAtTheEndLeavesTheIndexAtSize)
{
    CircularBuffer<float> ring(8);
    ring.readIndex = 3;
    const auto block = Ramp(8, 1.0f);
    ring.Write(block.data(), 8);
    EXPECT_EQ(ring.writeIndex, 8u);
    EXPECT_EQ(ring.GetAvailable(), 5u); // size - readIndex

    // The next Write starts at slot 0.
    const std::vector<float> more = { -1.0f, -2.0f };
    ring.Write(more.data(), 2);
    EXPECT_EQ(ring.writeIndex, 2u);
    EXPECT_EQ(ring.data, (std::vector<float>{ -1, -2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(ring.GetAvailable(), 7u);
}

TEST(CircularBuffer, WriteWrapsAroundAndOverwritesUnreadSamples)
{
    CircularBuffer<float> ring(5);
    const auto first = Ramp(4, 1.0f);
    ring.Write(first.data(), 4);
    const auto second = Ramp(3, 10.0f);
    ring.Write(second.data(), 3); // slot 4, then slots 0 and 1
    EXPECT_EQ(ring.writeIndex, 2u);
    EXPECT_EQ(ring.data, (std::vector<float>{ 11, 12, 3, 4, 10 }));
}

TEST(CircularBuffer, AvailableCountsAcrossTheEnd)
{
    struct Case
    {
        std::uint32_t writeIndex, readIndex, expected;
    };
    const Case cases[] = {
        { 0, 0, 0 }, { 5, 5, 0 }, { 7, 2, 5 }, { 2, 7, 5 }, { 10, 0, 10 }, { 10, 9, 1 }, { 0, 9, 1 }
    };
    CircularBuffer<float> ring(10);
    for (const auto& c : cases)
    {
        ring.writeIndex = c.writeIndex;
        ring.readIndex = c.readIndex;
        EXPECT_EQ(ring.GetAvailable(), c.expected) << c.writeIndex << " " << c.readIndex;
    }
}

TEST(CircularBuffer, ReadSplitsAtTheEndAndConsumesOnlyTheAdvance)
{
    for (bool zeroOnRead : { false, true })
    {
        CircularBuffer<float> ring(8);
        ring.data = Ramp(8, 1.0f); // 1..8
        ring.zeroOnRead = zeroOnRead;
        ring.readIndex = 6;
        ring.writeIndex = 5;

        std::vector<float> dst(5, -1.0f);
        ring.Read(dst.data(), 5, 3); // copies slots 6, 7, 0, 1, 2; consumes 6, 7, 0
        EXPECT_EQ(dst, (std::vector<float>{ 7, 8, 1, 2, 3 }));
        EXPECT_EQ(ring.readIndex, 1u);
        if (zeroOnRead)
            EXPECT_EQ(ring.data, (std::vector<float>{ 0, 2, 3, 4, 5, 6, 0, 0 }));
        else
            EXPECT_EQ(ring.data, Ramp(8, 1.0f));
    }
}

TEST(CircularBuffer, WeightedReadIsAReadFollowedByAMultiplication)
{
    // Weights 1, 10, 100, ... show which slot met which weight across the split at the end.
    const std::vector<float> weights = { 1, 10, 100, 1000, 10000 };
    for (bool zeroOnRead : { false, true })
    {
        CircularBuffer<float> plain(8), weighted(8);
        for (auto* ring : { &plain, &weighted })
        {
            ring->data = Ramp(8, 1.0f);
            ring->zeroOnRead = zeroOnRead;
            ring->readIndex = 6;
            ring->writeIndex = 5;
        }
        std::vector<float> expected(5), dst(5, -1.0f);
        plain.Read(expected.data(), 5, 3);
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] *= weights[i];

        weighted.ReadWeighted(dst.data(), weights.data(), 5, 3);
        EXPECT_EQ(dst, (std::vector<float>{ 7, 80, 100, 2000, 30000 }));
        EXPECT_EQ(dst, expected);
        EXPECT_EQ(weighted.readIndex, plain.readIndex);
        EXPECT_EQ(weighted.data, plain.data) << "zeroOnRead " << zeroOnRead;
    }
}

TEST(CircularBuffer, ClearingFollowsTheAdvanceNotTheCount)
{
    CircularBuffer<float> ring(8);
    ring.data = Ramp(8, 1.0f);
    ring.zeroOnRead = true;
    ring.readIndex = 2;

    std::vector<float> dst(1);
    ring.Read(dst.data(), 1, 4); // copies one sample, clears four slots
    EXPECT_EQ(dst[0], 3.0f);
    EXPECT_EQ(ring.data, (std::vector<float>{ 1, 2, 0, 0, 0, 0, 7, 8 }));
    EXPECT_EQ(ring.readIndex, 6u);

    ring.Read(dst.data(), 1, 2); // advance reaching the end exactly wraps the index to 0
    EXPECT_EQ(ring.readIndex, 0u);
    EXPECT_EQ(ring.data, (std::vector<float>{ 1, 2, 0, 0, 0, 0, 0, 0 }));
}

TEST(CircularBuffer, EmptyReadChangesNothing)
{
    CircularBuffer<float> ring(4);
    ring.data = { 1, 2, 3, 4 };
    ring.zeroOnRead = true;
    ring.readIndex = 3;
    ring.writeIndex = 1;
    std::vector<float> dst(4, -5.0f);
    ring.Read(dst.data(), 0, 0);
    EXPECT_EQ(dst, std::vector<float>(4, -5.0f));
    EXPECT_EQ(ring.readIndex, 3u);
    EXPECT_EQ(ring.data, (std::vector<float>{ 1, 2, 3, 4 }));
}

TEST(CircularBuffer, OverlapAddWrapsAndKeepsTheWriteIndexInside)
{
    CircularBuffer<float> ring(8);
    ring.data = std::vector<float>(8, 100.0f);
    ring.writeIndex = 6;
    const auto frame = Ramp(4, 1.0f);
    ring.OverlapAdd(frame.data(), 4, 2); // slots 6, 7, then 0, 1
    EXPECT_EQ(ring.data, (std::vector<float>{ 103, 104, 100, 100, 100, 100, 101, 102 }));
    EXPECT_EQ(ring.writeIndex, 0u); // 6 + 2 reaches the size and wraps

    ring.OverlapAdd(frame.data(), 4, 1);
    EXPECT_EQ(ring.data, (std::vector<float>{ 104, 106, 103, 104, 100, 100, 101, 102 }));
    EXPECT_EQ(ring.writeIndex, 1u);
}

TEST(CircularBuffer, RotatorOutputRingStartsWithItsLatencyReady)
{
    CircularBuffer<float> ring(8 * 4096);
    ring.zeroOnRead = true;
    ring.readIndex = 27648;
    EXPECT_EQ(ring.GetAvailable(), 5120u);
}

TEST(CircularBuffer, OverlapAddOfHannFramesReadsOutInOrder)
{
    // The rotator's output ring in miniature (N = 8, hop = 2): frames of ones overlap-added one
    // hop apart sum to N / hop once four frames cover a slot; the ring starts N + hop behind.
    const unsigned n = 8, hop = 2;
    CircularBuffer<float> ring(8 * n);
    ring.zeroOnRead = true;
    ring.readIndex = 8 * n - (n + hop);
    const std::vector<float> frame(n, 1.0f);

    std::vector<float> out;
    for (int f = 0; f < 40; ++f)
    {
        ring.OverlapAdd(frame.data(), n, hop);
        std::vector<float> block(hop);
        ASSERT_GE(ring.GetAvailable(), hop);
        ring.Read(block.data(), hop, hop);
        out.insert(out.end(), block.begin(), block.end());
    }
    // First N + hop samples are the initial silence; then the sum rises 1, 2, 3 per hop and
    // settles at 4.
    for (unsigned i = 0; i < n + hop; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(out[n + hop], 1.0f);
    EXPECT_EQ(out[n + 2 * hop], 2.0f);
    EXPECT_EQ(out[n + 3 * hop], 3.0f);
    for (std::size_t i = n + 4 * hop; i < out.size(); ++i)
        ASSERT_EQ(out[i], 4.0f) << i;
}

TEST(CircularBuffer, InputFifoHandsOutFramesOneHopApart)
{
    // Blocks of odd sizes go in; frames of N come out every hop, continuing across the end.
    const unsigned n = 8, hop = 2;
    CircularBuffer<float> fifo(20);
    float next = 0.0f;
    float expectedFrameStart = 0.0f;
    for (unsigned blockSize : { 3u, 7u, 1u, 11u, 5u, 9u, 2u, 13u })
    {
        const auto block = Ramp(blockSize, next);
        next += (float)blockSize;
        fifo.Write(block.data(), blockSize);
        while (fifo.GetAvailable() >= n)
        {
            std::vector<float> frame(n);
            fifo.Read(frame.data(), n, hop);
            ASSERT_EQ(frame, Ramp(n, expectedFrameStart));
            expectedFrameStart += (float)hop;
        }
        EXPECT_LT(fifo.GetAvailable(), n);
    }
    EXPECT_GT(expectedFrameStart, 20.0f); // went round the ring more than once
}
