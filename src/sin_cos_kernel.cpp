#include "sin_cos_kernel.hpp"

#include "cos_sin_tables.hpp"

namespace walk {

namespace {

// The Taylor series beyond the terms held exactly, evaluated in plain
// double: they are at most z^4/120 (sine, relative to z) and z^4/24 (cosine)
// with |z| <= 2^-9, so a few roundings of 2^-53 stay below 2^-91 of the result.
double sin_tail(double z_squared) {
    return z_squared * (kSin5 + z_squared * (kSin7 + z_squared * kSin9));
}

double cos_tail(double z_squared) {
    return z_squared * z_squared * (kCos4 + z_squared * (kCos6 + z_squared * kCos8));
}

}  // namespace

// angle = j/256 + z, with the row for j from the table and |z| <= 2^-9.
//   sin(angle) = sin(j/256) + (sin(j/256) * (cos z - 1) + cos(j/256) * sin z)
//   cos(angle) = cos(j/256) + (cos(j/256) * (cos z - 1) - sin(j/256) * sin z)
// Writing cos z - 1 rather than cos z keeps the big table term apart, so the
// small corrections carry full relative precision. Errors, relative to the
// result: the table 2^-106; sin z below 2^-94 (tails above plus pair
// operations); cos z - 1 below 2^-91 of cos z; the pair products and sums
// below 2^-100. For j = 0 the sine is sin z itself, so tiny angles keep
// their relative precision.
SinCosPair sin_cos_near_zero(DoubleDouble angle) {
    const bool negative = angle.hi < 0.0;
    if (negative) angle = dd_negate(angle);

    const int row = static_cast<int>(angle.hi * kTableSteps + 0.5);
    // angle.hi and row/256 are within a factor of two of each other (or
    // the row is 0), so their difference is exact.
    const DoubleDouble z = two_sum(angle.hi - static_cast<double>(row) / kTableSteps, angle.lo);
    const DoubleDouble z_squared = dd_mul(z, z);

    const DoubleDouble sin_poly = dd_add_double(kSin3, sin_tail(z_squared.hi));
    const DoubleDouble sin_z = dd_add(z, dd_mul(dd_mul(z, z_squared), sin_poly));
    const DoubleDouble half_z_squared{-0.5 * z_squared.hi, -0.5 * z_squared.lo};
    const DoubleDouble cos_z_minus_1 = dd_add_double(half_z_squared, cos_tail(z_squared.hi));

    const SinCosRow& at_row = kSinCosTable[row];
    const DoubleDouble sin_correction = dd_add(dd_mul(at_row.sin, cos_z_minus_1), dd_mul(at_row.cos, sin_z));
    const DoubleDouble cos_correction =
        dd_add(dd_mul(at_row.cos, cos_z_minus_1), dd_negate(dd_mul(at_row.sin, sin_z)));
    const DoubleDouble sin_angle = dd_add(at_row.sin, sin_correction);
    const DoubleDouble cos_angle = dd_add(at_row.cos, cos_correction);
    return SinCosPair{negative ? dd_negate(sin_angle) : sin_angle, cos_angle};
}

}  // namespace walk
