#include "RealtimeProbe.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include <cxxabi.h>
#include <elf.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#    define SORROWMILL_PROBE_USES_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#    if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#        define SORROWMILL_PROBE_USES_SANITIZER_HOOKS 1
#    endif
#endif

#if SORROWMILL_PROBE_USES_SANITIZER_HOOKS
// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#endif

namespace RealtimeProbe
{
namespace
{
// Plain thread-locals of the executable: reached through the thread pointer, never through an
// allocation, so the interposed functions can use them safely.
thread_local bool armed = false;
thread_local bool insideProbe = false;
thread_local Findings* current = nullptr;

// Address ranges of the watched functions; written only while no thread is armed.
struct AddressRange
{
    std::uintptr_t begin;
    std::uintptr_t end;
};
constexpr int maxRanges = 16;
AddressRange watchedRanges[maxRanges];
int numWatchedRanges = 0;

// A call counts when no function is watched, or when a watched function is on its stack. The stack is
// recorded without letting the recording itself be counted.
struct Caller
{
    void* frames[Findings::maxFrames];
    int depth = 0;
    bool counts = false;
};

bool CaptureCaller(Caller& caller)
{
    insideProbe = true;
    caller.depth = backtrace(caller.frames, Findings::maxFrames);
    insideProbe = false;

    caller.counts = numWatchedRanges == 0;
    for (int i = 0; i < caller.depth && !caller.counts; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(caller.frames[i]);
        for (int r = 0; r < numWatchedRanges; ++r)
            caller.counts = caller.counts || (address >= watchedRanges[r].begin && address < watchedRanges[r].end);
    }
    return caller.counts;
}

// Whether this call counts: the thread is armed, the call is not the probe's own, and it comes
// from a watched function (the caller's stack is then recorded).
bool Counts(Caller& caller) { return armed && !insideProbe && current != nullptr && CaptureCaller(caller); }

// Plain copies into fixed arrays: the interposed functions use these too.
void KeepStack(void* const* fromFrames, int fromDepth, void** frames, int& depth)
{
    std::memcpy(frames, fromFrames, sizeof(void*) * Findings::maxFrames);
    depth = fromDepth;
}

void AddMutex(Findings& findings, const void* mutex)
{
    for (int i = 0; i < findings.distinctMutexes; ++i)
        if (findings.mutexes[i] == mutex)
            return;
    if (findings.distinctMutexes < Findings::maxMutexes)
        findings.mutexes[findings.distinctMutexes++] = mutex;
}

void NoteAllocation()
{
    Caller caller;
    if (!Counts(caller))
        return;
    if (current->allocations++ == 0)
        KeepStack(caller.frames, caller.depth, current->allocationStack, current->allocationStackDepth);
}

void NoteDeallocation()
{
    Caller caller;
    if (!Counts(caller))
        return;
    if (current->deallocations++ == 0 && current->allocations == 0)
        KeepStack(caller.frames, caller.depth, current->allocationStack, current->allocationStackDepth);
}

void NoteLock(const void* mutex)
{
    Caller caller;
    if (!Counts(caller))
        return;
    if (current->locks++ == 0)
        KeepStack(caller.frames, caller.depth, current->lockStack, current->lockStackDepth);
    AddMutex(*current, mutex);
}

// backtrace() loads the unwinder on its first call, which allocates: done once before any arming.
struct WarmUp
{
    WarmUp()
    {
        void* frames[4];
        backtrace(frames, 4);
#if SORROWMILL_PROBE_USES_SANITIZER_HOOKS
        __sanitizer_install_malloc_and_free_hooks([](const volatile void*, std::size_t) { NoteAllocation(); },
                                                  [](const volatile void* p) {
                                                      if (p != nullptr)
                                                          NoteDeallocation();
                                                  });
#endif
    }
} warmUp;

std::string DescribeFrame(void* address)
{
    Dl_info info{};
    char line[512];
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
    {
        std::snprintf(line, sizeof line, "    %p\n", address);
        return line;
    }

    const char* module = std::strrchr(info.dli_fname, '/');
    module = module != nullptr ? module + 1 : info.dli_fname;
    const auto offset = static_cast<const char*>(address) - static_cast<const char*>(info.dli_fbase);

    std::string symbol = "?";
    if (info.dli_sname != nullptr)
    {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        symbol = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
        std::free(demangled);
    }
    std::snprintf(line, sizeof line, "    %s+0x%tx  %s\n", module, offset, symbol.c_str());
    return line;
}

std::string DescribeStack(const char* what, void* const* frames, int depth)
{
    std::string text = std::string(what) + ":\n";
    for (int i = 0; i < depth; ++i)
        text += DescribeFrame(frames[i]);
    return text;
}
} // namespace

std::string Findings::Describe() const
{
    std::string text;
    if (allocationStackDepth > 0)
        text += DescribeStack("first allocation or release", allocationStack, allocationStackDepth);
    if (lockStackDepth > 0)
        text += DescribeStack("first lock", lockStack, lockStackDepth);
    return text;
}

namespace
{
thread_local Findings scopeFindings;
}

namespace
{
struct LoadedObject
{
    std::string path;
    std::uintptr_t base;
};

std::vector<LoadedObject> LoadedObjectsNamed(const char* fragment)
{
    struct Search
    {
        const char* fragment;
        std::vector<LoadedObject> found;
    } search{ fragment, {} };

    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& state = *static_cast<Search*>(data);
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, state.fragment) != nullptr)
                state.found.push_back({ info->dlpi_name, static_cast<std::uintptr_t>(info->dlpi_addr) });
            return 0;
        },
        &search);
    return search.found;
}

