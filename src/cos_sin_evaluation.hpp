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
    // Chosen by indexing and multiplying by +-1 (exact), not by branching:
    // the quadrant of the walk's angles is as good as random.
    const DoubleDouble parts[2] = {r.cos, r.sin};
    const unsigned odd = reduced.quadrant & 1u;
    // static: read from the constant data, not copied to the stack each call.
    static constexpr double kCosSign[4] = {1.0, -1.0, -1.0, 1.0};
    static constexpr double kSinSign[4] = {1.0, 1.0, -1.0, -1.0};
    const double cos_sign = kCosSign[reduced.quadrant];
    const double sin_sign = std::signbit(theta) ? -kSinSign[reduced.quadrant] : kSinSign[reduced.quadrant];
    const DoubleDouble cos_part = parts[odd];
    const DoubleDouble sin_part = parts[odd ^ 1u];
    const CosSinPair result{DoubleDouble{cos_part.hi * cos_sign, cos_part.lo * cos_sign},
                            DoubleDouble{sin_part.hi * sin_sign, sin_part.lo * sin_sign}};
    return result;
}

}  // namespace
}  // namespace walk
