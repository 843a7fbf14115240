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

// A pair hi + lo (|lo| within a few ulps of hi) is in doubt when its exact
// sum lies within kRoundingDoubtUlps of a point half-way between two
// adjacent 64-bit values, so that the true value may lie on the other side.
// Zero (the sine of 0) is exact and never in doubt; NaN never is either.
inline bool rounding_in_doubt(DoubleDouble pair) {
    // s + e = hi + lo exactly, s the nearest double: the 64-bit rounding
    // keeps s's top 53 bits and 11 more, which e decides.
    const DoubleDouble sum = fast_two_sum(pair.hi, pair.lo);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(sum.hi);
    const auto biased_exponent = static_cast<unsigned>((bits >> 52) & 0x7FFu);
    constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
    // Tiny values (a scale below would overflow) never come from the
    // walk's angles, nor do powers of two with a remainder, where the grid
    // of 64-bit values halves on one side: both are left to the table.
    if (biased_exponent < 64 || ((bits & kFractionBits) == 0 && sum.lo != 0.0)) return sum.hi != 0.0;
    // 2^(1086 - biased exponent) is 2^11 / ulp(s): e in 64-bit ulps, exact.
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(2109u - biased_exponent) << 52);
    const double ulps = sum.lo * scale;  // |ulps| <= 2^10
    // The nearest integer, by the usual shifter (exact: |ulps| < 2^51);
    // the half-way points are the odd multiples of a half.
    constexpr double kRoundingShifter = 0x1.8p52;
    const double nearest = (ulps + kRoundingShifter) - kRoundingShifter;
    const double from_half_way = 0.5 - std::fabs(ulps - nearest);
    return from_half_way < kRoundingDoubtUlps;
}

}  // namespace
}  // namespace walk
