// The cosine and sine in eight lanes of AVX-512, with fused multiply-add:
// the same operations in the same order as the four AVX2 lanes
// (cos_sin_lanes_avx2.cpp) and the scalar build for such processors
// (cos_sin_fma.cpp), so the same bits, twice as many at a time on a
// processor whose vector units are 512 bits wide.
//
// Compiled with -mavx512f -mavx512dq -mfma, and used only where the
// processor has all three and the system saves the wide registers: as in
// cos_sin_fma.cpp, nothing here may have external linkage but the entry
// point below, and nothing here may call an inline function of the
// standard library; the test lanes512_object_defines_only_its_entry checks
// the object file.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "trig/cos_sin_lanes.hpp"
#include "trig/evaluate_cos_sin_lanes.hpp"
#include "trig/transpose_avx.hpp"

#if !defined(__AVX512F__) || !defined(__AVX512DQ__) || !defined(__FMA__)
#error "cos_sin_lanes_avx512.cpp must be compiled with -mavx512f -mavx512dq -mfma"
#endif

namespace walk {
namespace {

struct Avx512FmaLanes {
    static constexpr int kWidth = 8;
    static constexpr bool kHasBlend = true;
    typedef double Double __attribute__((vector_size(64)));
    typedef std::uint64_t Bits __attribute__((vector_size(64)));
    typedef std::int64_t Mask __attribute__((vector_size(64)));
    typedef std::int32_t Index __attribute__((vector_size(32)));

    // two_prod's error in one fused multiply-add: fma(a, b, -product).
    static Double product_error(Double a, Double b, Double product) {
        return (Double)_mm512_fmsub_pd((__m512d)a, (__m512d)b, (__m512d)product);
    }

    // Rows of four doubles at `row` of `table`, as four vectors of columns:
    // each half of the lanes as in the four lanes, then joined.
    static void columns_of_rows(const double* table, Index row, Double (&columns)[4]) {
        __m256d low[4];
        __m256d high[4];
        const __m256d low_rows[4] = {_mm256_loadu_pd(table + 4 * row[0]), _mm256_loadu_pd(table + 4 * row[1]),
                                     _mm256_loadu_pd(table + 4 * row[2]), _mm256_loadu_pd(table + 4 * row[3])};
        const __m256d high_rows[4] = {_mm256_loadu_pd(table + 4 * row[4]), _mm256_loadu_pd(table + 4 * row[5]),
                                      _mm256_loadu_pd(table + 4 * row[6]), _mm256_loadu_pd(table + 4 * row[7])};
        transpose_four_by_four(low_rows, low);
        transpose_four_by_four(high_rows, high);
        for (int i = 0; i < 4; ++i) columns[i] = __builtin_shufflevector(low[i], high[i], 0, 1, 2, 3, 4, 5, 6, 7);
    }

    static void store_pairs(Double cos_hi, Double cos_lo, Double sin_hi, Double sin_lo, CosSinPair* out) {
        const Double columns[4] = {cos_hi, cos_lo, sin_hi, sin_lo};
        const __m256d low[4] = {__builtin_shufflevector(columns[0], columns[0], 0, 1, 2, 3),
                                __builtin_shufflevector(columns[1], columns[1], 0, 1, 2, 3),
                                __builtin_shufflevector(columns[2], columns[2], 0, 1, 2, 3),
                                __builtin_shufflevector(columns[3], columns[3], 0, 1, 2, 3)};
        const __m256d high[4] = {__builtin_shufflevector(columns[0], columns[0], 4, 5, 6, 7),
                                 __builtin_shufflevector(columns[1], columns[1], 4, 5, 6, 7),
                                 __builtin_shufflevector(columns[2], columns[2], 4, 5, 6, 7),
                                 __builtin_shufflevector(columns[3], columns[3], 4, 5, 6, 7)};
        __m256d rows[4];
        transpose_four_by_four(low, rows);
        for (int i = 0; i < 4; ++i) _mm256_storeu_pd(&out[i].cos.hi, rows[i]);
        transpose_four_by_four(high, rows);
        for (int i = 0; i < 4; ++i) _mm256_storeu_pd(&out[4 + i].cos.hi, rows[i]);
    }

