#pragma once

// sin_cos_near_zero (cos_sin_near_zero.hpp) in vector lanes: the same
// series and the same table, its rows read per lane.
// Each lane gives the bits the scalar function gives.
// Internal linkage throughout: see double_double_lanes.hpp.

#include "trig/cos_sin_near_zero.hpp"
#include "trig/double_double_lanes.hpp"

namespace walk {
namespace {

template <typename Lanes>
struct SinCosLanes {
    PairLanes<Lanes> sin;
    PairLanes<Lanes> cos;
};

template <typename Lanes>
inline typename Lanes::Double sin_tail_lanes(typename Lanes::Double z_squared) {
    const typename Lanes::Double z_fourth = z_squared * z_squared;
    return z_squared * kSin5 + z_fourth * (kSin7 + z_squared * kSin9);
}

template <typename Lanes>
inline typename Lanes::Double cos_tail_lanes(typename Lanes::Double z_squared) {
    const typename Lanes::Double z_fourth = z_squared * z_squared;
    return z_fourth * (kCos4 + z_squared * kCos6) + (z_fourth * z_fourth) * kCos8;
}

// The table's row for each lane, as the pairs sin(j/256) and cos(j/256):
// Lanes::columns_of_rows reads each lane's four doubles and turns them into
// four vectors (sin.hi, sin.lo, cos.hi, cos.lo).
template <typename Lanes>
inline SinCosLanes<Lanes> table_rows(typename Lanes::Index row) {
    static_assert(sizeof(SinCosRow) == 4 * sizeof(double), "a row is four doubles");
    typename Lanes::Double columns[4];
    Lanes::columns_of_rows(&kSinCosTable[0].sin.hi, row, columns);
    return SinCosLanes<Lanes>{{columns[0], columns[1]}, {columns[2], columns[3]}};
}

// 0 <= angle, at most a little above pi/4, in every lane.
template <typename Lanes>
inline SinCosLanes<Lanes> sin_cos_near_zero_lanes(PairLanes<Lanes> angle) {
    using Double = typename Lanes::Double;
    using Index = typename Lanes::Index;
    const Index row = __builtin_convertvector(angle.hi * static_cast<double>(kTableSteps) + 0.5, Index);
    const PairLanes<Lanes> z{angle.hi - __builtin_convertvector(row, Double) / static_cast<double>(kTableSteps), angle.lo};
    const PairLanes<Lanes> z_squared = mul_unnormalised<Lanes>(z, z);
    const Double z_rounded = z.hi + z.lo;
    const Double z_squared_rounded = z_rounded * z_rounded;

    const PairLanes<Lanes> sin_poly{splat<Lanes>(kSin3.hi), kSin3.lo + sin_tail_lanes<Lanes>(z_squared_rounded)};
    const PairLanes<Lanes> z_cubed = mul_unnormalised<Lanes>(z, z_squared);
    const PairLanes<Lanes> correction = mul_unnormalised<Lanes>(z_cubed, sin_poly);
    const PairLanes<Lanes> sin_z_lead = fast_two_sum<Lanes>(z.hi, correction.hi);
    const PairLanes<Lanes> sin_z{sin_z_lead.hi, sin_z_lead.lo + (z.lo + correction.lo)};
    const PairLanes<Lanes> cos_z_minus_1{-0.5 * z_squared.hi,
                                         -0.5 * z_squared.lo + cos_tail_lanes<Lanes>(z_squared_rounded)};

    const SinCosLanes<Lanes> at_row = table_rows<Lanes>(row);
    const PairLanes<Lanes> row_sin = at_row.sin;
    const PairLanes<Lanes> row_cos = at_row.cos;
    const PairLanes<Lanes> sin_angle =
        sum_of_three_unnormalised<Lanes>(row_sin, mul_unnormalised<Lanes>(row_cos, sin_z),
                                         mul_unnormalised<Lanes>(row_sin, cos_z_minus_1));
    const PairLanes<Lanes> cos_angle =
        sum_of_three_unnormalised<Lanes>(row_cos, negated<Lanes>(mul_unnormalised<Lanes>(row_sin, sin_z)),
                                         mul_unnormalised<Lanes>(row_cos, cos_z_minus_1));
    return SinCosLanes<Lanes>{sin_angle, cos_angle};
}

}  // namespace
}  // namespace walk
