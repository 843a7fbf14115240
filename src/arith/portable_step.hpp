#pragma once

// The two operations of a walk's step on the integer-only extended type,
// written for the only operands the walk gives them, and so several times
// cheaper than the general portable_mul, portable_add and portable_to_double
// that they stand for, with the same bits for every input:
//
//   portable_step_product(distance, factor)   = portable_mul(from_int32(distance), factor)
//   portable_move(coordinate, product)        = to_double(portable_add(product, from_double(coordinate)))
//
// The product: a 32-bit magnitude times a 64-bit significand is a 96-bit
// integer, made of two 32 x 32 -> 64-bit multiplications that every
// processor has, and rounded once to 64 bits.
//
// The sum: a coordinate and a product whose exponents lie within 63 of each
// other, placed in a 128-bit window with the larger at bits 63 to 126, are
// added or subtracted exactly: the smaller's lowest bit lands at bit 0 or
// above, and the sum stays below 2^128. The exact sum is then rounded to 64
// bits and that to 53, as the general operations do one after the other.
// Everything else (a zero, exponents further apart, a result outside the
// normal doubles) goes to the general operations, which the walk reaches
// only at its first steps and where a coordinate comes near zero.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "arith/portable_extended.hpp"

namespace walk {

inline PortableExtended portable_step_product(std::int32_t distance, PortableExtended factor) {
    const bool negative = (distance < 0) != factor.negative;
    if (distance == 0 || factor.significand == 0) {
        // As portable_mul: the int32 zero is +0, so a zero product takes the
        // sign of the other operand.
        return PortableExtended{0, 0, negative};
    }
    const std::uint64_t magnitude =
        distance < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(distance))
                     : static_cast<std::uint64_t>(distance);
    // magnitude * significand = high * 2^32 + low, exactly; high < 2^63 + 2^31
    // cannot overflow, and high >= 2^31 as the significand's top bit is set.
    const std::uint64_t low_product = magnitude * (factor.significand & 0xFFFFFFFFu);
    const std::uint64_t high = magnitude * (factor.significand >> 32) + (low_product >> 32);
    const std::uint64_t low = low_product & 0xFFFFFFFFu;
    // Normalise so that the top bit of `high` is set: at most 32 places.
    const int shift = std::countl_zero(high);
    const std::uint64_t top = (high << shift) | ((low << shift) >> 32);
    const std::uint64_t rest = (low << shift) & 0xFFFFFFFFu;  // the 32 - shift bits below, as a fraction of 2^32
    const std::uint64_t half = std::uint64_t{1} << 31;
    std::uint64_t significand = top + static_cast<std::uint64_t>(rest > half || (rest == half && (top & 1u) != 0));
    std::int32_t exponent = factor.exponent + 32 - shift;
    if (significand == 0) {  // carried out of the top
        significand = portable_detail::kTopBit;
        ++exponent;
    }
    return portable_detail::saturate(PortableExtended{significand, exponent, negative});
}

namespace portable_detail {

// The general sum, for what the fast one leaves.
inline PortableExtended general_move(PortableExtended coordinate, PortableExtended product) {
    return portable_from_double(portable_to_double(portable_add(product, coordinate)));
}

// `coordinate` holds a double exactly (as portable_from_double gives it);
// answers the double nearest the 64-bit rounding of coordinate + product,
// in the same form.
inline PortableExtended move_exactly(PortableExtended coordinate, PortableExtended product) {
    // The one with the larger exponent is `big`; with the same exponent
    // either will do, the subtraction below finding the sign.
    const bool product_is_big = product.exponent > coordinate.exponent;
    const PortableExtended big = product_is_big ? product : coordinate;
    const PortableExtended small = product_is_big ? coordinate : product;
    const std::int64_t distance = std::int64_t{big.exponent} - small.exponent;
    if (coordinate.significand == 0 || product.significand == 0 || distance > 63) {
        return general_move(coordinate, product);
    }
    // big * 2^63 and small * 2^(63 - distance), as 128-bit integers.
    const int up = 63 - static_cast<int>(distance);
    const std::uint64_t big_high = big.significand >> 1;
    const std::uint64_t big_low = big.significand << 63;
    const std::uint64_t small_high = (small.significand >> 1) >> (63 - up);
    const std::uint64_t small_low = small.significand << up;
    std::uint64_t high;
    std::uint64_t low;
    bool negative = big.negative;
    if (big.negative == small.negative) {
        low = big_low + small_low;
        high = big_high + small_high + static_cast<std::uint64_t>(low < big_low);
    } else {
        low = big_low - small_low;
        high = big_high - small_high - static_cast<std::uint64_t>(big_low < small_low);
        if ((high >> 63) != 0) {  // only with equal exponents: small was the larger
            low = std::uint64_t{0} - low;
            high = std::uint64_t{0} - high - static_cast<std::uint64_t>(low != 0);
            negative = !negative;
        }
        if (high == 0 && low == 0) return general_move(coordinate, product);  // +0
    }
    // The value is (high * 2^64 + low) * 2^(big.exponent - 63). Bring its top
    // bit to bit 127.
    std::int32_t exponent = big.exponent + 1;  // of `high` once normalised, before the shift below
    if (high == 0) {
        high = low;
        low = 0;
        exponent -= 64;
    }
    const int shift = std::countl_zero(high);
    high = (high << shift) | ((low >> 1) >> (63 - shift));
    low <<= shift;
    exponent -= shift;
    // To 64 bits, nearest and ties to even; nothing lies below `low`.
    high += static_cast<std::uint64_t>(low > kTopBit || (low == kTopBit && (high & 1u) != 0));
    if (high == 0) {
        high = kTopBit;
        ++exponent;
    }
    // Then to 53 bits, while the result stays a normal double: its leading
    // bit, at exponent + 63, from -1022 to 1022 (a carry may add one).
    const std::int32_t leading = exponent + 63;
    if (leading < -1022 || leading > 1022) return general_move(coordinate, product);
    std::uint64_t kept = shift_right_rounded(high, 11);
    if ((kept >> 53) != 0) {
        kept >>= 1;
        ++exponent;
    }
    return PortableExtended{kept << 11, exponent, negative};
}

}  // namespace portable_detail

inline double portable_move(double coordinate, PortableExtended product) {
    return portable_to_double(portable_detail::move_exactly(portable_from_double(coordinate), product));
}

}  // namespace walk
