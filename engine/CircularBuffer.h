#pragma once

// A fixed-capacity ring of samples with one writer and one reader on the same thread.
//
// The write index may rest at `size` after a Write that ends exactly at the end of the storage; the
// next Write then starts again from slot 0. Reading copies `count` samples but consumes only
// `advance` of them, so a reader can look at a whole frame and step on by one hop. Every copy,
// addition and clearing is done in at most two contiguous pieces, the part up to the end of the
// storage first. All index arithmetic is unsigned 32-bit; callers keep every count and advance at
// most `size` and fewer than `size` samples unread (a full ring reads as empty).

#include "IPPWrapper.h"

#include <cstdint>
#include <cstring>
#include <vector>

template <typename T>
class CircularBuffer
{
public:
    explicit CircularBuffer(unsigned capacity) : data(capacity, T(0)), size(capacity) {}

    // Appends count samples at the write index, overwriting whatever is there.
    void Write(const T* src, unsigned count)
    {
        if (writeIndex + count <= size)
        {
            copy(src, data.data() + writeIndex, count);
            writeIndex = writeIndex + count;
        }
        else
        {
            const std::uint32_t first = size - writeIndex;
            copy(src, data.data() + writeIndex, first);
            copy(src + first, data.data(), count - first);
            writeIndex = count - first;
        }
    }

    // Adds count samples into the slots from the write index on, then moves on by advance.
    void OverlapAdd(const T* src, unsigned count, unsigned advance)
    {
        OverlapAddWith(count, advance, [src](T* dst, std::uint32_t offset, std::uint32_t length) {
            IPP::AddInPlace(static_cast<int>(length), src + offset, dst);
        });
    }

    // As OverlapAdd, with the adding done by add(dst, offset, length) on each piece of the count
    // slots from the write index on: the slots at dst take samples offset to offset + length - 1.
    template <typename AddPiece>
    void OverlapAddWith(unsigned count, unsigned advance, AddPiece&& add)
    {
        if (writeIndex + count <= size)
        {
            add(data.data() + writeIndex, 0u, count);
        }
        else
        {
            const std::uint32_t first = size - writeIndex;
            add(data.data() + writeIndex, 0u, first);
            add(data.data(), first, count - first);
        }
        writeIndex = writeIndex + advance;
        if (writeIndex >= size)
            writeIndex = writeIndex - size;
    }

    std::uint32_t GetAvailable() const
    {
        if (writeIndex >= readIndex)
            return writeIndex - readIndex;
        return writeIndex - readIndex + size;
    }

    // Copies count samples from the read index on, then consumes advance of them (clearing their
    // slots when zeroOnRead is set, so the overlap-add of later frames starts from silence).
    void Read(T* dst, unsigned count, unsigned advance)
    {
        if (readIndex + count <= size)
        {
            copy(data.data() + readIndex, dst, count);
        }
        else
        {
            const std::uint32_t first = size - readIndex;
            copy(data.data() + readIndex, dst, first);
            copy(data.data(), dst + first, count - first);
        }

        consume(advance);
    }

    // As Read followed by multiplying dst[i] by weights[i], in one pass over the samples.
    void ReadWeighted(T* dst, const T* weights, unsigned count, unsigned advance)
    {
        if (readIndex + count <= size)
        {
            IPP::Mul(static_cast<int>(count), data.data() + readIndex, weights, dst);
        }
        else
        {
            const std::uint32_t first = size - readIndex;
            IPP::Mul(static_cast<int>(first), data.data() + readIndex, weights, dst);
            IPP::Mul(static_cast<int>(count - first), data.data(), weights + first, dst + first);
        }
        consume(advance);
    }

    std::uint32_t writeIndex = 0;
    std::uint32_t readIndex = 0;
    std::vector<T> data;
    std::uint32_t size;
    bool zeroOnRead = false;

private:
    // Moves the read index on by advance, clearing the slots it passes when zeroOnRead is set.
    void consume(unsigned advance)
    {
        if (advance != 0 && zeroOnRead)
        {
            if (readIndex + advance <= size)
            {
                IPP::Zero(static_cast<int>(advance), data.data() + readIndex);
            }
            else
            {
                const std::uint32_t first = size - readIndex;
                IPP::Zero(static_cast<int>(first), data.data() + readIndex);
                IPP::Zero(static_cast<int>(advance - first), data.data());
            }
        }

        readIndex = readIndex + advance;
        if (readIndex >= size)
            readIndex = readIndex - size;
    }

    static void copy(const T* src, T* dst, std::uint32_t count)
    {
        if (count != 0)
            std::memcpy(dst, src, static_cast<std::size_t>(count) * sizeof(T));
    }
};
