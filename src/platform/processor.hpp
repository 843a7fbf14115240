#pragma once

// platform: what this processor can do, asked once per run. Every part of
// the program that has a copy compiled for newer processors asks here, and
// nowhere else. Also in this room: zeroed memory from the system
// (zeroed_pages.hpp), the system's own reason for a failed call
// (system_error.hpp), how many processors the process may run on
// (usable_processors.hpp), short sleeps that wake on time
// (fine_sleeps.hpp), and cache lines dropped from every cache
// (cache_lines.hpp). This room uses no other room.
//
// On x86-64 with GCC or Clang these pieces are compiled again for newer
// processors and picked at run time, giving the same bits faster:
// - the walk's loop, with chunks of text classified by AVX2 compares
//   (WALK_WIDE_CHUNKS, compiled for WALK_WIDE_CHUNKS_TARGET), and a third
//   time for AVX-512 with byte permutes, which convert all of a chunk's
//   numbers at once (WALK_WHOLE_CHUNKS, for WALK_WHOLE_CHUNKS_TARGET);
// - the cosine and sine, with fused multiply-add (WALK_COS_SIN_FMA_VARIANT,
//   which the build defines where it compiles that copy);
// - the cosines and sines of many angles, in four AVX2 lanes with fused
//   multiply-add (WALK_COS_SIN_AVX2_LANES, likewise), or eight of AVX-512
//   (WALK_COS_SIN_AVX512_LANES);
// - the flush of many cache lines at once (CLFLUSHOPT, in cache_lines.cpp).

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define WALK_WIDE_CHUNKS 1
// AVX2 and BMI2 (most x86-64 processors made since 2015; all of them also
// have BMI1, POPCNT and the carry-less multiply).
#define WALK_WIDE_CHUNKS_TARGET gnu::target("avx2,bmi,bmi2,popcnt,pclmul")
#endif

#if defined(WALK_WIDE_CHUNKS) && !defined(_WIN32)
// AVX-512 with the byte permutes and compresses (VBMI and VBMI2: Intel's
// from Ice Lake, AMD's from Zen 4), on top of the wide chunks' set. Not for
// Windows: its GCC does not align the stack for the 64-byte spills.
#define WALK_WHOLE_CHUNKS 1
#define WALK_WHOLE_CHUNKS_TARGET \
    gnu::target("avx2,bmi,bmi2,popcnt,pclmul,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")
#endif

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
// Every x86-64 processor flushes a cache line (CLFLUSH, part of SSE2);
// most made since 2015 also flush many at once (CLFLUSHOPT).
#define WALK_CACHE_LINE_FLUSH 1
#endif

namespace walk {

struct ProcessorFeatures {
    bool wide_chunks = false;   // runs the WALK_WIDE_CHUNKS_TARGET copy
    bool whole_chunks = false;  // runs the WALK_WHOLE_CHUNKS_TARGET copy
    bool fma = false;           // runs the fused multiply-add cosine and sine
    bool avx2_fma = false;      // runs the four-lane cosines and sines (AVX2 and fma)
    bool avx512_fma = false;    // runs the eight-lane ones (AVX-512 F and DQ, and fma)
    bool clflushopt = false;    // flushes cache lines without waiting on each (cache_lines.cpp)
};

// Asks the processor; processor_features() calls it once.
ProcessorFeatures detect_processor_features();

// This processor's features, found on the first call and kept. Inline: the
// cosine and sine ask on every call, and a call here would cost more than
// the check of the guard.
inline const ProcessorFeatures& processor_features() {
    static const ProcessorFeatures features = detect_processor_features();
    return features;
}

}  // namespace walk
