// The stand-in's allocator: 64-byte aligned blocks from the C library, refused for sizes of zero
// or less and for byte counts that do not fit a signed 32-bit int.

#include "Alignment.h"
#include "ipps.h"

#include <climits>
#include <cstdlib>

namespace
{
void* allocateBytes(long long bytes)
{
    if (bytes <= 0 || bytes > INT_MAX)
        return nullptr;
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(ippStandIn::alignment, ippStandIn::alignUp(static_cast<std::size_t>(bytes)));
}
} // namespace

extern "C" {

void* ippMalloc(int length) { return allocateBytes(length); }
void ippFree(void* ptr) { std::free(ptr); }
void ippsFree(void* ptr) { std::free(ptr); }

Ipp8u* ippsMalloc_8u(int len) { return static_cast<Ipp8u*>(allocateBytes(len)); }

Ipp32f* ippsMalloc_32f(int len)
{
    return static_cast<Ipp32f*>(allocateBytes(static_cast<long long>(len) * static_cast<long long>(sizeof(Ipp32f))));
}

Ipp64f* ippsMalloc_64f(int len)
{
    return static_cast<Ipp64f*>(allocateBytes(static_cast<long long>(len) * static_cast<long long>(sizeof(Ipp64f))));
}

} // extern "C"
