// The cosine and sine in four lanes of AVX2, with fused multiply-add, as in
// the scalar build for such processors (cos_sin_fma.cpp), so the same
// bits.
//
// Compiled with -mavx2 -mfma, and used only where the processor has both:
// as in cos_sin_fma.cpp, nothing here may have external linkage but the
// entry point below, and nothing here may call an inline function of the
// standard library; the test lanes_object_defines_only_its_entry checks the
// object file.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "trig/cos_sin_lanes.hpp"
#include "trig/evaluate_cos_sin_lanes.hpp"
#include "trig/transpose_avx.hpp"

#if !defined(__AVX2__) || !defined(__FMA__)
#error "cos_sin_lanes_avx2.cpp must be compiled with -mavx2 -mfma"
#endif

namespace walk {
namespace {

struct Avx2FmaLanes {
    static constexpr int kWidth = 4;
    static constexpr bool kHasBlend = true;
    typedef double Double __attribute__((vector_size(32)));
    typedef std::uint64_t Bits __attribute__((vector_size(32)));
    typedef std::int64_t Mask __attribute__((vector_size(32)));
    typedef std::int32_t Index __attribute__((vector_size(16)));

    // two_prod's error in one fused multiply-add: fma(a, b, -product).
    static Double product_error(Double a, Double b, Double product) {
        return (Double)_mm256_fmsub_pd((__m256d)a, (__m256d)b, (__m256d)product);
    }

    // Rows of four doubles at `row` of `table`, as four vectors of columns:
    // four loads and a transpose, cheaper than four gathers.
    static void columns_of_rows(const double* table, Index row, Double (&columns)[4]) {
        const __m256d rows[4] = {_mm256_loadu_pd(table + 4 * row[0]), _mm256_loadu_pd(table + 4 * row[1]),
                                 _mm256_loadu_pd(table + 4 * row[2]), _mm256_loadu_pd(table + 4 * row[3])};
        __m256d transposed[4];
        transpose_four_by_four(rows, transposed);
        for (int i = 0; i < 4; ++i) columns[i] = (Double)transposed[i];
    }

    static void store_pairs(Double cos_hi, Double cos_lo, Double sin_hi, Double sin_lo, CosSinPair* out) {
        const __m256d columns[4] = {(__m256d)cos_hi, (__m256d)cos_lo, (__m256d)sin_hi, (__m256d)sin_lo};
        __m256d rows[4];
        transpose_four_by_four(columns, rows);
        for (int i = 0; i < 4; ++i) _mm256_storeu_pd(&out[i].cos.hi, rows[i]);
    }

    // Per lane: where `mask` is set `if_set`, else `if_clear` (by the
    // mask's top bit; masks here are all ones or all zeros).
    static Double blend(Mask mask, Double if_set, Double if_clear) {
        return (Double)_mm256_blendv_pd((__m256d)if_clear, (__m256d)if_set, (__m256d)mask);
    }

    static unsigned lanes_set(Mask mask) { return static_cast<unsigned>(_mm256_movemask_pd((__m256d)mask)); }

    // Four directions, split, as four records of SplitCosSin (24 bytes
    // each): the rests as floats (exact), each pair of them in the middle
    // eight bytes of its record; then the three vectors of records, each
    // lane moved to its place and blended.
    static void store_split(Double cos_high, Double cos_rest, Double sin_high, Double sin_rest, SplitCosSin* out) {
        const __m128 cos_floats = _mm256_cvtpd_ps((__m256d)cos_rest);
        const __m128 sin_floats = _mm256_cvtpd_ps((__m256d)sin_rest);
        const __m256d rests = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_castps_pd(_mm_unpacklo_ps(cos_floats, sin_floats))),
                                                   _mm_castps_pd(_mm_unpackhi_ps(cos_floats, sin_floats)), 1);
        const __m256d h = (__m256d)cos_high;  // H: cos_high, R: rests, S: sin_high
        const __m256d s = (__m256d)sin_high;
        // H0 R0 S0 H1
        const __m256d first = _mm256_blend_pd(_mm256_blend_pd(_mm256_permute4x64_pd(h, 0b01000000),
                                                              _mm256_permute4x64_pd(rests, 0b00000000), 0b0010),
                                              _mm256_permute4x64_pd(s, 0b00000000), 0b0100);
        // R1 S1 H2 R2
        const __m256d second = _mm256_blend_pd(_mm256_blend_pd(_mm256_permute4x64_pd(rests, 0b10000001),
                                                               _mm256_permute4x64_pd(s, 0b00000100), 0b0010),
                                               _mm256_permute4x64_pd(h, 0b00100000), 0b0100);
        // S2 H3 R3 S3
        const __m256d third = _mm256_blend_pd(_mm256_blend_pd(_mm256_permute4x64_pd(s, 0b11000010),
                                                              _mm256_permute4x64_pd(h, 0b00001100), 0b0010),
                                              _mm256_permute4x64_pd(rests, 0b00110000), 0b0100);
        double* to = &out[0].cos_high;
        _mm256_storeu_pd(to, first);
        _mm256_storeu_pd(to + 4, second);
        _mm256_storeu_pd(to + 8, third);
    }

    static Double load(const double* from) { return (Double)_mm256_loadu_pd(from); }
};

}  // namespace

std::uint64_t cos_sin_pairs_avx2_fma(const double* theta, std::size_t count, CosSinPair* pairs) {
    return cos_sin_pairs_in_lanes<Avx2FmaLanes>(theta, count, pairs);
}

std::uint64_t cos_sin_split_avx2_fma(const double* theta, std::size_t count, SplitCosSin* out) {
    return cos_sin_split_in_lanes<Avx2FmaLanes>(theta, count, out);
}

}  // namespace walk
