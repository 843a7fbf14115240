// The cosine and sine in two lanes of SSE2, which every x86-64 processor
// has: products by Dekker's method, as in the baseline scalar build, so the
// same bits.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "trig/cos_sin_lanes.hpp"
#include "trig/evaluate_cos_sin_lanes.hpp"

namespace walk {
namespace {

struct Sse2Lanes {
    static constexpr int kWidth = 2;
    static constexpr bool kHasBlend = false;  // SSE4.1's blendvpd is not SSE2
    typedef double Double __attribute__((vector_size(16)));
    typedef std::uint64_t Bits __attribute__((vector_size(16)));
    typedef std::int64_t Mask __attribute__((vector_size(16)));
    typedef std::int32_t Index __attribute__((vector_size(8)));

    // two_prod's error by Dekker's product on Veltkamp's halves, as in
    // arith/double_double.hpp without fused multiply-add.
    static Double product_error(Double a, Double b, Double product) {
        constexpr double kSplitter = 134217729.0;  // 2^27 + 1
        const Double a_big = kSplitter * a;
        const Double a_hi = a_big - (a_big - a);
        const Double a_lo = a - a_hi;
        const Double b_big = kSplitter * b;
        const Double b_hi = b_big - (b_big - b);
        const Double b_lo = b - b_hi;
        return ((a_hi * b_hi - product) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    }

    // Rows of four doubles at `row` of `table`, as four vectors of columns.
    static void columns_of_rows(const double* table, Index row, Double (&columns)[4]) {
        const double* first = table + 4 * row[0];
        const double* second = table + 4 * row[1];
        const __m128d first_low = _mm_loadu_pd(first);
        const __m128d first_high = _mm_loadu_pd(first + 2);
        const __m128d second_low = _mm_loadu_pd(second);
        const __m128d second_high = _mm_loadu_pd(second + 2);
        columns[0] = (Double)_mm_unpacklo_pd(first_low, second_low);
        columns[1] = (Double)_mm_unpackhi_pd(first_low, second_low);
        columns[2] = (Double)_mm_unpacklo_pd(first_high, second_high);
        columns[3] = (Double)_mm_unpackhi_pd(first_high, second_high);
    }

    static void store_pairs(Double cos_hi, Double cos_lo, Double sin_hi, Double sin_lo, CosSinPair* out) {
        _mm_storeu_pd(&out[0].cos.hi, _mm_unpacklo_pd((__m128d)cos_hi, (__m128d)cos_lo));
        _mm_storeu_pd(&out[0].sin.hi, _mm_unpacklo_pd((__m128d)sin_hi, (__m128d)sin_lo));
        _mm_storeu_pd(&out[1].cos.hi, _mm_unpackhi_pd((__m128d)cos_hi, (__m128d)cos_lo));
        _mm_storeu_pd(&out[1].sin.hi, _mm_unpackhi_pd((__m128d)sin_hi, (__m128d)sin_lo));
    }

    static unsigned lanes_set(Mask mask) { return static_cast<unsigned>(_mm_movemask_pd((__m128d)mask)); }

    // Two directions, split, as two records of SplitCosSin: the rests as
    // floats (exact), each pair of them in the record's middle eight bytes.
    static void store_split(Double cos_high, Double cos_rest, Double sin_high, Double sin_rest, SplitCosSin* out) {
        const __m128d rests = _mm_castps_pd(_mm_unpacklo_ps(_mm_cvtpd_ps((__m128d)cos_rest), _mm_cvtpd_ps((__m128d)sin_rest)));
        double* to = &out[0].cos_high;
        _mm_storeu_pd(to, _mm_unpacklo_pd((__m128d)cos_high, rests));
        _mm_storeu_pd(to + 2, _mm_shuffle_pd((__m128d)sin_high, (__m128d)cos_high, 0b10));
        _mm_storeu_pd(to + 4, _mm_unpackhi_pd(rests, (__m128d)sin_high));
    }

    static Double load(const double* from) { return (Double)_mm_loadu_pd(from); }
};

}  // namespace

std::uint64_t cos_sin_pairs_sse2(const double* theta, std::size_t count, CosSinPair* pairs) {
    return cos_sin_pairs_in_lanes<Sse2Lanes>(theta, count, pairs);
}

std::uint64_t cos_sin_split_sse2(const double* theta, std::size_t count, SplitCosSin* out) {
    return cos_sin_split_in_lanes<Sse2Lanes>(theta, count, out);
}

}  // namespace walk
