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

// The evaluation in three phases, so that two vectors can go through it
// side by side (evaluate_two_cos_sin_lanes): the reduction, the series near
// zero, and the signs.
template <typename Lanes>
struct ReducedLanes {
    typename Lanes::Bits theta_bits;
    typename Lanes::Mask reducible;
    ReducedAngleLanes<Lanes> reduced;
    typename Lanes::Mask negative_remainder;
};

template <typename Lanes>
[[gnu::always_inline]] inline ReducedLanes<Lanes> reduce_lanes(typename Lanes::Double theta) {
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
    return ReducedLanes<Lanes>{theta_bits, reducible, reduced, negative_remainder};
}

template <typename Lanes>
[[gnu::always_inline]] inline SinCosLanes<Lanes> near_zero_lanes(const ReducedLanes<Lanes>& at) {
    using Double = typename Lanes::Double;
    const Double remainder_sign = select<Lanes>(at.negative_remainder, splat<Lanes>(-1.0), splat<Lanes>(1.0));
    return sin_cos_near_zero_lanes<Lanes>(
        PairLanes<Lanes>{at.reduced.remainder.hi * remainder_sign, at.reduced.remainder.lo * remainder_sign});
}

template <typename Lanes>
[[gnu::always_inline]] inline CosSinLanes<Lanes> signed_lanes(const ReducedLanes<Lanes>& at, const SinCosLanes<Lanes>& r) {
    using Bits = typename Lanes::Bits;
    using Double = typename Lanes::Double;
    using Mask = typename Lanes::Mask;
    // The scalar code's tables of signs by quadrant, remainder's sign and
    // theta's sign, written as bit logic on q, r and t (each 0 or 1 but q):
    // the cosine is negative in quadrants 1 and 2, or 2 and 3 when r; the
    // sine in quadrants 2 and 3, or 0 and 3 when r; and t flips the sine.
    const Bits q = at.reduced.quadrant;
    const Bits rem = (Bits)at.negative_remainder & splat_bits<Lanes>(1);
    const Bits t = at.theta_bits >> 63;
    const Bits one = splat_bits<Lanes>(1);
    const Double cos_sign = sign_from_bit<Lanes>((q >> 1) ^ (q & (rem ^ one)));
    const Double sin_sign = sign_from_bit<Lanes>((q >> 1) ^ (rem & ~q & one) ^ t);

    const Mask odd = (Mask)((q & one) == one);
    const PairLanes<Lanes> cos_part = select<Lanes>(odd, r.sin, r.cos);
    const PairLanes<Lanes> sin_part = select<Lanes>(odd, r.cos, r.sin);
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();  // folded: no call in this file
    const Double nan = splat<Lanes>(kNaN);
    const Mask reducible = at.reducible;
    const PairLanes<Lanes> cos{select<Lanes>(reducible, cos_part.hi * cos_sign, nan),
                               select<Lanes>(reducible, cos_part.lo * cos_sign, nan)};
    const PairLanes<Lanes> sin{select<Lanes>(reducible, sin_part.hi * sin_sign, nan),
                               select<Lanes>(reducible, sin_part.lo * sin_sign, nan)};
    return CosSinLanes<Lanes>{cos, sin, rounding_in_doubt_lanes<Lanes>(cos) | rounding_in_doubt_lanes<Lanes>(sin)};
}

// Inlined into the loops below: out of line, its five vectors would come
// back through memory (the split in eight lanes: 5.55 ns an angle, 5.19 so).
template <typename Lanes>
[[gnu::always_inline]] inline CosSinLanes<Lanes> evaluate_cos_sin_lanes(typename Lanes::Double theta) {
    const ReducedLanes<Lanes> at = reduce_lanes<Lanes>(theta);
    return signed_lanes<Lanes>(at, near_zero_lanes<Lanes>(at));
}

// Two vectors of angles evaluated side by side, phase by phase: each phase
// is a long chain of dependent operations, and the processor runs two
// chains at once only when they lie near each other in the code (eight
// lanes: 5.2 ns an angle one vector at a time, 4.4 two at a time; four
// lanes 9.2 and 7.1; two lanes 23.9 and 20.7).
template <typename Lanes>
[[gnu::always_inline]] inline void evaluate_two_cos_sin_lanes(const double* theta, CosSinLanes<Lanes>& first,
                                                              CosSinLanes<Lanes>& second) {
    const ReducedLanes<Lanes> at_first = reduce_lanes<Lanes>(Lanes::load(theta));
    const ReducedLanes<Lanes> at_second = reduce_lanes<Lanes>(Lanes::load(theta + Lanes::kWidth));
    const SinCosLanes<Lanes> near_first = near_zero_lanes<Lanes>(at_first);
    const SinCosLanes<Lanes> near_second = near_zero_lanes<Lanes>(at_second);
    first = signed_lanes<Lanes>(at_first, near_first);
    second = signed_lanes<Lanes>(at_second, near_second);
}

// Runs `each(lanes, first)` for the lanes of every vector of angles from
// theta[first], two vectors at a time while two are left.
template <typename Lanes, typename Each>
[[gnu::always_inline]] inline void for_each_vector(const double* theta, std::size_t count, Each each) {
    std::size_t first = 0;
    for (; first + 2 * Lanes::kWidth <= count; first += 2 * Lanes::kWidth) {
        CosSinLanes<Lanes> lanes[2];
        evaluate_two_cos_sin_lanes<Lanes>(theta + first, lanes[0], lanes[1]);
        each(lanes[0], first);
        each(lanes[1], first + Lanes::kWidth);
    }
    for (; first < count; first += Lanes::kWidth) each(evaluate_cos_sin_lanes<Lanes>(Lanes::load(theta + first)), first);
}

// The pairs of `count` angles, count a multiple of the width and at most
// 64; bit i of the result is set when pair i is in doubt.
template <typename Lanes>
inline std::uint64_t cos_sin_pairs_in_lanes(const double* theta, std::size_t count, CosSinPair* pairs) {
    std::uint64_t in_doubt = 0;
    for_each_vector<Lanes>(theta, count, [&](const CosSinLanes<Lanes>& lanes, std::size_t first) {
        in_doubt |= std::uint64_t{Lanes::lanes_set(lanes.in_doubt)} << first;
        Lanes::store_pairs(lanes.cos.hi, lanes.cos.lo, lanes.sin.hi, lanes.sin.lo, pairs + first);
    });
    return in_doubt;
}

// The same angles rounded and split (rounded_split_lanes.hpp) into out[0,
// count); bit i of the result is set when angle i has its pair in doubt or
// its split undecided.
template <typename Lanes>
inline std::uint64_t cos_sin_split_in_lanes(const double* theta, std::size_t count, SplitCosSin* out) {
    std::uint64_t in_doubt = 0;
    for_each_vector<Lanes>(theta, count, [&](const CosSinLanes<Lanes>& lanes, std::size_t first) {
        const RoundedSplitLanes<Lanes> cos = rounded_split_lanes<Lanes>(lanes.cos);
        const RoundedSplitLanes<Lanes> sin = rounded_split_lanes<Lanes>(lanes.sin);
        Lanes::store_split(cos.high, cos.rest, sin.high, sin.rest, out + first);
        in_doubt |= std::uint64_t{Lanes::lanes_set(lanes.in_doubt | cos.in_doubt | sin.in_doubt)} << first;
    });
    return in_doubt;
}

}  // namespace
}  // namespace walk
