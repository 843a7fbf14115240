#pragma once

// Small helpers for holding our numbers against MPFR.

#include <mpfr.h>

#include <cstdint>

#include "arith/double_double.hpp"
#include "arith/extended.hpp"
#include "arith/portable_extended.hpp"

namespace walk::testing_mpfr {

// The precision of the walk's extended arithmetic.
inline constexpr mpfr_prec_t kExtendedBits = 64;

// An MPFR number that cleans up after itself.
struct Number {
    mpfr_t v;
    explicit Number(mpfr_prec_t bits = kExtendedBits) { mpfr_init2(v, bits); }
    ~Number() { mpfr_clear(v); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
};

inline void set_portable(mpfr_t out, PortableExtended value) {
    // Two 32-bit halves, so that nothing depends on the width of long.
    mpfr_set_ui_2exp(out, static_cast<unsigned long>(value.significand >> 32), value.exponent + 32, MPFR_RNDN);
    Number low(64);
    mpfr_set_ui_2exp(low.v, static_cast<unsigned long>(value.significand & 0xFFFFFFFFu), value.exponent,
                     MPFR_RNDN);
    mpfr_add(out, out, low.v, MPFR_RNDN);
    if (value.negative) mpfr_neg(out, out, MPFR_RNDN);
}

inline void set_extended(mpfr_t out, Extended value) {
#if defined(WALK_NATIVE_EXTENDED)
    mpfr_set_ld(out, value, MPFR_RNDN);
#else
    set_portable(out, value);
#endif
}

// hi + lo exactly (the output needs at least 2 * 53 + exponent gap bits;
// 256 is plenty for normalised pairs).
inline void set_double_double(mpfr_t out, DoubleDouble value) {
    Number lo(64);
    mpfr_set_d(out, value.hi, MPFR_RNDN);
    mpfr_set_d(lo.v, value.lo, MPFR_RNDN);
    mpfr_add(out, out, lo.v, MPFR_RNDN);
}

// |ours - exact| in units of the last place of a 64-bit significand at
// `exact` (which must be nonzero).
inline double error_in_ulps64(mpfr_t ours, mpfr_t exact) {
    Number difference(512);
    mpfr_sub(difference.v, ours, exact, MPFR_RNDN);
    mpfr_abs(difference.v, difference.v, MPFR_RNDN);
    // exact = m * 2^e with 1/2 <= m < 1, so its 64-bit ulp is 2^(e - 64).
    mpfr_mul_2si(difference.v, difference.v, 64 - mpfr_get_exp(exact), MPFR_RNDN);
    return mpfr_get_d(difference.v, MPFR_RNDU);
}

// 1/180 rounded to nearest at the precision of `inverse`.
inline void set_inverse_180(mpfr_t inverse) {
    mpfr_set_ui(inverse, 1, MPFR_RNDN);
    mpfr_div_ui(inverse, inverse, 180, MPFR_RNDN);
}

// The angle of a heading as the walk forms it, each rounding done by MPFR:
// heading * 3.14159 and then * (1/180 at 64 bits), each rounded to 64 bits,
// and the result rounded to double.
inline double reference_radians(std::int32_t heading) {
    Number angle, pi, inverse;
    mpfr_set_si(angle.v, heading, MPFR_RNDN);
    mpfr_set_d(pi.v, 3.14159, MPFR_RNDN);
    set_inverse_180(inverse.v);
    mpfr_mul(angle.v, angle.v, pi.v, MPFR_RNDN);
    mpfr_mul(angle.v, angle.v, inverse.v, MPFR_RNDN);
    return mpfr_get_d(angle.v, MPFR_RNDN);
}

}  // namespace walk::testing_mpfr
