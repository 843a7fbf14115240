#pragma once

// rounding_in_doubt (rounding_in_doubt.hpp) in vector lanes: the same
// shifted add and the same compare, so that each lane answers as the
// scalar test does for its pair.
// Internal linkage throughout: see double_double_lanes.hpp.

#include <cstdint>

#include "trig/double_double_lanes.hpp"
#include "trig/rounding_in_doubt.hpp"

namespace walk {
namespace {

template <typename Lanes>
inline typename Lanes::Mask rounding_in_doubt_lanes(PairLanes<Lanes> pair) {
    using Bits = typename Lanes::Bits;
    using Mask = typename Lanes::Mask;
    constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;
    const typename Lanes::Double binade =
        reinterpret_double<Lanes>(reinterpret_bits<Lanes>(pair.hi) & splat_bits<Lanes>(kExponentBits));
    const Bits remainder = reinterpret_bits<Lanes>(pair.lo + binade * 0x1.8p-37);
    constexpr std::uint64_t kUnits = std::uint64_t{1} << 26;
    constexpr std::uint64_t kHalf = kUnits / 2;
    constexpr auto kMargin = static_cast<std::uint64_t>(kRoundingDoubtUlps * 0x1p26);
    // Below 2^26 after the mask, so a signed compare (one instruction on
    // AVX2) answers as the unsigned one.
    const Mask place = (Mask)((remainder - splat_bits<Lanes>(kHalf - kMargin)) & splat_bits<Lanes>(kUnits - 1));
    return place <= (Mask)splat_bits<Lanes>(2 * kMargin);
}

}  // namespace
}  // namespace walk
