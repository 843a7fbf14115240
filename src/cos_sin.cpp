#include "cos_sin.hpp"

#include <cmath>
#include <limits>

#include "angle_reduction.hpp"
#include "sin_cos_kernel.hpp"

namespace walk {

namespace {

// hi + lo is exact in the extended format's addition, which rounds the
// exact sum once: the pair reaches 64 bits with a single rounding.
Extended to_extended(DoubleDouble value) {
    return extended_add(extended_from_double(value.hi), extended_from_double(value.lo));
}

}  // namespace

// Our own cosine and sine rather than the C library's: long double cosl and
// sinl exist only where long double is the x87 format, and they are slow.
// Both arithmetic paths share this code, so they share its digits too.
CosSinPair cos_sin_double_double(double theta) {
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

CosSin cos_sin(double theta) {
    const CosSinPair pair = cos_sin_double_double(theta);
    return CosSin{to_extended(pair.cos), to_extended(pair.sin)};
}

}  // namespace walk
