#pragma once

// Four vectors of four doubles as their columns: the rows of the table and
// the pairs in and out of the lanes of AVX2 and AVX-512. Only for source
// files compiled for AVX, and internal, as everything they compile must be
// (see cos_sin_lanes_avx2.cpp).

#include <immintrin.h>

#if !defined(__AVX__)
#error "transpose_avx.hpp is for sources compiled with AVX"
#endif

namespace walk {
namespace {

inline void transpose_four_by_four(const __m256d (&rows)[4], __m256d (&columns)[4]) {
    const __m256d low01 = _mm256_unpacklo_pd(rows[0], rows[1]);   // r0[0] r1[0] r0[2] r1[2]
    const __m256d high01 = _mm256_unpackhi_pd(rows[0], rows[1]);  // r0[1] r1[1] r0[3] r1[3]
    const __m256d low23 = _mm256_unpacklo_pd(rows[2], rows[3]);
    const __m256d high23 = _mm256_unpackhi_pd(rows[2], rows[3]);
    columns[0] = _mm256_permute2f128_pd(low01, low23, 0x20);
    columns[1] = _mm256_permute2f128_pd(high01, high23, 0x20);
    columns[2] = _mm256_permute2f128_pd(low01, low23, 0x31);
    columns[3] = _mm256_permute2f128_pd(high01, high23, 0x31);
}

}  // namespace
}  // namespace walk
