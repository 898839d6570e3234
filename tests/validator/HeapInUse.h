#pragma once

#include <cstddef>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#    define SORROWMILL_HEAP_IS_THE_SANITIZERS 1
#elif defined(__has_feature)
#    if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#        define SORROWMILL_HEAP_IS_THE_SANITIZERS 1
#    endif
#endif

#if SORROWMILL_HEAP_IS_THE_SANITIZERS
// Under AddressSanitizer and ThreadSanitizer the heap is the sanitizer's (GCC ships no header for
// this call).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Validator
{
// Bytes the process holds on the heap (mapped blocks included), for leak checks over many
// editor openings.
inline std::size_t HeapInUse()
{
#if SORROWMILL_HEAP_IS_THE_SANITIZERS
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
} // namespace Validator
