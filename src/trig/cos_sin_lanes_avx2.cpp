// The cosine and sine in four lanes of AVX2, with fused multiply-add, as in
// the scalar build for such processors (cos_sin_fma.cpp), so the same
// bits; the table rows fetched by gathers.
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

#if !defined(__AVX2__) || !defined(__FMA__)
#error "cos_sin_lanes_avx2.cpp must be compiled with -mavx2 -mfma"
#endif

namespace walk {
namespace {

struct Avx2FmaLanes {
    static constexpr int kWidth = 4;
    typedef double Double __attribute__((vector_size(32)));
    typedef std::uint64_t Bits __attribute__((vector_size(32)));
    typedef std::int64_t Mask __attribute__((vector_size(32)));
    typedef std::int32_t Index __attribute__((vector_size(16)));

    // two_prod's error in one fused multiply-add: fma(a, b, -product).
    static Double product_error(Double a, Double b, Double product) {
        return (Double)_mm256_fmsub_pd((__m256d)a, (__m256d)b, (__m256d)product);
    }

    static Double gather(const double* base, Index index) {
        // The masked form, every lane on: the plain one starts from an
        // undefined register, which GCC 12 warns of.
        const __m256d all_lanes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        return (Double)_mm256_mask_i32gather_pd(_mm256_setzero_pd(), base, (__m128i)index, all_lanes, 8);
    }

    static unsigned lanes_set(Mask mask) { return static_cast<unsigned>(_mm256_movemask_pd((__m256d)mask)); }

    static Double load(const double* from) { return (Double)_mm256_loadu_pd(from); }
};

}  // namespace

std::uint64_t cos_sin_pairs_avx2_fma(const double* theta, std::size_t count, CosSinPair* pairs) {
    return cos_sin_pairs_in_lanes<Avx2FmaLanes>(theta, count, pairs);
}

}  // namespace walk
