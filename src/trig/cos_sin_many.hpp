#pragma once

// The cosines and sines of many angles at once: what cos_sin gives for each,
// bit for bit, computed several angles at a time in vector lanes where the
// processor has them (cos_sin_lanes.hpp).

#include <cstddef>

#include "trig/cos_sin.hpp"

namespace walk {

// out[i] = cos_sin(theta[i]) for i below count; the arrays may not overlap.
void cos_sin_many(const double* theta, std::size_t count, CosSin* out);

// The same as pairs of doubles: to_extended(out[i].cos) and
// to_extended(out[i].sin) (cos_sin_rounding.hpp) are cos_sin(theta[i]),
// bit for bit. For a caller that keeps the directions as doubles: the pairs
// are the lanes' own, and rounding each to the extended type only to split
// it into doubles again would cost more than the lanes.
void cos_sin_many_pairs(const double* theta, std::size_t count, CosSinPair* out);

}  // namespace walk
