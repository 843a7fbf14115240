#pragma once

// An extended value given as extended_as_pair splits it (extended_pair.hpp):
// `high`, the double nearest it, and `rest`, the value less `high`, put back
// together on the integer-only extended type. Nothing is rounded: for a
// `high` of the binade 2^E the value is a multiple of 2^(E-63) (2^(E-64)
// when it lies below a power of two `high`), and `rest` at most half of
// high's last place, so the 64-bit significand is high's 53 bits shifted up
// by 11 plus rest in those units. The cosines and sines of the walk's
// angles come so from the lanes (cos_sin_many_split), and this costs a few
// integer operations where the general sum of the pair aligns and rounds.
//
// Anything else (a zero, subnormal, infinite or NaN high; a rest that is not
// a whole number of those units or is too large) goes the general way, the
// pair rounded once as portable_from_pair rounds it, which for a split value
// is the same value.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "arith/portable_extended.hpp"
#include "arith/portable_from_pair.hpp"

namespace walk {

inline PortableExtended portable_from_split(double high, double rest) {
    std::uint64_t bits;
    std::memcpy(&bits, &high, sizeof bits);
    const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FFu);
    constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
    const std::uint64_t integer = (bits & (kHidden - 1)) | kHidden;
    const bool negative = (bits >> 63) != 0;
    if (biased <= 64 || biased >= 0x7FF - 64) return portable_from_pair(high, rest);
    // rest in units of 2^(E-64), half the last place of a 64-bit value in
    // high's binade, with the sign of high's magnitude: exact for a split
    // value, whose rest is a multiple of that unit of at most 2^11 of them.
    // (The scale is a power of two, 2^(1087 - biased), a normal double
    // for the binades taken here.)
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(1087 - biased + 1023) << 52);
    // Signed by high's sign bit, not by a branch: a cosine's sign is as
    // good as random.
    const double signed_scale = std::bit_cast<double>(std::bit_cast<std::uint64_t>(scale) | (bits & (std::uint64_t{1} << 63)));
    const double units = rest * signed_scale;
    if (!(std::fabs(units) <= 2048.0)) return portable_from_pair(high, rest);
    const auto half_units = static_cast<std::int64_t>(units);
    if (static_cast<double>(half_units) != units) return portable_from_pair(high, rest);
    // Below a power of two high, the value needs the extra bit; elsewhere
    // the units are whole 64-bit places, even in half units.
    if (integer == kHidden && half_units < 0) {
        const std::uint64_t significand = (integer << 12) - static_cast<std::uint64_t>(-half_units);
        return PortableExtended{significand, biased - 1075 - 12, negative};
    }
    if ((half_units & 1) != 0) return portable_from_pair(high, rest);
    const std::uint64_t significand = (integer << 11) + static_cast<std::uint64_t>(half_units / 2);
    return PortableExtended{significand, biased - 1075 - 11, negative};
}

}  // namespace walk
