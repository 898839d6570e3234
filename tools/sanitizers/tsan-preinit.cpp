// Linked into every executable of a clang build with ThreadSanitizer. Clang's shared
// ThreadSanitizer runtime starts in its own initialiser, which runs after those of the libraries it
// depends on, but libstdc++'s initialiser already calls the runtime's interceptors and crashes
// there. The static runtime, and clang's shared AddressSanitizer runtime, start from the
// executable's pre-initialisers, which run before any library's; this entry does the same.

extern "C" void __tsan_init();

__attribute__((section(".preinit_array"), used)) static void (*sorrowmillTsanPreinit)() = __tsan_init;
