#pragma once

// The stand-in layer's one alignment, 64 bytes (a cache line, an AVX-512 register): of the blocks
// its allocator hands out, and of the arrays it lays out inside work buffers whose own alignment
// is the caller's.

#include <cstddef>
#include <cstdint>

namespace ippStandIn
{
constexpr std::size_t alignment = 64;

// A byte count rounded up to whole 64-byte blocks.
constexpr std::size_t alignUp(std::size_t bytes) { return (bytes + alignment - 1) / alignment * alignment; }

// The first 64-byte boundary at or after p.
template <typename T = unsigned char>
T* alignedStart(void* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<T*>((address + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1));
}
} // namespace ippStandIn
