#pragma once

// The whole evaluation of cosine and sine as pairs of doubles, included by
// each source file that compiles it for a particular processor.

#include <cmath>
#include <limits>

#include "angle_reduction.hpp"
#include "cos_sin.hpp"
#include "sin_cos_kernel.hpp"

namespace walk {
namespace {

inline CosSinPair evaluate_cos_sin(double theta) {
    const double magnitude = std::fabs(theta);
    if (!(magnitude < kLargestReducibleAngle)) {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        return CosSinPair{{kNaN, kNaN}, {kNaN, kNaN}};
    }
    const ReducedAngle reduced = reduce_by_half_pi(magnitude);
    const SinCosPair r = sin_cos_near_zero(reduced.remainder);
    // quadrant * pi/2 + r: each quarter turn maps (cos, sin) to (-sin, cos).
    CosSinPair result{};
    switch (reduced.quadrant) {
        case 0: result = CosSinPair{r.cos, r.sin}; break;
        case 1: result = CosSinPair{dd_negate(r.sin), r.cos}; break;
        case 2: result = CosSinPair{dd_negate(r.cos), dd_negate(r.sin)}; break;
        default: result = CosSinPair{r.sin, dd_negate(r.cos)}; break;
    }
    if (std::signbit(theta)) result.sin = dd_negate(result.sin);
    return result;
}

}  // namespace
}  // namespace walk
