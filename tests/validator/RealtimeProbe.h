#pragma once

#include <cstdint>
#include <string>

// Watches one thread for heap traffic and lock acquisitions while it runs the audio path.
//
// The test executable interposes the C allocator (malloc, calloc, realloc, free and the aligned
// variants) and pthread_mutex_lock / pthread_mutex_trylock. A plug-in loaded as a shared object
// calls them through the process's symbol table, so its allocations (operator new included, which
// ends in malloc) and its locks reach the interposed functions too. They count only on a thread
// that has armed the probe, and only while it is armed; every other call passes straight through.
// Under AddressSanitizer or ThreadSanitizer, which own the allocator, the sanitizer's allocation
// hooks count instead.
namespace RealtimeProbe
{
// What one armed stretch saw.
struct Findings
{
    std::uint64_t allocations = 0;
    std::uint64_t deallocations = 0;
    std::uint64_t locks = 0;

    // The first few distinct mutexes locked, in order of first use.
    static constexpr int maxMutexes = 4;
    const void* mutexes[maxMutexes] = {};
    int distinctMutexes = 0;

    // Where the first allocation and the first lock came from (return addresses, innermost first).
    static constexpr int maxFrames = 24;
    void* allocationStack[maxFrames] = {};
    int allocationStackDepth = 0;
    void* lockStack[maxFrames] = {};
    int lockStackDepth = 0;

    // The two stacks as text (module and symbol of each frame), for failure messages.
    std::string Describe() const;
};

// Arms the probe on the calling thread for its lifetime; nesting is not supported.
class Scope
{
public:
    Scope();
    ~Scope();

    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // What has been seen so far in this scope.
    const Findings& Seen() const;
};

// Counts only calls made with one of the given functions on the stack: for a hosted plug-in, its
// processor's audio callbacks, so that neither the host's side of each call nor the format
// wrapper's code around the callback counts. The functions are looked up by the start of their
// demangled names in the symbol tables of the loaded objects whose paths contain
// `moduleFragment`. Call after loading the plug-in; returns how many functions are watched.
// Without watched functions every call counts.
int WatchFunctions(const char* moduleFragment, const char* functionPrefix);

// Adds everything seen by `scope` so far to `total` (counts summed, mutexes and first stacks kept).
void Accumulate(Findings& total, const Findings& seen);

// False when the interposition is not in effect (for instance when another tool owns the
// allocator), in which case the findings stay empty; the tests check this first.
bool AllocatorIsWatched();
bool LocksAreWatched();
} // namespace RealtimeProbe
