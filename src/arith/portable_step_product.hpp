#pragma once

// A step's product on the integer-only extended type, written for the only
// operands the walk gives it, with the same bits for every input as
//
//   portable_mul(portable_from_int32(distance), factor)
//
// A 32-bit magnitude times a 64-bit significand is a 96-bit integer, made
// of two 32 x 32 -> 64-bit multiplications that every processor has (the
// general product takes four where there is no 128-bit type), and rounded
// once to 64 bits.

#include <bit>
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
    // |distance| without a branch on its sign, which the compiler made of
    // the plain choice: a heading's sign is as good as random, and the angle
    // of int32's headings took 6.0 ns with the branch.
    const std::uint64_t sign_mask = std::uint64_t{0} - static_cast<std::uint64_t>(distance < 0);
    const std::uint64_t magnitude = (static_cast<std::uint64_t>(static_cast<std::int64_t>(distance)) ^ sign_mask) - sign_mask;
    // magnitude * significand = high * 2^32 + low, exactly; high < 2^63 + 2^31
    // cannot overflow, and high >= 2^31 as the significand's top bit is set.
    const std::uint64_t low_product = magnitude * (factor.significand & 0xFFFFFFFFu);
    const std::uint64_t high = magnitude * (factor.significand >> 32) + (low_product >> 32);
    const std::uint64_t low = low_product & 0xFFFFFFFFu;
    // Normalise so that the top bit of `high` is set: at most 32 places.
    const int shift = std::countl_zero(high);
    const std::uint64_t top = (high << shift) | ((low << shift) >> 32);
    const std::uint64_t rest = (low << shift) & 0xFFFFFFFFu;  // the 32 - shift bits below, as a fraction of 2^32
    // Up above half-way, and at half-way when `top` is odd: the carry out of
    // rest + (half - 1) + (top's low bit) past 32 bits, which no branch
    // waits on (the way a product rounds is as good as random, and a
    // mispredicted branch costs more than the product).
    const std::uint64_t half = std::uint64_t{1} << 31;
    std::uint64_t significand = top + ((rest + (half - 1) + (top & 1u)) >> 32);
    std::int32_t exponent = factor.exponent + 32 - shift;
    if (significand == 0) {  // carried out of the top
        significand = portable_detail::kTopBit;
        ++exponent;
    }
    return portable_detail::saturate(PortableExtended{significand, exponent, negative});
}

}  // namespace walk
