#pragma once

// The full 128-bit product of two 64-bit unsigned integers, as two halves.
// GCC and Clang on 64-bit targets have a native 128-bit type that compiles
// to one instruction; elsewhere the product is assembled from 32-bit
// halves, which every C++ compiler can do.

#include <cstdint>

namespace walk {

struct WideProduct {
    std::uint64_t high;
    std::uint64_t low;
};

// Schoolbook multiplication on 32-bit halves. Always compiled, so that the
// tests can hold it against the native product.
inline WideProduct wide_multiply_by_halves(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a_lo = a & 0xFFFFFFFFu;
    const std::uint64_t a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xFFFFFFFFu;
    const std::uint64_t b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo;
    const std::uint64_t hi_lo = a_hi * b_lo;
    const std::uint64_t lo_hi = a_lo * b_hi;
    const std::uint64_t hi_hi = a_hi * b_hi;
    // The middle column cannot overflow: three terms below 2^32 each.
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + (lo_hi & 0xFFFFFFFFu);
    return WideProduct{hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32),
                       (middle << 32) | (lo_lo & 0xFFFFFFFFu)};
}

// Always inlined: the cosine and sine, compiled a second time for processors
// with fused multiply-add (and AVX), use it, and an out-of-line copy from
// there, with external linkage, could be the one the linker keeps for all.
[[gnu::always_inline]] inline WideProduct wide_multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Native128;
    const Native128 product = static_cast<Native128>(a) * b;
    return WideProduct{static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    return wide_multiply_by_halves(a, b);
#endif
}

}  // namespace walk
