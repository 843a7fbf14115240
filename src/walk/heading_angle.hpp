#pragma once

#include <cstdint>

#include "arith/extended.hpp"
#include "arith/step_product.hpp"

namespace walk {

// The double nearest to 3.14159, not the true pi: the printed digits are
// defined with this value.
inline constexpr double kWalkPi = 3.14159;

// The walker's direction in radians, from a heading in whole degrees.
// Pi is taken as 3.14159 and the heading is never reduced modulo 360.
//
// heading * pi and then * (1/180), each rounded to 64 bits, then to double.
// Multiplying by the rounded reciprocal is deliberate: at headings such as
// 450 the exact angle lies halfway between two doubles, and the reciprocal,
// a little small, picks the one nearer zero. Inline: a block computes a
// batch of angles in a row, and the call cost about as much as the
// arithmetic.
inline double heading_to_radians(std::int32_t heading) {
    // A 32-bit integer times a value: the shape of a step's product, which
    // is the general product on x87, and which the integer-only type makes
    // with half the multiplications of its general product, and the same
    // bits (portable_step_product.hpp).
    const Extended degrees_times_pi = step_product(heading, extended_from_double(kWalkPi)).value;
    return extended_to_double(extended_mul(degrees_times_pi, kInverse180));
}

}  // namespace walk
