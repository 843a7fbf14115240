#include "platform/processor.hpp"

#if defined(WALK_CACHE_LINE_FLUSH)
#include <cpuid.h>
#endif

namespace walk {

ProcessorFeatures detect_processor_features() {
    ProcessorFeatures features;
#if defined(WALK_WIDE_CHUNKS)
    features.wide_chunks = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                           __builtin_cpu_supports("pclmul");
#endif
#if defined(WALK_WHOLE_CHUNKS)
    features.whole_chunks = features.wide_chunks && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
#endif
#if defined(WALK_COS_SIN_FMA_VARIANT)
    features.fma = __builtin_cpu_supports("fma");
#endif
#if defined(WALK_COS_SIN_AVX2_LANES)
    features.avx2_fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
#if defined(WALK_COS_SIN_AVX512_LANES)
    // The compiler's check of AVX-512 also asks whether the system saves
    // the wide registers and the masks on a switch of threads.
    features.avx512_fma = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                          __builtin_cpu_supports("fma");
#endif
#if defined(WALK_CACHE_LINE_FLUSH)
    // Asked of the processor itself: Clang's check knows no CLFLUSHOPT.
    // Leaf 7, subleaf 0, EBX bit 23.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    features.clflushopt = __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & (1u << 23)) != 0;
#endif
    return features;
}

}  // namespace walk
