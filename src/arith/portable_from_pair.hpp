#pragma once

// A pair of doubles hi + lo rounded once to the integer-only extended type,
// written for the pairs the cosine and sine give, with the same bits for
// every input as
//
//   portable_add(portable_from_double(hi), portable_from_double(lo))
//
// Those pairs are not always normalised: lo may reach some thousands of
// units of hi's last place (40 binades below hi, say), so lo can move the
// sum across a binade either way. But both are normal doubles and lo lies
// at most 74 binades below hi, so the exact sum is an integer of 128 bits
// in units of lo's last place, scaled so that hi fills the top: one
// addition, and one rounding, with no alignment to choose at run time.
// Anything else (a zero or subnormal hi, a subnormal lo, a lo as large as
// hi or far below it, an infinity or NaN) goes the general way.

#include <cstdint>
#include <cstring>

#include "arith/portable_extended.hpp"

namespace walk {

inline PortableExtended portable_from_pair(double hi, double lo) {
    std::uint64_t hi_bits;
    std::uint64_t lo_bits;
    std::memcpy(&hi_bits, &hi, sizeof hi_bits);
    std::memcpy(&lo_bits, &lo, sizeof lo_bits);
    constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
    constexpr std::int32_t kTopPlace = 74;  // hi's integer times 2^74 stays below 2^127
    const auto hi_biased = static_cast<std::int32_t>((hi_bits >> 52) & 0x7FFu);
    const auto lo_biased = static_cast<std::int32_t>((lo_bits >> 52) & 0x7FFu);
    const bool lo_zero = (lo_bits << 1) == 0;
    // lo's last place lies `gap` binades below hi's; at least one keeps
    // |lo| below |hi|.
    const std::int32_t gap = hi_biased - lo_biased;
    const bool usual = hi_biased != 0 && hi_biased != 0x7FF &&
                       (lo_zero || (lo_biased != 0 && gap >= 1 && gap <= kTopPlace));
    if (!usual) return portable_add(portable_from_double(hi), portable_from_double(lo));

    // hi = H * 2^e: the window holds H * 2^74 and L * 2^(74 - gap), exactly.
    const std::uint64_t hi_integer = (hi_bits & (kHidden - 1)) | kHidden;
    const std::uint64_t lo_integer = lo_zero ? 0 : (lo_bits & (kHidden - 1)) | kHidden;
    const int place = lo_zero ? 0 : static_cast<int>(kTopPlace - gap);  // 0 .. 73
    const bool in_low_word = place < 64;
    const std::uint64_t lo_low = in_low_word ? lo_integer << place : 0;
    const std::uint64_t lo_high = in_low_word ? (lo_integer >> 1) >> (63 - place) : lo_integer << (place - 64);
    const std::uint64_t hi_high = hi_integer << (kTopPlace - 64);
    WideProduct sum;
    if (((hi_bits ^ lo_bits) >> 63) == 0) {
        sum = WideProduct{hi_high + lo_high, lo_low};  // below 2^127 + 2^126: no carry out
    } else {
        // |lo| < |hi|, so the difference stays positive.
        sum = WideProduct{hi_high - lo_high - static_cast<std::uint64_t>(lo_low != 0), std::uint64_t{0} - lo_low};
    }
    const bool negative = (hi_bits >> 63) != 0;
    return portable_detail::round_wide(negative, sum, hi_biased - 1075 - kTopPlace, false);
}

}  // namespace walk
