#pragma once

// A number with a 64-bit significand, a sign and a wide exponent, written
// with integer arithmetic only. Every operation rounds to nearest, ties to
// even, exactly as x87's long double does at its 64-bit precision, so that
// the walk prints the same digits on machines that lack that type.
//
// Only the operations the walk needs are here. The exponent is wide enough
// that nothing the walk computes can overflow or underflow it; beyond about
// 2^(+-2^20) values saturate (to an infinity, or to zero). Infinities and
// NaN never arise in the walk: a non-finite double comes in as the largest
// magnitude and goes back out as an infinity of the same sign.

#include <bit>
#include <cstdint>
#include <cstring>

#include "arith/wide_multiply.hpp"

namespace walk {

struct PortableExtended {
    // The value is significand * 2^exponent. A nonzero significand has its
    // top bit set; zero has significand 0 and keeps its sign.
    std::uint64_t significand;
    std::int32_t exponent;
    bool negative;
};

inline constexpr std::int32_t kPortableMaxExponent = 1 << 20;
inline constexpr std::int32_t kPortableMinExponent = -(1 << 20);

// The operations are defined inline here: the walk calls them a score of
// times a step, and calls across files would cost more than the work.
namespace portable_detail {

inline constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

inline PortableExtended signed_zero(bool negative) { return PortableExtended{0, 0, negative}; }

// Keeps the exponent inside the range where sums and products of two
// exponents cannot overflow 32 bits.
inline PortableExtended saturate(PortableExtended value) {
    if (value.exponent > kPortableMaxExponent) {
        return PortableExtended{kTopBit, kPortableMaxExponent, value.negative};
    }
    if (value.exponent < kPortableMinExponent) return signed_zero(value.negative);
    return value;
}

// A nonzero 64-bit magnitude times 2^exponent, shifted so the top bit is set.
inline PortableExtended normalized(bool negative, std::uint64_t magnitude, std::int32_t exponent) {
    const int shift = std::countl_zero(magnitude);
    return PortableExtended{magnitude << shift, exponent - shift, negative};
}

// Rounds (high * 2^64 + low) * 2^exponent to a 64-bit significand, nearest
// and ties to even. `sticky` says that nonzero bits lie below `low`; it may
// only be set when high >= 2^62, so that after normalisation those bits stay
// below the half-way bit and only break ties.
inline PortableExtended round_wide(bool negative, WideProduct magnitude, std::int32_t exponent, bool sticky) {
    std::uint64_t high = magnitude.high;
    std::uint64_t low = magnitude.low;
    if (high == 0) {
        if (low == 0) return signed_zero(negative);
        high = low;
        low = 0;
        exponent -= 64;
    }
    // Shifted without a branch on whether to shift: a product of two
    // significands needs one place about half the time, as good as random.
    // (low >> 1) >> (63 - shift) is low >> (64 - shift), and 0 for no shift.
    const int shift = std::countl_zero(high);
    high = (high << shift) | ((low >> 1) >> (63 - shift));
    low <<= shift;
    exponent -= shift;
    exponent += 64;
    // Round up above half-way, and at exactly half-way when high is odd.
    // Written without branches: which way a rounding goes is as good as
    // random, and a mispredicted branch costs more than the arithmetic.
    // (The bits are combined with & and |, not && and ||, which the
    // compiler may turn into branches.)
    const std::uint64_t at_half = static_cast<std::uint64_t>(low == kTopBit);
    const std::uint64_t tie_goes_up = static_cast<std::uint64_t>(sticky) | (high & 1u);
    high += static_cast<std::uint64_t>(low > kTopBit) | (at_half & tie_goes_up);
    if (high == 0) {  // carried out of the top: 2^64 is 2^63 * 2
        high = kTopBit;
        ++exponent;
    }
    return saturate(PortableExtended{high, exponent, negative});
}

// value >> shift, rounded to nearest with ties to even; 1 <= shift <= 63.
// Up is the carry of rest + (half - 1) + (kept's low bit) into the bit
// `shift`: above half-way always, at half-way when kept is odd. The sum
// stays below 2^64, and no branch waits on it.
inline std::uint64_t shift_right_rounded(std::uint64_t value, int shift) {
    const std::uint64_t kept = value >> shift;
    const std::uint64_t rest = value & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return kept + ((rest + (half - 1) + (kept & 1u)) >> shift);
}

inline bool magnitude_less(PortableExtended a, PortableExtended b) {
    if (a.exponent != b.exponent) return a.exponent < b.exponent;
    return a.significand < b.significand;
}

// b's significand placed against a's, which sits in the high word: the
// 128-bit window holds b * 2^(64 - distance), and `sticky` tells whether
// bits fell off its low end.
struct Aligned {
    WideProduct window;
    bool sticky;
};

inline Aligned align_below(std::uint64_t significand, std::int64_t distance) {
    if (distance == 0) return Aligned{WideProduct{significand, 0}, false};
    if (distance < 64) {
        return Aligned{WideProduct{significand >> distance, significand << (64 - distance)}, false};
    }
    if (distance == 64) return Aligned{WideProduct{0, significand}, false};
    if (distance < 128) {
        const int drop = static_cast<int>(distance - 64);
        return Aligned{WideProduct{0, significand >> drop}, (significand << (64 - drop)) != 0};
    }
    return Aligned{WideProduct{0, 0}, true};
}

}  // namespace portable_detail

inline PortableExtended portable_from_int32(std::int32_t value) {
    if (value == 0) return portable_detail::signed_zero(false);
    const std::int64_t wide = value;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    return portable_detail::normalized(value < 0, magnitude, 0);
}

inline PortableExtended portable_from_double(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FFu);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) return PortableExtended{portable_detail::kTopBit, kPortableMaxExponent, negative};
    if (biased == 0) {
        if (fraction == 0) return portable_detail::signed_zero(negative);
        return portable_detail::normalized(negative, fraction, -1074);  // subnormal
    }
    return portable_detail::normalized(negative, fraction | (std::uint64_t{1} << 52), biased - 1075);
}