    // Per lane: where `mask` is set `if_set`, else `if_clear` (by the
    // mask's top bit; masks here are all ones or all zeros).
    static Double blend(Mask mask, Double if_set, Double if_clear) {
        return (Double)_mm512_mask_blend_pd(_mm512_movepi64_mask((__m512i)mask), (__m512d)if_clear,
                                            (__m512d)if_set);
    }

    static unsigned lanes_set(Mask mask) { return static_cast<unsigned>(_mm512_movepi64_mask((__m512i)mask)); }

    // Eight directions, split, as eight records of SplitCosSin (24 bytes
    // each): the rests as floats (exact), each pair of them in the middle
    // eight bytes of its record; then three vectors of records, each a
    // permute of two of the three columns and a masked permute of the third.
    static void store_split(Double cos_high, Double cos_rest, Double sin_high, Double sin_rest, SplitCosSin* out) {
        // (The masked and zero-extending forms: GCC 12 warns of the plain
        // ones' undefined vectors.)
        const __m256 cos_floats = _mm512_maskz_cvtpd_ps(0xFF, (__m512d)cos_rest);
        const __m256 sin_floats = _mm512_maskz_cvtpd_ps(0xFF, (__m512d)sin_rest);
        // The unpacks leave the rests of records 0 1 4 5 and 2 3 6 7.
        typedef double Quarter __attribute__((vector_size(32)));
        const auto low = (Quarter)_mm256_unpacklo_ps(cos_floats, sin_floats);
        const auto high = (Quarter)_mm256_unpackhi_ps(cos_floats, sin_floats);
        const __m512d rests = (__m512d)__builtin_shufflevector(low, high, 0, 1, 4, 5, 2, 3, 6, 7);
        // Record r takes qwords 3r (cos_high: H), 3r + 1 (rests: R) and 3r + 2
        // (sin_high: S): H0 R0 S0 H1 R1 S1 H2 R2, S2 H3 R3 S3 H4 R4 S4 H5,
        // R5 S5 H6 R6 S6 H7 R7 S7. In the first permutes 0-7 pick from H and
        // 8-15 from S; the masked ones put R's in.
        const __m512i first_hs = _mm512_setr_epi64(0, 0, 8, 1, 0, 9, 2, 0);
        const __m512i second_hs = _mm512_setr_epi64(10, 3, 0, 11, 4, 0, 12, 5);
        const __m512i third_hs = _mm512_setr_epi64(0, 13, 6, 0, 14, 7, 0, 15);
        const __m512i first_r = _mm512_setr_epi64(0, 0, 0, 0, 1, 0, 0, 2);
        const __m512i second_r = _mm512_setr_epi64(0, 0, 3, 0, 0, 4, 0, 0);
        const __m512i third_r = _mm512_setr_epi64(5, 0, 0, 6, 0, 0, 7, 0);
        const __m512d h = (__m512d)cos_high;
        const __m512d s = (__m512d)sin_high;
        const __m512d first = _mm512_mask_permutexvar_pd(_mm512_permutex2var_pd(h, first_hs, s), 0b10010010, first_r, rests);
        const __m512d second = _mm512_mask_permutexvar_pd(_mm512_permutex2var_pd(h, second_hs, s), 0b00100100, second_r, rests);
        const __m512d third = _mm512_mask_permutexvar_pd(_mm512_permutex2var_pd(h, third_hs, s), 0b01001001, third_r, rests);
        double* to = &out[0].cos_high;
        _mm512_storeu_pd(to, first);
        _mm512_storeu_pd(to + 8, second);
        _mm512_storeu_pd(to + 16, third);
    }

    static Double load(const double* from) { return (Double)_mm512_loadu_pd(from); }
};

}  // namespace

std::uint64_t cos_sin_pairs_avx512_fma(const double* theta, std::size_t count, CosSinPair* pairs) {
    return cos_sin_pairs_in_lanes<Avx512FmaLanes>(theta, count, pairs);
}

std::uint64_t cos_sin_split_avx512_fma(const double* theta, std::size_t count, SplitCosSin* out) {
    return cos_sin_split_in_lanes<Avx512FmaLanes>(theta, count, out);
}

}  // namespace walk
