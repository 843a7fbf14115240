#pragma once

// reduce_by_half_pi (angle_reduction.hpp) in vector lanes: the quick
// reduction in every lane, the angles below pi/4 taken as they are by a
// blend, and the rare lane whose quick remainder is too small (about one
// in ten thousand) reduced once more by the scalar fixed-point code. Each
// lane gives the bits reduce_by_half_pi gives.
// Internal linkage throughout: see double_double_lanes.hpp.

#include <cstdint>

#include "trig/angle_reduction.hpp"
#include "trig/double_double_lanes.hpp"

namespace walk {
namespace {

template <typename Lanes>
struct ReducedAngleLanes {
    PairLanes<Lanes> remainder;
    typename Lanes::Bits quadrant;  // modulo 4
};

// The lanes of `slow_lanes` (bit i for lane i) reduced again in fixed
// point. Out of line and cold: element by element, it would otherwise keep
// the usual path's vectors in memory.
template <typename Lanes>
[[gnu::noinline, gnu::cold]] PairLanes<Lanes> reduced_in_fixed_point(PairLanes<Lanes> remainder,
                                                                    typename Lanes::Double angle,
                                                                    typename Lanes::Double nearest,
                                                                    unsigned slow_lanes) {
    for (int i = 0; i < Lanes::kWidth; ++i) {
        if ((slow_lanes >> i & 1u) == 0) continue;
        const DoubleDouble exact = remainder_in_fixed_point(angle[i], static_cast<std::uint64_t>(nearest[i]));
        remainder.hi[i] = exact.hi;
        remainder.lo[i] = exact.lo;
    }
    return remainder;
}

// 0 <= angle < kLargestReducibleAngle in every lane.
template <typename Lanes>
inline ReducedAngleLanes<Lanes> reduce_by_half_pi_lanes(typename Lanes::Double angle) {
    using Double = typename Lanes::Double;
    using Bits = typename Lanes::Bits;
    using Mask = typename Lanes::Mask;
    constexpr double kRoundingShifter = 0x1.8p52;
    // The shifted value holds the nearest integer in its low bits: the
    // quadrant modulo 4 is read from there.
    const Double shifted = angle * kTwoOverPi + kRoundingShifter;
    const Double nearest = shifted - kRoundingShifter;
    const Double head = angle - nearest * kHalfPi1;
    const PairLanes<Lanes> second = two_prod<Lanes>(nearest, splat<Lanes>(kHalfPi2));
    const PairLanes<Lanes> difference = two_sum<Lanes>(head, -second.hi);
    const Double tail = (difference.lo - second.lo) - nearest * kHalfPi3;
    PairLanes<Lanes> remainder = fast_two_sum<Lanes>(difference.hi, tail);

    const Mask small = angle < splat<Lanes>(kQuarterPi);
    remainder = select<Lanes>(small, PairLanes<Lanes>{angle, splat<Lanes>(0.0)}, remainder);
    const Bits quadrant = reinterpret_bits<Lanes>(shifted) & (Bits)~small & splat_bits<Lanes>(3);

    const Mask near_a_multiple = (difference.hi > splat<Lanes>(-kSmallestQuickRemainder)) &
                                 (difference.hi < splat<Lanes>(kSmallestQuickRemainder)) & ~small;
    const unsigned slow_lanes = Lanes::lanes_set(near_a_multiple);
    if (slow_lanes != 0) [[unlikely]] {
        remainder = reduced_in_fixed_point<Lanes>(remainder, angle, nearest, slow_lanes);
    }
    return ReducedAngleLanes<Lanes>{remainder, quadrant};
}

}  // namespace
}  // namespace walk
