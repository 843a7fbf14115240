// The cosine and sine in two lanes of SSE2, which every x86-64 processor
// has: products by Dekker's method, as in the baseline scalar build, so the
// same bits; the table rows read by two scalar loads.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "trig/cos_sin_lanes.hpp"
#include "trig/evaluate_cos_sin_lanes.hpp"

namespace walk {
namespace {

struct Sse2Lanes {
    static constexpr int kWidth = 2;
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

    static Double gather(const double* base, Index index) { return Double{base[index[0]], base[index[1]]}; }

    static unsigned lanes_set(Mask mask) { return static_cast<unsigned>(_mm_movemask_pd((__m128d)mask)); }

    static Double load(const double* from) { return (Double)_mm_loadu_pd(from); }
};

}  // namespace

std::uint64_t cos_sin_pairs_sse2(const double* theta, std::size_t count, CosSinPair* pairs) {
    return cos_sin_pairs_in_lanes<Sse2Lanes>(theta, count, pairs);
}

}  // namespace walk
