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

#include <cstdint>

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

PortableExtended portable_from_int32(std::int32_t value);
PortableExtended portable_from_double(double value);
PortableExtended portable_mul(PortableExtended a, PortableExtended b);
PortableExtended portable_add(PortableExtended a, PortableExtended b);
double portable_to_double(PortableExtended value);

// 1/180 rounded to 64 bits: 0xb60b60b60b60b60b * 2^-71, a little below
// 1/180 (the next bit down is 0, the discarded tail 0.0110 in binary).
inline constexpr PortableExtended kPortableInverse180{0xb60b60b60b60b60bu, -71, false};

}  // namespace walk
