#pragma once

// Whether a cosine or sine held as a pair of doubles might round to 64 bits
// the other way than the true value does. Written in plain double
// arithmetic, every operation exact, so that it answers the same on every
// machine and on both arithmetic paths: tools/find_cos_sin_hard_cases.cpp
// runs this very test over every heading, and the table of hard cases holds
// exactly the angles it flags.
// Internal linkage throughout: see double_double.hpp.

#include <bit>
#include <cmath>
#include <cstdint>

#include "arith/double_double.hpp"

namespace walk {
namespace {

// How near a rounding boundary a pair may lie and still round as the true
// value does, in units of the last place of a 64-bit significand (in the
// binade of the pair's leading double). The pair is within 2^-89 of the
// true value, relatively, for every angle below 2^26 (the error analysis in
// angle_reduction.hpp and cos_sin_near_zero.hpp); a value below 2^(e+1)
// has 64-bit ulp 2^(e-63), so that is below 2^-25 of the ulp. Twice that
// leaves a margin of a factor of two over the analysis (the MPFR test
// measures below 2^-26).
inline constexpr double kRoundingDoubtUlps = 0x1p-24;

// The test takes the pair apart with fast_two_sum, which is exact when
// |lo| <= |hi|. The pairs are far from that limit, though lo is not always
// below an ulp of hi (the sums that form it are not renormalised: about
// 2^12 ulps for the cosine at heading 1), and
// tools/find_cos_sin_hard_cases.cpp checks it at every heading.
inline bool low_part_within_reach(DoubleDouble pair) { return std::fabs(pair.lo) <= std::fabs(pair.hi); }

// A pair hi + lo is in doubt when its exact sum lies within about
// kRoundingDoubtUlps of a point half-way between two adjacent 64-bit
// values, so that the true value may lie on the other side. Zero (the sine
// of 0) is exact and never in doubt; NaN never is either.
//
// Written for a short chain of dependent operations after lo, the last part
// of the pair to be ready: the scale comes from hi, and the fraction's test
// is on integers.
inline bool rounding_in_doubt(DoubleDouble pair) {
    constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
    const std::uint64_t hi_bits = std::bit_cast<std::uint64_t>(pair.hi);
    const auto biased_exponent = static_cast<unsigned>((hi_bits >> 52) & 0x7FFu);
    // Tiny values (the scale below would overflow) never come from the
    // walk's angles: left to the table.
    if (biased_exponent < 64) return pair.hi != 0.0;

    // hi + lo = sum.hi + sum.lo exactly, sum.hi the nearest double and
    // |sum.lo| at most half its ulp.
    const DoubleDouble sum = fast_two_sum(pair.hi, pair.lo);
    // The 64-bit values near sum.hi are the multiples of 2^-11 ulp(hi) when
    // sum.hi has hi's sign and exponent, and is not the power of two at the
    // foot of the binade, below which they lie twice as close. Otherwise
    // (rarely) the value is left to the table.
    const std::uint64_t sum_bits = std::bit_cast<std::uint64_t>(sum.hi);
    const bool off_the_grid = sum_bits - (hi_bits & ~kFractionBits) - 1 >= kFractionBits;

    // sum.lo in 64-bit ulps, exactly: scale = 2^(1086 - biased exponent) =
    // 2^11 / ulp(hi). The result is at most 2^10 in magnitude, so adding
    // 1.5 * 2^20 leaves its fraction in the 32 low bits of the sum, rounded
    // to 2^-32. The half-way points are the odd multiples of one half: the
    // fraction 2^31.
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(2109u - biased_exponent) << 52);
    constexpr double kFractionShifter = 0x1.8p20;
    const auto fraction = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(sum.lo * scale + kFractionShifter));
    // At most 2^8 from 2^31, in units of 2^-32: within 2^-24 ulp of a
    // half-way point, give or take the rounding of 2^-33. So a pair that is
    // not in doubt lies more than 2^-25 ulp from every half-way point,
    // farther than the true value lies from the pair. The interval is
    // closed at both ends, as the rounding is symmetric, so that -pair is in
    // doubt exactly when pair is, as the table of |theta| needs.
    constexpr std::uint32_t kHalf = 0x80000000u;
    constexpr auto kMargin = static_cast<std::uint32_t>(kRoundingDoubtUlps * 0x1p32);
    const bool near_half_way = fraction - (kHalf - kMargin) <= 2 * kMargin;
    return off_the_grid | near_half_way;
}

}  // namespace
}  // namespace walk
