#pragma once

// The whole evaluation of cosine and sine as pairs of doubles, included by
// each source file that compiles it for a particular processor. Internal
// linkage, and no inline function of the standard library (std::signbit):
// see angle_reduction.hpp.
// The lanes repeat this operation for operation (evaluate_cos_sin_lanes.hpp):
// change both together; tests/trig/cos_sin_many_test.cpp holds them to the
// same bits.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "trig/angle_reduction.hpp"
#include "trig/cos_sin.hpp"
#include "trig/cos_sin_near_zero.hpp"

namespace walk {
namespace {

// 1 when the sign bit of `value` is set (-0 included), else 0.
inline unsigned sign_bit(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<unsigned>(bits >> 63);
}

inline CosSinPair evaluate_cos_sin(double theta) {
    const double magnitude = std::fabs(theta);
    if (!(magnitude < kLargestReducibleAngle)) {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        return CosSinPair{{kNaN, kNaN}, {kNaN, kNaN}};
    }
    const ReducedAngle reduced = reduce_by_half_pi(magnitude);
    // The kernel works on |remainder|; sin(-r) = -sin r and cos(-r) = cos r.
    // Every sign is applied at the end by multiplying with +-1 (exact), not
    // by branching: the signs of the walk's remainders are as good as random.
    const unsigned negative_remainder = reduced.remainder.hi < 0.0 ? 1u : 0u;
    const double remainder_sign = negative_remainder != 0 ? -1.0 : 1.0;
    const SinCosPair r = sin_cos_near_zero(
        DoubleDouble{reduced.remainder.hi * remainder_sign, reduced.remainder.lo * remainder_sign});
    // quadrant * pi/2 + r: each quarter turn maps (cos, sin) to (-sin, cos).
    // Chosen by indexing, not by branching: the quadrant of the walk's
    // angles is as good as random.
    const DoubleDouble parts[2] = {r.cos, r.sin};
    const unsigned odd = reduced.quadrant & 1u;
    // The signs by quadrant + 4 * (remainder < 0) + 8 * (theta < 0): the
    // cosine takes the remainder's sign where it shows sin r (odd
    // quadrants), the sine where it shows sin r (even ones), and only the
    // sine follows theta's sign. static: read from the constant data.
    static constexpr double kCosSign[16] = {1.0, -1.0, -1.0, 1.0, 1.0, 1.0, -1.0, -1.0,
                                            1.0, -1.0, -1.0, 1.0, 1.0, 1.0, -1.0, -1.0};
    static constexpr double kSinSign[16] = {1.0,  1.0,  -1.0, -1.0, -1.0, 1.0,  1.0,  -1.0,
                                            -1.0, -1.0, 1.0,  1.0,  1.0,  -1.0, -1.0, 1.0};
    const unsigned negative_theta = sign_bit(theta);
    const unsigned sign_index = reduced.quadrant + 4u * negative_remainder + 8u * negative_theta;
    const double cos_sign = kCosSign[sign_index];
    const double sin_sign = kSinSign[sign_index];
    const DoubleDouble cos_part = parts[odd];
    const DoubleDouble sin_part = parts[odd ^ 1u];
    const CosSinPair result{DoubleDouble{cos_part.hi * cos_sign, cos_part.lo * cos_sign},
                            DoubleDouble{sin_part.hi * sin_sign, sin_part.lo * sin_sign}};
    return result;
}

}  // namespace
}  // namespace walk
