#pragma once

// A cosine's or sine's pair rounded once to the extended precision and
// split again into two doubles, in vector lanes: the values that
// extended_as_pair(extended_from_pair(pair)) gives (arith/extended_pair.hpp),
// without the extended type, so that a walk that keeps its directions as
// doubles needs no scalar rounding for them. Plain double arithmetic, the
// same in every lane width and on both arithmetic paths.
// Internal linkage throughout: see double_double_lanes.hpp.

#include <cstdint>

#include "trig/double_double_lanes.hpp"

namespace walk {
namespace {

template <typename Lanes>
struct RoundedSplitLanes {
    typename Lanes::Double high;  // the double nearest the pair's 64-bit rounding v
    typename Lanes::Double rest;  // v - high, exactly
    typename Lanes::Mask in_doubt;  // lanes this does not decide: take them as the scalar code does
};

// Let x = hi + lo exactly, and two_sum give s + e = x, s = x rounded to a
// double, e exact. In s's binade 2^E the 64-bit values are the multiples of
// u = 2^(E-63), and s is one of them with an even count, since it is a
// multiple of 2^11 u. So v, x rounded to 64 bits (ties to even), is s + e'
// with e' = e rounded to a multiple of u (ties to even): the shifter
// 1.5 * 2^52 u, an even multiple of u whose last place is u, rounds e so
// when added to it, and the subtraction after is exact. |e| is at most
// half a double's ulp, 2^10 u, so |e'| is too, and a float holds e' exactly
// (at most 11 significant bits, none below 2^-126 for the values the walk
// meets).
//
// Below a power of two the 64-bit values lie twice as close: where s is
// 2^E and x lies below it in magnitude (e of the other sign), the shifter
// is halved. There |e| is at most a quarter of s's ulp.
//
// Then v rounded to a double is s itself, and the rest is e', unless |e'|
// is exactly half s's ulp, a tie that the double's own last bit decides
// (the double rounding of x87's store): those lanes are left in doubt, as
// are zeros, values below 2^-960 (where the shifter would leave the
// normal doubles), infinities and NaN, which no walk's cosine or sine in
// the lanes is but 0.
template <typename Lanes>
inline RoundedSplitLanes<Lanes> rounded_split_lanes(PairLanes<Lanes> pair) {
    using Bits = typename Lanes::Bits;
    using Double = typename Lanes::Double;
    using Mask = typename Lanes::Mask;
    constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
    constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;
    constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
    const PairLanes<Lanes> sum = two_sum<Lanes>(pair.hi, pair.lo);
    const Bits s_bits = reinterpret_bits<Lanes>(sum.hi);
    const Bits e_bits = reinterpret_bits<Lanes>(sum.lo);
    const Double binade = reinterpret_double<Lanes>(s_bits & splat_bits<Lanes>(kExponentBits));
    const Mask power_of_two = (Mask)((s_bits & splat_bits<Lanes>(kFractionBits)) == splat_bits<Lanes>(0));
    // (e of the other sign but zero rounds to zero with either shifter.)
    const Mask towards_zero = (Mask)(((s_bits ^ e_bits) & splat_bits<Lanes>(kSignBit)) != splat_bits<Lanes>(0));
    const Double shifter = select<Lanes>(power_of_two & towards_zero, binade * splat<Lanes>(0x1.8p-12),
                                         binade * splat<Lanes>(0x1.8p-11));
    const Double rest = (sum.lo + shifter) - shifter;
    const Double rest_magnitude = reinterpret_double<Lanes>(reinterpret_bits<Lanes>(rest) & splat_bits<Lanes>(~kSignBit));
    const Mask tie = (Mask)(rest_magnitude == binade * splat<Lanes>(0x1p-53));
    const Mask usual = (Mask)(binade >= splat<Lanes>(0x1p-960)) & (Mask)(binade <= splat<Lanes>(0x1p960));
    return RoundedSplitLanes<Lanes>{sum.hi, rest, tie | ~usual};
}

}  // namespace
}  // namespace walk
