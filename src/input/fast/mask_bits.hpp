#pragma once

// Bit tricks on a chunk's masks, which hold one bit a byte.

#include <bit>
#include <cstdint>

namespace walk {

// The index of the lowest and of the highest set bit of `bits`, which must
// not be 0. std::countr_zero and countl_zero also answer for 0, and pay for
// it with a test on every record.
inline int lowest_bit_index(std::uint64_t bits) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(bits);
#else
    return std::countr_zero(bits);
#endif
}

inline int highest_bit_index(std::uint64_t bits) {
#if defined(__GNUC__) || defined(__clang__)
    return 63 - __builtin_clzll(bits);
#else
    return 63 - std::countl_zero(bits);
#endif
}

// The number of set bits, in plain arithmetic: std::popcount becomes a
// library call on processors without a popcount instruction.
inline int set_bit_count(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// Bits 0 .. i for the highest set bit i of `bits`; none for 0.
inline std::uint64_t through_last_bit(std::uint64_t bits) {
    return bits == 0 ? 0 : ~std::uint64_t{0} >> (63 - highest_bit_index(bits));
}

// Bit i set when an odd number of bits 0 .. i of `bits` are set.
inline std::uint64_t prefix_parity(std::uint64_t bits) {
    for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
}

}  // namespace walk