// A file mapped read-only for as long as this lives.
class MappedFile
{
public:
    explicit MappedFile(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info
        {
        };
        if (fstat(fd, &info) == 0 && info.st_size > 0)
        {
            void* mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED)
            {
                bytes = static_cast<const char*>(mapped);
                size = static_cast<std::size_t>(info.st_size);
            }
        }
        close(fd);
    }

    ~MappedFile()
    {
        if (bytes != nullptr)
            munmap(const_cast<char*>(bytes), size);
    }

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* bytes = nullptr;
    std::size_t size = 0;
};

// The functions of an ELF shared object's full symbol table whose demangled names start with the
// prefix, as offsets from the object's load address. Only names that mention the prefix's first
// component (the class) are demangled.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> FunctionsInSymbolTable(const std::string& path,
                                                                              const std::string& prefix)
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    const MappedFile file(path);
    if (file.size < sizeof(Elf64_Ehdr))
        return ranges;

    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.bytes);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_shoff + std::size_t{ header->e_shnum } * sizeof(Elf64_Shdr) > file.size)
        return ranges;

    const std::string component = prefix.substr(0, prefix.find("::"));
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.bytes + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_SYMTAB || sections[i].sh_link >= header->e_shnum)
            continue;
        const auto& strings = sections[sections[i].sh_link];
        if (sections[i].sh_offset + sections[i].sh_size > file.size || strings.sh_offset + strings.sh_size > file.size)
            continue;

        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.bytes + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t s = 0; s < count; ++s)
        {
            if (ELF64_ST_TYPE(symbols[s].st_info) != STT_FUNC || symbols[s].st_size == 0
                || symbols[s].st_name >= strings.sh_size)
                continue;
            const char* name = file.bytes + strings.sh_offset + symbols[s].st_name;
            if (std::strstr(name, component.c_str()) == nullptr)
                continue;
            int status = 0;
            char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
            const bool matches = std::string(status == 0 && demangled != nullptr ? demangled : name).rfind(prefix, 0)
                                 == 0;
            std::free(demangled);
            if (matches)
                ranges.emplace_back(symbols[s].st_value, symbols[s].st_value + symbols[s].st_size);
        }
    }
    return ranges;
}
} // namespace

int WatchFunctions(const char* moduleFragment, const char* functionPrefix)
{
    int found = 0;
    for (const auto& object : LoadedObjectsNamed(moduleFragment))
        for (const auto& [begin, end] : FunctionsInSymbolTable(object.path, functionPrefix))
            if (found < maxRanges)
                watchedRanges[found++] = { object.base + begin, object.base + end };
    numWatchedRanges = found;
    return found;
}

Scope::Scope()
{
    scopeFindings = Findings{};
    current = &scopeFindings;
    armed = true;
}

