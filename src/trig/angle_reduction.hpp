#pragma once

// Reduction of an angle by multiples of pi/2, for the cosine and sine.
// Internal linkage throughout: see double_double.hpp. For the same reason
// it calls no inline function of the standard library (std::countl_zero):
// the copy compiled for fused multiply-add would emit one of its own, with
// external linkage, and the linker might keep that one for every caller.
// The lanes repeat this operation for operation (angle_reduction_lanes.hpp):
// change both together; tests/trig/cos_sin_many_test.cpp holds them to the
// same bits.

#include <cstdint>
#include <cstring>

#include "trig/generated/cos_sin_tables.hpp"
#include "arith/double_double.hpp"
#include "arith/wide_multiply.hpp"

namespace walk {
namespace {

// An angle written as quadrant * pi/2 + remainder, with |remainder| at
// most a little above pi/4.
struct ReducedAngle {
    DoubleDouble remainder;
    unsigned quadrant;  // modulo 4
};

// Angles from 0 up to this reduce to a remainder with a relative error
// below 2^-90 (unless the remainder is below 2^-49; it is far larger for
// every angle the walk forms). The walk's angles stay below 3.8e7.
inline constexpr double kLargestReducibleAngle = 67108864.0;  // 2^26

// Below this the angle is its own remainder: pi/4 rounded down.
inline constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

// The slow, careful reduction works in fixed point with 164 fraction bits,
// in three 64-bit words, least significant first. An angle below 2^26 needs
// 26 + 164 = 190 bits, and quadrant * pi/2 needs 191; differences are taken
// modulo 2^192, whose top bit then gives the sign.
inline constexpr int kFractionBits = 164;

struct Fixed192 {
    std::uint64_t word[3];
};

inline Fixed192 shifted_left(std::uint64_t value, int shift) {
    Fixed192 result{{0, 0, 0}};
    const int index = shift / 64;
    const int bit = shift % 64;
    result.word[index] = value << bit;
    if (bit != 0 && index < 2) result.word[index + 1] = value >> (64 - bit);
    return result;
}

inline Fixed192 multiple_of_half_pi(std::uint64_t quadrant) {
    Fixed192 result;
    const WideProduct p0 = wide_multiply(quadrant, kFixedPiOver2[0]);
    const WideProduct p1 = wide_multiply(quadrant, kFixedPiOver2[1]);
    result.word[0] = p0.low;
    result.word[1] = p1.low + p0.high;
    const std::uint64_t carry = result.word[1] < p0.high ? 1u : 0u;
    result.word[2] = quadrant * kFixedPiOver2[2] + p1.high + carry;
    return result;
}

inline Fixed192 subtract(Fixed192 a, Fixed192 b) {
    Fixed192 result;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t difference = a.word[i] - b.word[i];
        const std::uint64_t next_borrow = (a.word[i] < b.word[i] || difference < borrow) ? 1u : 0u;
        result.word[i] = difference - borrow;
        borrow = next_borrow;
    }
    return result;
}

inline Fixed192 negated(Fixed192 a) {
    Fixed192 result;
    std::uint64_t carry = 1;
    for (int i = 0; i < 3; ++i) {
        result.word[i] = ~a.word[i] + carry;
        carry = (carry != 0 && result.word[i] == 0) ? 1u : 0u;
    }
    return result;
}

// The number of leading zero bits of a nonzero value.
inline int leading_zeros(std::uint64_t value) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(value);
#else
    int zeros = 0;
    while ((value >> 63) == 0) {
        value <<= 1;
        ++zeros;
    }
    return zeros;
#endif
}

