#pragma once

// The cosines and sines of many angles at once: what cos_sin gives for each,
// bit for bit, computed several angles at a time in vector lanes where the
// processor has them (cos_sin_lanes.hpp).

#include <cstddef>

#include "trig/cos_sin.hpp"

namespace walk {

// out[i] = cos_sin(theta[i]) for i below count; the arrays may not overlap.
void cos_sin_many(const double* theta, std::size_t count, CosSin* out);

}  // namespace walk
