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

    static Double load(const double* from) { return (Double)_mm256_loadu_pd(from); }
};

}  // namespace

std::uint64_t cos_sin_pairs_avx2_fma(const double* theta, std::size_t count, CosSinPair* pairs) {
    return cos_sin_pairs_in_lanes<Avx2FmaLanes>(theta, count, pairs);
}

}  // namespace walk