inline double power_of_two(int exponent) {  // -1022 <= exponent <= 1023
    const std::uint64_t bits = static_cast<std::uint64_t>(exponent + 1023) << 52;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// A nonnegative fixed-point value (below 2^164 units) as a double-double,
// from its leading 128 bits: relative error below 2^-104.
inline DoubleDouble to_double_double(Fixed192 value) {
    int shift = 0;
    while (value.word[2] == 0) {
        if (value.word[1] == 0 && value.word[0] == 0) return DoubleDouble{0.0, 0.0};
        value.word[2] = value.word[1];
        value.word[1] = value.word[0];
        value.word[0] = 0;
        shift += 64;
    }
    const int bit_shift = leading_zeros(value.word[2]);
    if (bit_shift != 0) {
        value.word[2] = (value.word[2] << bit_shift) | (value.word[1] >> (64 - bit_shift));
        value.word[1] = (value.word[1] << bit_shift) | (value.word[0] >> (64 - bit_shift));
        shift += bit_shift;
    }
    // value * 2^-164 = (top + next * 2^-64) * 2^(128 - 164 - shift)
    const std::uint64_t top = value.word[2];
    const double leading = static_cast<double>(top >> 11) * 2048.0;  // exact: 53 bits
    const double trailing = static_cast<double>(top & 0x7FFu) + static_cast<double>(value.word[1]) * 0x1p-64;
    const double scale = power_of_two(128 - kFractionBits - shift);
    return fast_two_sum(leading * scale, trailing * scale);
}

// The remainder in fixed point: exact but for quadrant times the rounding
// of pi/2 * 2^164, below 2^26 * 2^-165 = 2^-139 absolute.
inline DoubleDouble remainder_in_fixed_point(double angle, std::uint64_t quadrant) {
    // angle = significand * 2^exponent exactly, with exponent in -53 .. -27.
    std::uint64_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int exponent = static_cast<int>(bits >> 52) - 1075;
    Fixed192 remainder =
        subtract(shifted_left(significand, exponent + kFractionBits), multiple_of_half_pi(quadrant));
    const bool negative = (remainder.word[2] >> 63) != 0;
    if (negative) remainder = negated(remainder);
    const DoubleDouble magnitude = to_double_double(remainder);
    return negative ? dd_negate(magnitude) : magnitude;
}

// Below this, the quick remainder may have lost too much to cancellation
// and the fixed-point one takes over (about one angle in ten thousand).
inline constexpr double kSmallestQuickRemainder = 0x1p-14;

// 0 <= angle < kLargestReducibleAngle.
inline ReducedAngle reduce_by_half_pi(double angle) {
    if (angle < kQuarterPi) return ReducedAngle{DoubleDouble{angle, 0.0}, 0};

    // The quadrant is the nearest integer to angle * 2/pi; being off by one
    // near a half-way point only leaves a remainder a little above pi/4.
    constexpr double kRoundingShifter = 0x1.8p52;
    const double nearest = (angle * kTwoOverPi + kRoundingShifter) - kRoundingShifter;
    const auto quadrant = static_cast<std::uint64_t>(nearest);

    // Cody and Waite: angle - nearest * (kHalfPi1 + kHalfPi2 + kHalfPi3).
    // The first product is exact (27 + 26 bits) and so is the difference
    // (Sterbenz: the two are within a factor of two); two_prod and two_sum
    // keep the second piece exact too. What is left: the third product
    // (below 2^-59, rounded: 2^-112), the pieces' tail (2^26 * 2^-141) and
    // two roundings below 2^-106, so below 2^-105 absolute, which is 2^-91
    // of any remainder above kSmallestQuickRemainder.
    const double head = angle - nearest * kHalfPi1;
    const DoubleDouble second = two_prod(nearest, kHalfPi2);
    const DoubleDouble difference = two_sum(head, -second.hi);
    if (difference.hi > -kSmallestQuickRemainder && difference.hi < kSmallestQuickRemainder) {
        return ReducedAngle{remainder_in_fixed_point(angle, quadrant), static_cast<unsigned>(quadrant & 3u)};
    }
    const double tail = (difference.lo - second.lo) - nearest * kHalfPi3;
    return ReducedAngle{fast_two_sum(difference.hi, tail), static_cast<unsigned>(quadrant & 3u)};
}

}  // namespace
}  // namespace walk
