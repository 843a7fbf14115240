#pragma once

// Whether a cosine or sine held as a pair of doubles might round to 64 bits
// the other way than the true value does. Written in plain double
// arithmetic, so that it answers the same on every machine and on both
// arithmetic paths: tools/find_cos_sin_hard_cases.cpp runs this very test
// over every heading, and the table of hard cases holds exactly the angles
// it flags.
// Internal linkage throughout: see double_double.hpp.
// The lanes repeat this operation for operation (rounding_in_doubt_lanes.hpp):
// change both together; tests/trig/cos_sin_many_test.cpp holds them to the
// same bits.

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
// has 64-bit ulp 2^(e-63), so that is below 2^-25 of the ulp. The test
// leaves more than twice that (the MPFR test measures below 2^-26).
inline constexpr double kRoundingDoubtUlps = 0x1p-24;

// The binade of a double: 2^e for |x| in [2^e, 2^(e+1)), exact, with the
// sign dropped; 0 for zero, +inf for NaN and infinities.
inline double binade_of(double x) {
    constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & kExponentBits);
}

// A pair hi + lo is in doubt when its exact sum lies within about
// kRoundingDoubtUlps of a point half-way between two adjacent 64-bit
// values, so that the true value may lie on the other side. Symmetric:
// -pair is in doubt exactly when pair is, as the table of |theta| needs.
//
// This runs on every cosine and sine the walk computes, so it is a handful
// of operations and no branch. Within hi's binade 2^e the 64-bit values are
// the multiples of u = 2^(e-63), and hi is one of them, so the sum's place
// between two of them is lo's: its remainder modulo u. Adding lo to the
// shifter 1.5 * 2^(e-37), itself a multiple of u, leaves that remainder in
// the low 26 bits of the sum's fraction field, in units of 2^-26 u and
// rounded to the nearest unit: the sum lies in [2^(e-37), 2^(e-36)), its
// last place 2^(e-89), while |lo| < 2^(e-38).
//
// What that counts on, rounding_test_applies below, does not always hold:
// near the edge of a binade the sum may leave hi's (cosines and sines near
// +-1, and the sine of 0), and the pairs are not normalised. Checking it
// here would add about as many operations again to every call, for some
// ten thousand of the walk's 2^33 values; instead tools/find_cos_sin_hard_cases.cpp
// checks it at every heading and decides each value where it fails with
// MPFR.
inline bool rounding_in_doubt(DoubleDouble pair) {
    const double shifted = pair.lo + binade_of(pair.hi) * 0x1.8p-37;
    const std::uint64_t remainder = std::bit_cast<std::uint64_t>(shifted);
    // Half-way points lie at 2^25 units. A remainder more than kMargin
    // units from there leaves the exact sum at least kMargin + 1/2 units
    // (2^-23.8 u) from it: more than twice the pair's error of 2 units
    // (2^-25 u). The wrap-around of the subtraction makes one compare of
    // both sides.
    constexpr std::uint64_t kUnits = std::uint64_t{1} << 26;
    constexpr std::uint64_t kHalf = kUnits / 2;
    constexpr auto kMargin = static_cast<std::uint64_t>(kRoundingDoubtUlps * 0x1p26);
    return ((remainder - (kHalf - kMargin)) & (kUnits - 1)) <= 2 * kMargin;
}

// Whether the shifter holds lo: the shifter must be a normal double, so
// that the sum's last place is 2^(e-89) (hi at least 2^-985), and lo below
// 2^13 ulps of hi (over all headings lo reaches 9,832 ulps, and passes 2^13
// at a dozen values).
inline bool low_part_within_reach(DoubleDouble pair) {
    const double binade = binade_of(pair.hi);
    return binade >= 0x1p-985 && std::fabs(pair.lo) < binade * 0x1p-39;
}

// Whether hi's fraction lies within 2^14 of 0 or of 2^52: the sign bit and
// the exponent are masked off after the add, which may carry into them.
inline bool near_binade_edge(double hi) {
    constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
    constexpr std::uint64_t kEdge = std::uint64_t{1} << 14;
    return ((std::bit_cast<std::uint64_t>(hi) + kEdge) & kFractionBits) < 2 * kEdge;
}

// rounding_in_doubt's premises, from which a pair it lets through rounds as
// the true value does: the shifter holds lo, and hi lies at least 2^14 of
// its ulps from either edge of its binade, so that with lo below 2^13 ulps
// the sum and the true value stay inside it, far from the edge, where the
// 64-bit values lie twice as close below and twice as far apart above.
inline bool rounding_test_applies(DoubleDouble pair) {
    return low_part_within_reach(pair) && !near_binade_edge(pair.hi);
}

}  // namespace
}  // namespace walk