Scope::~Scope()
{
    armed = false;
    current = nullptr;
}

const Findings& Scope::Seen() const { return scopeFindings; }

void Accumulate(Findings& total, const Findings& seen)
{
    if (total.allocationStackDepth == 0 && seen.allocationStackDepth > 0)
        KeepStack(seen.allocationStack, seen.allocationStackDepth, total.allocationStack, total.allocationStackDepth);
    if (total.lockStackDepth == 0 && seen.lockStackDepth > 0)
        KeepStack(seen.lockStack, seen.lockStackDepth, total.lockStack, total.lockStackDepth);
    total.allocations += seen.allocations;
    total.deallocations += seen.deallocations;
    total.locks += seen.locks;
    for (int i = 0; i < seen.distinctMutexes; ++i)
        AddMutex(total, seen.mutexes[i]);
}

// The functions a dynamically loaded plug-in binds to are the ones the global symbol lookup
// finds; these checks call exactly those.
namespace
{
// Counts everything while it lives, whatever functions are watched.
struct WatchEverything
{
    WatchEverything() : saved(numWatchedRanges) { numWatchedRanges = 0; }
    ~WatchEverything() { numWatchedRanges = saved; }
    int saved;
};
} // namespace

bool AllocatorIsWatched()
{
    WatchEverything everything;
    using Malloc = void* (*)(std::size_t);
    using Free = void (*)(void*);
    const auto globalMalloc = reinterpret_cast<Malloc>(dlsym(RTLD_DEFAULT, "malloc"));
    const auto globalFree = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "free"));
    if (globalMalloc == nullptr || globalFree == nullptr)
        return false;

    std::uint64_t seen = 0;
    {
        Scope scope;
        globalFree(globalMalloc(24));
        seen = scope.Seen().allocations + scope.Seen().deallocations;
    }
    return seen == 2;
}

bool LocksAreWatched()
{
    WatchEverything everything;
    using Lock = int (*)(pthread_mutex_t*);
    const auto globalLock = reinterpret_cast<Lock>(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"));
    if (globalLock == nullptr)
        return false;

    static pthread_mutex_t mutex;
    static const bool initialised = pthread_mutex_init(&mutex, nullptr) == 0;
    if (!initialised)
        return false;
    std::uint64_t seen = 0;
    {
        Scope scope;
        globalLock(&mutex);
        pthread_mutex_unlock(&mutex);
        seen = scope.Seen().locks;
    }
    return seen == 1;
}
} // namespace RealtimeProbe

// ---------------------------------------------------------------------------------------------
// The interposed C functions. The allocator's forward to the C library's own entry points, which
// glibc exports under these names for exactly this purpose; the mutex functions to whatever
// definition follows ours.

namespace
{
// The next definition after ours in the lookup order: the C library's, or the sanitizer's
// interceptor in front of it. Looked up on first use, since shared objects' constructors lock
// mutexes before this file's static initialisers run.
using MutexFunction = int (*)(pthread_mutex_t*);

MutexFunction NextDefinition(std::atomic<MutexFunction>& cache, const char* name)
{
    auto function = cache.load(std::memory_order_relaxed);
    if (function == nullptr)
    {
        function = reinterpret_cast<MutexFunction>(dlsym(RTLD_NEXT, name));
        cache.store(function, std::memory_order_relaxed);
    }
    return function;
}

std::atomic<MutexFunction> nextLock{ nullptr };
std::atomic<MutexFunction> nextTrylock{ nullptr };
} // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    RealtimeProbe::NoteLock(mutex);
    return NextDefinition(nextLock, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    RealtimeProbe::NoteLock(mutex);
    return NextDefinition(nextTrylock, "pthread_mutex_trylock")(mutex);
}

#if !SORROWMILL_PROBE_USES_SANITIZER_HOOKS
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
    RealtimeProbe::NoteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    RealtimeProbe::NoteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
    RealtimeProbe::NoteAllocation();
    return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
    if (pointer != nullptr)
        RealtimeProbe::NoteDeallocation();
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    RealtimeProbe::NoteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    RealtimeProbe::NoteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    RealtimeProbe::NoteAllocation();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *result = pointer;
    return 0;
}
#endif
} // extern "C"
