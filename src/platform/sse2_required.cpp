// platform: on 32-bit x86, a program built with -msse2 -mfpmath=sse (as the
// walk's builds are there, so that doubles round once) would stop at its
// first SSE2 instruction with an illegal instruction on a processor that
// lacks SSE2 (a Pentium III, an Athlon XP, a Geode). This file asks the
// processor first and, without SSE2, says so and exits 1.
//
// It must itself run no SSE2 instruction, and run before any other code of
// the program does: CMakeLists.txt compiles it with -mno-sse2 and links it
// into walk and walk-path only where it added -msse2, and the check is a
// constructor of the highest priority a program may give (101), which the
// C runtime calls before every other constructor of the program and before
// main. The C library and libstdc++ of a 32-bit x86 system are built
// without SSE2, so nothing before it needs SSE2 either. It uses no library
// call that might: the name is measured by hand, and write and _exit are
// plain system calls.

#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__)) && defined(__linux__)

#include <cerrno>
#include <cpuid.h>
#include <cstddef>
#include <unistd.h>

namespace {

bool processor_has_sse2() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE2) != 0;
}

void write_all(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    while (length > 0) {
        ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

__attribute__((constructor(101))) void require_sse2() {
    if (processor_has_sse2()) return;
    // "walk" or "walk-path", as the program was started.
    write_all(program_invocation_short_name);
    write_all(": this processor lacks SSE2, which this 32-bit x86 build needs "
              "(a Pentium 4, an Athlon 64 or any later x86)\n");
    _exit(1);
}

}  // namespace

#endif