inline PortableExtended portable_mul(PortableExtended a, PortableExtended b) {
    const bool negative = a.negative != b.negative;
    if (a.significand == 0 || b.significand == 0) return portable_detail::signed_zero(negative);
    // Both significands have the top bit set, so the exact product has 127
    // or 128 bits; it is rounded once.
    return portable_detail::round_wide(negative, wide_multiply(a.significand, b.significand),
                                       a.exponent + b.exponent, false);
}

inline PortableExtended portable_add(PortableExtended a, PortableExtended b) {
    if (a.significand == 0) {
        if (b.significand == 0) return portable_detail::signed_zero(a.negative && b.negative);
        return b;
    }
    if (b.significand == 0) return a;
    if (portable_detail::magnitude_less(a, b)) {
        PortableExtended larger = b;
        b = a;
        a = larger;
    }
    // a's significand fills the high word; its low word and the sticky bit
    // are the guard bits for b.
    const std::int64_t distance = std::int64_t{a.exponent} - b.exponent;
    const portable_detail::Aligned aligned = portable_detail::align_below(b.significand, distance);
    const std::uint64_t b_high = aligned.window.high;
    const std::uint64_t b_low = aligned.window.low;
    std::int32_t exponent = a.exponent - 64;
    bool sticky = aligned.sticky;

    if (a.negative == b.negative) {
        std::uint64_t low = b_low;
        std::uint64_t high = a.significand + b_high;
        if (high < a.significand) {
            // Carry out of 128 bits: drop one bit into the sticky bit.
            sticky = sticky || (low & 1u) != 0;
            low = (low >> 1) | (high << 63);
            high = (high >> 1) | portable_detail::kTopBit;
            ++exponent;
        }
        return portable_detail::round_wide(a.negative, WideProduct{high, low}, exponent, sticky);
    }

    // |a| >= |b|, so the difference keeps a's sign. When bits of b fell off
    // the end, the true difference lies strictly between the window minus one
    // unit and the window: take the lower and keep the sticky bit. That only
    // happens with b below 2^63 units, so the result stays above 2^126.
    std::uint64_t low = 0 - b_low;
    std::uint64_t high = a.significand - b_high - (b_low != 0 ? 1u : 0u);
    if (sticky) {
        if (low == 0) --high;
        --low;
    }
    if (high == 0 && low == 0 && !sticky) return portable_detail::signed_zero(false);
    return portable_detail::round_wide(a.negative, WideProduct{high, low}, exponent, sticky);
}

inline double portable_to_double(PortableExtended value) {
    std::uint64_t bits = value.negative ? portable_detail::kTopBit : 0;
    if (value.significand != 0) {
        // The exponent of the leading bit decides how many bits a double
        // keeps: 53 when normal, fewer when subnormal. The 64-bit value is
        // rounded once, straight to that width.
        const std::int32_t leading = value.exponent + 63;
        if (leading > 1023) {
            bits |= std::uint64_t{0x7FF} << 52;
        } else if (leading >= -1022) {
            // The kept value includes the hidden bit, which adds one to the
            // biased exponent field; a carry to 2^53 moves it up once more,
            // up to the infinity encoding.
            const std::uint64_t kept = portable_detail::shift_right_rounded(value.significand, 11);
            bits |= (static_cast<std::uint64_t>(leading + 1022) << 52) + kept;
        } else {
            const std::int32_t shift = -1011 - leading;  // 12 .. : subnormal
            if (shift < 64) {
                bits |= portable_detail::shift_right_rounded(value.significand, shift);
            } else if (shift == 64 && value.significand > portable_detail::kTopBit) {
                bits |= 1u;  // above half the smallest subnormal
            }
        }
    }
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// 1/180 rounded to 64 bits: 0xb60b60b60b60b60b * 2^-71, a little below
// 1/180 (the next bit down is 0, the discarded tail 0.0110 in binary).
inline constexpr PortableExtended kPortableInverse180{0xb60b60b60b60b60bu, -71, false};

}  // namespace walk
