#pragma once

// The cosines and sines of many angles in vector lanes, inside the room:
// the evaluation compiled for each instruction set, and the hook by which
// the tests and the bench choose one. cos_sin_many (cos_sin_many.hpp)
// rounds their pairs and is what the rest of the program calls.

#include <cstddef>
#include <cstdint>

#include "trig/cos_sin.hpp"
#include "trig/cos_sin_many.hpp"

namespace walk {

// The largest count one call of the evaluation below takes: one bit of the
// result for each angle.
inline constexpr std::size_t kMostLaneAngles = 64;

// The pairs of `count` angles, count a multiple of the lanes (2, 4 or 8) and at
// most kMostLaneAngles, each the same bits as cos_sin_double_double gives on
// the same processor. Bit i of the result is set when pair i has its
// cosine or its sine in doubt (rounding_in_doubt).
#if defined(WALK_COS_SIN_LANES)
// Two lanes, SSE2, Dekker's products: the baseline build's bits.
std::uint64_t cos_sin_pairs_sse2(const double* theta, std::size_t count, CosSinPair* pairs);
// The same angles rounded and split (cos_sin_many_split): bit i is set
// when angle i has its pair in doubt or its split undecided.
std::uint64_t cos_sin_split_sse2(const double* theta, std::size_t count, SplitCosSin* out);
#endif
#if defined(WALK_COS_SIN_AVX2_LANES)
// Four lanes, AVX2, fused multiply-add: the fused build's bits. Only where
// processor_features().avx2_fma.
std::uint64_t cos_sin_pairs_avx2_fma(const double* theta, std::size_t count, CosSinPair* pairs);
std::uint64_t cos_sin_split_avx2_fma(const double* theta, std::size_t count, SplitCosSin* out);
#endif

#if defined(WALK_COS_SIN_AVX512_LANES)
// Eight lanes, AVX-512, fused multiply-add: the fused build's bits. Only
// where processor_features().avx512_fma.
std::uint64_t cos_sin_pairs_avx512_fma(const double* theta, std::size_t count, CosSinPair* pairs);
std::uint64_t cos_sin_split_avx512_fma(const double* theta, std::size_t count, SplitCosSin* out);
#endif

// Which evaluation cos_sin_many uses.
enum class CosSinLanes {
    best,              // the fastest this processor runs
    eight_avx512_fma,  // cos_sin_pairs_avx512_fma
    four_avx2_fma,     // cos_sin_pairs_avx2_fma
    two_sse2,          // cos_sin_pairs_sse2
    scalar,            // cos_sin, one angle at a time
};

// Whether this build and processor can run `lanes`.
bool cos_sin_lanes_available(CosSinLanes lanes);

// For the tests and the bench: cos_sin_many takes `lanes` from now on
// (best, the default, once more restores the choice by the processor). An
// evaluation that is not available falls back to the scalar one.
void force_cos_sin_lanes(CosSinLanes lanes);

}  // namespace walk
