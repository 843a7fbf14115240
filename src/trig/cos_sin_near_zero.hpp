#pragma once

// Sine and cosine of a small angle, from a table and short series.
// Internal linkage throughout: see double_double.hpp.
// The lanes repeat this operation for operation (cos_sin_near_zero_lanes.hpp):
// change both together; tests/trig/cos_sin_many_test.cpp holds them to the
// same bits.

#include "trig/generated/cos_sin_tables.hpp"
#include "arith/double_double.hpp"

namespace walk {
namespace {

struct SinCosPair {
    DoubleDouble sin;
    DoubleDouble cos;
};

// The Taylor series beyond the terms held exactly, evaluated in plain
// double: they are at most z^4/120 (sine, relative to z) and z^4/24 (cosine)
// with |z| <= 2^-9, so a few roundings of 2^-53 stay below 2^-91 of the result.
inline double sin_tail(double z_squared) {
    const double z_fourth = z_squared * z_squared;  // Estrin's scheme: a shorter chain than Horner's
    return z_squared * kSin5 + z_fourth * (kSin7 + z_squared * kSin9);
}

inline double cos_tail(double z_squared) {
    const double z_fourth = z_squared * z_squared;
    return z_fourth * (kCos4 + z_squared * kCos6) + (z_fourth * z_fourth) * kCos8;
}

// 0 <= angle, at most a little above pi/4 (up to 203.5/256); the caller
// gives the sine the angle's sign. Each result has a relative error below
// 2^-89, as hi + lo: the pairs are not renormalised, since the caller only
// rounds their sum once more.
//
// angle = j/256 + z, with the row for j from the table and |z| <= 2^-9.
//   sin(angle) = sin(j/256) + (cos(j/256) * sin z + sin(j/256) * (cos z - 1))
//   cos(angle) = cos(j/256) + (cos(j/256) * (cos z - 1) - sin(j/256) * sin z)
// Writing cos z - 1 rather than cos z keeps the big table term apart, so the
// small corrections carry full relative precision. Errors: the table 2^-106
// relative; sin z below 2^-93 of sin z (tails above plus pair operations),
// a term never larger than the result; cos z - 1 below 2^-91 absolute,
// which sin(j/256), at most twice the sine of the angle (j = 1, z = -2^-9),
// can double; the pair products and the sums of the trailing parts (which
// carry the tails) below 2^-92. In all below 2^-89 of either result; the
// MPFR test measures about 2^-27 ulps of 64 bits, near 2^-90. For j = 0
// the sine is sin z itself, so tiny angles keep their relative precision.
//
// The sums add smaller terms to larger ones, without much cancellation:
// the corrections are below |z| <= 2^-9 while sin(j/256) >= 2^-8 for j >= 1
// (for j = 0 the sine's table term is zero) and cos(j/256) > 0.7; the
// cos z - 1 terms are below z^2/2 <= 2^-19; and the sine of the angle is at
// least half of sin(j/256).
inline SinCosPair sin_cos_near_zero(DoubleDouble angle) {
    const int row = static_cast<int>(angle.hi * kTableSteps + 0.5);
    // angle.hi and row/256 are within a factor of two of each other (or
    // the row is 0), so their difference is exact.
    //
    // z = hi + lo, not renormalised: for row 0, z is the angle itself,
    // already a normalised pair; for the other rows lo (angle.lo, below
    // 2^-54) may exceed hi, but the results are then above 2^-10, and an
    // absolute error below 2^-100 is all they need. Every use of z below
    // keeps its absolute error that small with lo this size: the products
    // take hi and lo apart, the tails take z rounded to double (z.hi alone
    // would move the cosine's tail by z^3/6 * 2^-54, up to 2^-87), and
    // fast_two_sum(z.hi, ...) could lose only a tail below z^3 when hi is
    // tiny. The same holds for the other unnormalised pairs: renormalising
    // (exactly) would only lengthen the critical path.
    const DoubleDouble z{angle.hi - static_cast<double>(row) / kTableSteps, angle.lo};
    const DoubleDouble z_squared = dd_mul_unnormalised(z, z);
    const double z_rounded = z.hi + z.lo;
    const double z_squared_rounded = z_rounded * z_rounded;  // for the tails

    // sin z = z + z^3 * (S3 + tail), with z^3 * (...) below 2^-19 of z.
    // The tail (below z^2/120 <= 2^-25) joins S3's low part in plain double:
    // that rounding is below 2^-54 * 2^-25, so 2^-75 of S3, 2^-95 of sin z;
    // and the product's terms with the larger low part add as much again.
    const DoubleDouble sin_poly{kSin3.hi, kSin3.lo + sin_tail(z_squared_rounded)};
    const DoubleDouble z_cubed = dd_mul_unnormalised(z, z_squared);
    const DoubleDouble correction = dd_mul_unnormalised(z_cubed, sin_poly);
    const DoubleDouble sin_z_lead = fast_two_sum(z.hi, correction.hi);
    const DoubleDouble sin_z{sin_z_lead.hi, sin_z_lead.lo + (z.lo + correction.lo)};
    // cos z - 1 = -z^2/2 + tail, the tail below z^4/24 <= 2^-40 joining the
    // low part in plain double: that rounding is below 2^-94 of cos z.
    const DoubleDouble cos_z_minus_1{-0.5 * z_squared.hi, -0.5 * z_squared.lo + cos_tail(z_squared_rounded)};

    const SinCosRow& at_row = kSinCosTable[row];
    const DoubleDouble sin_angle =
        dd_sum_of_three_unnormalised(at_row.sin, dd_mul_unnormalised(at_row.cos, sin_z),
                                     dd_mul_unnormalised(at_row.sin, cos_z_minus_1));
    const DoubleDouble cos_angle =
        dd_sum_of_three_unnormalised(at_row.cos, dd_negate(dd_mul_unnormalised(at_row.sin, sin_z)),
                                     dd_mul_unnormalised(at_row.cos, cos_z_minus_1));
    return SinCosPair{sin_angle, cos_angle};
}

}  // namespace
}  // namespace walk
