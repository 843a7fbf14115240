#pragma once

// Unevaluated sums of two doubles (hi + lo, |lo| <= half an ulp of hi),
// about 106 bits of precision from plain double operations. The error-free
// transformations below are exact only when every operation rounds to
// double once, hence the check on FLT_EVAL_METHOD, and only without
// contraction of a*b+c, which the build turns off.
//
// The functions have internal linkage (an unnamed namespace): one source
// file is compiled a second time for processors with fused multiply-add,
// and each copy must keep its own two_prod. (The type itself is shared.)

#include <cfloat>

#include "arith/exact_float_options.hpp"

namespace walk {

static_assert(FLT_EVAL_METHOD == 0, "double-double arithmetic needs each double operation rounded once");

struct DoubleDouble {
    double hi;
    double lo;
};

namespace {

// a + b = sum + error exactly, whatever the magnitudes.
inline DoubleDouble two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    const double a_part = sum - b_part;
    return DoubleDouble{sum, (a - a_part) + (b - b_part)};
}

// a + b = sum + error exactly, when |a| >= |b| (or a is zero).
inline DoubleDouble fast_two_sum(double a, double b) {
    const double sum = a + b;
    return DoubleDouble{sum, b - (sum - a)};
}

// a * b = product + error exactly (barring overflow and underflow). With a
// fused multiply-add in hardware the error is one fma; otherwise Dekker's
// product on Veltkamp's halves, since std::fma would be a slow library call.
inline DoubleDouble two_prod(double a, double b) {
    const double product = a * b;
#if defined(__FMA__) || defined(__ARM_FEATURE_FMA)
    return DoubleDouble{product, __builtin_fma(a, b, -product)};
#else
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double a_big = kSplitter * a;
    const double a_hi = a_big - (a_big - a);
    const double a_lo = a - a_hi;
    const double b_big = kSplitter * b;
    const double b_hi = b_big - (b_big - b);
    const double b_lo = b - b_hi;
    const double error = ((a_hi * b_hi - product) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    return DoubleDouble{product, error};
#endif
}

inline DoubleDouble dd_negate(DoubleDouble a) { return DoubleDouble{-a.hi, -a.lo}; }

// a * b as hi + lo, not renormalised (|lo| may slightly exceed half an ulp
// of hi), for sums that renormalise anyway. Relative error below 6 * 2^-106
// for normalised a and b; a larger lo adds the rounding of its products.
inline DoubleDouble dd_mul_unnormalised(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble product = two_prod(a.hi, b.hi);
    return DoubleDouble{product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi)};
}

// big + middle + small, where |big.hi| >= |middle.hi| (or big is zero),
// |big.hi + middle.hi| >= |small.hi|, and the result is at least half of
// |big|: two exact fast_two_sums on the leading parts, and the trailing parts
// added in plain double. Relative error below 4 * 2^-106.
//
// Not renormalised: lo may exceed half an ulp of hi, at some angles by
// thousands of ulps of hi (it stays far below hi itself). Enough
// where the pair is only rounded once more as a whole (an addition of hi and
// lo at a higher precision), and a fast_two_sum shorter on the critical path.
inline DoubleDouble dd_sum_of_three_unnormalised(DoubleDouble big, DoubleDouble middle, DoubleDouble small) {
    const DoubleDouble first = fast_two_sum(big.hi, middle.hi);
    const DoubleDouble second = fast_two_sum(first.hi, small.hi);
    const double trailing = ((first.lo + second.lo) + (big.lo + middle.lo)) + small.lo;
    return DoubleDouble{second.hi, trailing};
}

}  // namespace
}  // namespace walk
