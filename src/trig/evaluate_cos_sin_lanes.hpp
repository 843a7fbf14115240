#pragma once

// evaluate_cos_sin (evaluate_cos_sin.hpp) in vector lanes, with the
// rounding test of each pair: included by each source file that compiles it
// for an instruction set, which supplies `Lanes` (the vector types, the
// product's error, the table's rows, the mask of set lanes, loads and
// stores). Every
// choice the scalar code makes by indexing or by a branch on the angle is a
// blend here, so that no lane waits on another; only the rare fixed-point
// reduction leaves the lanes (angle_reduction_lanes.hpp).
// Internal linkage throughout: see double_double_lanes.hpp.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "trig/angle_reduction_lanes.hpp"
#include "trig/cos_sin.hpp"
#include "trig/cos_sin_near_zero_lanes.hpp"
#include "trig/double_double_lanes.hpp"
#include "trig/rounding_in_doubt_lanes.hpp"
#include "trig/rounded_split_lanes.hpp"
#include "trig/cos_sin_many.hpp"

namespace walk {
namespace {

template <typename Lanes>
struct CosSinLanes {
    PairLanes<Lanes> cos;
    PairLanes<Lanes> sin;
    typename Lanes::Mask in_doubt;  // either pair
};

// +1.0 where `negative` is 0, -1.0 where it is 1.
template <typename Lanes>
inline typename Lanes::Double sign_from_bit(typename Lanes::Bits negative) {
    return reinterpret_double<Lanes>(reinterpret_bits<Lanes>(splat<Lanes>(1.0)) | negative << 63);
}

template <typename Lanes>
inline CosSinLanes<Lanes> evaluate_cos_sin_lanes(typename Lanes::Double theta) {
    using Bits = typename Lanes::Bits;
    using Double = typename Lanes::Double;
    using Mask = typename Lanes::Mask;
    const Bits theta_bits = reinterpret_bits<Lanes>(theta);
    const Double magnitude = reinterpret_double<Lanes>(theta_bits & splat_bits<Lanes>(~(std::uint64_t{1} << 63)));
    // NaN and angles out of range compare false; they are evaluated at 0
    // (which keeps every table index in bounds) and given NaN at the end.
    const Mask reducible = magnitude < splat<Lanes>(kLargestReducibleAngle);
    const ReducedAngleLanes<Lanes> reduced =
        reduce_by_half_pi_lanes<Lanes>(select<Lanes>(reducible, magnitude, splat<Lanes>(0.0)));

    const Mask negative_remainder = reduced.remainder.hi < splat<Lanes>(0.0);
    const Double remainder_sign = select<Lanes>(negative_remainder, splat<Lanes>(-1.0), splat<Lanes>(1.0));
    const SinCosLanes<Lanes> r = sin_cos_near_zero_lanes<Lanes>(
        PairLanes<Lanes>{reduced.remainder.hi * remainder_sign, reduced.remainder.lo * remainder_sign});

    // The scalar code's tables of signs by quadrant, remainder's sign and
    // theta's sign, written as bit logic on q, r and t (each 0 or 1 but q):
    // the cosine is negative in quadrants 1 and 2, or 2 and 3 when r; the
    // sine in quadrants 2 and 3, or 0 and 3 when r; and t flips the sine.
    const Bits q = reduced.quadrant;
    const Bits rem = (Bits)negative_remainder & splat_bits<Lanes>(1);
    const Bits t = theta_bits >> 63;
    const Bits one = splat_bits<Lanes>(1);
    const Double cos_sign = sign_from_bit<Lanes>((q >> 1) ^ (q & (rem ^ one)));
    const Double sin_sign = sign_from_bit<Lanes>((q >> 1) ^ (rem & ~q & one) ^ t);

    const Mask odd = (Mask)((q & one) == one);
    const PairLanes<Lanes> cos_part = select<Lanes>(odd, r.sin, r.cos);
    const PairLanes<Lanes> sin_part = select<Lanes>(odd, r.cos, r.sin);
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();  // folded: no call in this file
    const Double nan = splat<Lanes>(kNaN);
    const PairLanes<Lanes> cos{select<Lanes>(reducible, cos_part.hi * cos_sign, nan),
                               select<Lanes>(reducible, cos_part.lo * cos_sign, nan)};
    const PairLanes<Lanes> sin{select<Lanes>(reducible, sin_part.hi * sin_sign, nan),
                               select<Lanes>(reducible, sin_part.lo * sin_sign, nan)};
    return CosSinLanes<Lanes>{cos, sin, rounding_in_doubt_lanes<Lanes>(cos) | rounding_in_doubt_lanes<Lanes>(sin)};
}

// The pairs of `count` angles, count a multiple of the width and at most
// 64; bit i of the result is set when pair i is in doubt.
template <typename Lanes>
inline std::uint64_t cos_sin_pairs_in_lanes(const double* theta, std::size_t count, CosSinPair* pairs) {
    std::uint64_t in_doubt = 0;
    for (std::size_t first = 0; first < count; first += Lanes::kWidth) {
        const CosSinLanes<Lanes> lanes = evaluate_cos_sin_lanes<Lanes>(Lanes::load(theta + first));
        in_doubt |= std::uint64_t{Lanes::lanes_set(lanes.in_doubt)} << first;
        Lanes::store_pairs(lanes.cos.hi, lanes.cos.lo, lanes.sin.hi, lanes.sin.lo, pairs + first);
    }
    return in_doubt;
}

// The same angles rounded and split (rounded_split_lanes.hpp) into out[0,
// count); bit i of the result is set when angle i has its pair in doubt or
// its split undecided.
template <typename Lanes>
inline std::uint64_t cos_sin_split_in_lanes(const double* theta, std::size_t count, SplitCosSin* out) {
    std::uint64_t in_doubt = 0;
    for (std::size_t first = 0; first < count; first += Lanes::kWidth) {
        const CosSinLanes<Lanes> lanes = evaluate_cos_sin_lanes<Lanes>(Lanes::load(theta + first));
        const RoundedSplitLanes<Lanes> cos = rounded_split_lanes<Lanes>(lanes.cos);
        const RoundedSplitLanes<Lanes> sin = rounded_split_lanes<Lanes>(lanes.sin);
        in_doubt |= std::uint64_t{Lanes::lanes_set(lanes.in_doubt | cos.in_doubt | sin.in_doubt)} << first;
        Lanes::store_split(cos.high, cos.rest, sin.high, sin.rest, out + first);
    }
    return in_doubt;
}

}  // namespace
}  // namespace walk
