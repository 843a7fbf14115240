#pragma once

#include "double_double.hpp"

namespace walk {

// An angle written as quadrant * pi/2 + remainder, with |remainder| at
// most a little above pi/4.
struct ReducedAngle {
    DoubleDouble remainder;
    unsigned quadrant;  // modulo 4
};

// Angles in [0, kLargestReducibleAngle) reduce with an absolute error below
// 2^-139 on the remainder, plus 2^-104 relative to it; the walk's angles
// stay below 3.8e7.
inline constexpr double kLargestReducibleAngle = 67108864.0;  // 2^26

ReducedAngle reduce_by_half_pi(double angle);

}  // namespace walk
