#pragma once

#include "double_double.hpp"

namespace walk {

struct SinCosPair {
    DoubleDouble sin;
    DoubleDouble cos;
};

// Sine and cosine of a small angle, |angle| at most a little above pi/4
// (up to 203.5/256), each with a relative error below 2^-90.
SinCosPair sin_cos_near_zero(DoubleDouble angle);

}  // namespace walk
