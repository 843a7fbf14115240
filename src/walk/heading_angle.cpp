#include "walk/heading_angle.hpp"

#include "arith/extended.hpp"

namespace walk {

namespace {
// The double nearest to 3.14159, not the true pi: the printed digits are
// defined with this value.
constexpr double kPi = 3.14159;
}  // namespace

// heading * pi and then * (1/180), each rounded to 64 bits, then to double.
// Multiplying by the rounded reciprocal is deliberate: at headings such as
// 450 the exact angle lies halfway between two doubles, and the reciprocal,
// a little small, picks the one nearer zero.
double heading_to_radians(std::int32_t heading) {
    Extended degrees_times_pi = extended_mul(extended_from_int32(heading), extended_from_double(kPi));
    return extended_to_double(extended_mul(degrees_times_pi, kInverse180));
}

}  // namespace walk
