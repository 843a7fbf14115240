#include "angle_reduction.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "cos_sin_tables.hpp"
#include "wide_multiply.hpp"

namespace walk {

namespace {

// Below this the angle is its own remainder: pi/4 rounded down.
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

// Fixed point with 164 fraction bits, in three 64-bit words, least
// significant first. An angle below 2^26 needs 26 + 164 = 190 bits, and
// quadrant * pi/2 needs 191; differences are taken modulo 2^192, whose top
// bit then gives the sign.
constexpr int kFractionBits = 164;

struct Fixed192 {
    std::uint64_t word[3];
};

Fixed192 shifted_left(std::uint64_t value, int shift) {
    Fixed192 result{{0, 0, 0}};
    const int index = shift / 64;
    const int bit = shift % 64;
    result.word[index] = value << bit;
    if (bit != 0 && index < 2) result.word[index + 1] = value >> (64 - bit);
    return result;
}

Fixed192 multiple_of_half_pi(std::uint64_t quadrant) {
    Fixed192 result;
    const WideProduct p0 = wide_multiply(quadrant, kFixedPiOver2[0]);
    const WideProduct p1 = wide_multiply(quadrant, kFixedPiOver2[1]);
    result.word[0] = p0.low;
    result.word[1] = p1.low + p0.high;
    const std::uint64_t carry = result.word[1] < p0.high ? 1u : 0u;
    result.word[2] = quadrant * kFixedPiOver2[2] + p1.high + carry;
    return result;
}

Fixed192 subtract(Fixed192 a, Fixed192 b) {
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

Fixed192 negated(Fixed192 a) {
    Fixed192 result;
    std::uint64_t carry = 1;
    for (int i = 0; i < 3; ++i) {
        result.word[i] = ~a.word[i] + carry;
        carry = (carry != 0 && result.word[i] == 0) ? 1u : 0u;
    }
    return result;
}

double power_of_two(int exponent) {  // -1022 <= exponent <= 1023
    const std::uint64_t bits = static_cast<std::uint64_t>(exponent + 1023) << 52;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// A nonnegative fixed-point value (below 2^164 units) as a double-double,
// from its leading 128 bits: relative error below 2^-104.
DoubleDouble to_double_double(Fixed192 value) {
    int shift = 0;
    while (value.word[2] == 0) {
        if (value.word[1] == 0 && value.word[0] == 0) return DoubleDouble{0.0, 0.0};
        value.word[2] = value.word[1];
        value.word[1] = value.word[0];
        value.word[0] = 0;
        shift += 64;
    }
    const int bit_shift = std::countl_zero(value.word[2]);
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

}  // namespace

ReducedAngle reduce_by_half_pi(double angle) {
    if (angle < kQuarterPi) return ReducedAngle{DoubleDouble{angle, 0.0}, 0};

    // The quadrant is the nearest integer to angle * 2/pi; being off by one
    // near a half-way point only leaves a remainder a little above pi/4.
    constexpr double kRoundingShifter = 0x1.8p52;
    const double nearest = (angle * kTwoOverPi + kRoundingShifter) - kRoundingShifter;
    const auto quadrant = static_cast<std::uint64_t>(nearest);

    // angle = significand * 2^exponent exactly, with exponent in -53 .. -27.
    std::uint64_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int exponent = static_cast<int>(bits >> 52) - 1075;

    // The subtraction is exact; the only error is quadrant times the
    // rounding of pi/2 * 2^164, below 2^26 * 2^-165 = 2^-139.
    Fixed192 remainder = subtract(shifted_left(significand, exponent + kFractionBits),
                                  multiple_of_half_pi(quadrant));
    const bool negative = (remainder.word[2] >> 63) != 0;
    if (negative) remainder = negated(remainder);
    const DoubleDouble magnitude = to_double_double(remainder);
    return ReducedAngle{negative ? dd_negate(magnitude) : magnitude, static_cast<unsigned>(quadrant & 3u)};
}

}  // namespace walk
