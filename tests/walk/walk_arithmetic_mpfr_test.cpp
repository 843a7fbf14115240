// The walk's roundings checked against MPFR, an independent engine that
// rounds correctly at any precision we ask of it.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "arith/extended.hpp"
#include "support/mpfr_support.hpp"
#include "support/sample_size.hpp"
#include "walk/heading_angle.hpp"
#include "walk/walk.hpp"

namespace walk {
namespace {

using testing_mpfr::Number;
using testing_mpfr::reference_radians;
using testing_mpfr::set_inverse_180;

TEST(ArithmeticMpfr, InverseOf180IsRoundedToNearestAndBelowTheTrueValue) {
    Number nearest;
    set_inverse_180(nearest.v);
    Number exact(256);
    mpfr_set_ui(exact.v, 1, MPFR_RNDN);
    mpfr_div_ui(exact.v, exact.v, 180, MPFR_RNDN);
    EXPECT_LT(mpfr_cmp(nearest.v, exact.v), 0) << "1/180 at 64 bits should round down";
}

TEST(ArithmeticMpfr, RadiansMatchEveryHeadingNearZero) {
    for (std::int32_t heading = -100000; heading <= 100000; ++heading) {
        ASSERT_EQ(heading_to_radians(heading), reference_radians(heading)) << "heading " << heading;
    }
}

TEST(ArithmeticMpfr, RadiansMatchRandomAndExtremeHeadings) {
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < testing_support::sample_size(300000); ++i) {
        std::int32_t heading = any(rng);
        ASSERT_EQ(heading_to_radians(heading), reference_radians(heading)) << "heading " << heading;
    }
    for (std::int32_t heading : {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 225, -225, 450,
                                 -450, 900, -900}) {
        EXPECT_EQ(heading_to_radians(heading), reference_radians(heading)) << "heading " << heading;
    }
}

TEST(ArithmeticMpfr, HalfwayHeadingsRoundTowardZero) {
    // At these headings the exact angle lies halfway between two doubles;
    // the slightly small reciprocal picks the one nearer zero.
    for (std::int32_t heading : {225, 450, 900}) {
        Number exact(256), pi(256);
        mpfr_set_d(pi.v, 3.14159, MPFR_RNDN);
        mpfr_mul_si(exact.v, pi.v, heading, MPFR_RNDN);
        mpfr_div_ui(exact.v, exact.v, 180, MPFR_RNDN);
        double toward_zero = mpfr_get_d(exact.v, MPFR_RNDZ);
        double away = mpfr_get_d(exact.v, MPFR_RNDA);
        ASSERT_NE(toward_zero, away);
        EXPECT_EQ(heading_to_radians(heading), toward_zero);
        EXPECT_EQ(heading_to_radians(-heading), -toward_zero);
    }
}

// coordinate + distance * (a * b): the factor is the 64-bit rounding of a
// product of two doubles, so it uses the full extended significand.
double reference_move(double coordinate, std::int32_t distance, double a, double b) {
    Number factor, d, product, sum, c;
    mpfr_set_d(factor.v, a, MPFR_RNDN);
    mpfr_mul_d(factor.v, factor.v, b, MPFR_RNDN);
    mpfr_set_si(d.v, distance, MPFR_RNDN);
    mpfr_mul(product.v, d.v, factor.v, MPFR_RNDN);
    mpfr_set_d(c.v, coordinate, MPFR_RNDN);
    mpfr_add(sum.v, product.v, c.v, MPFR_RNDN);
    return mpfr_get_d(sum.v, MPFR_RNDN);
}

double our_move(double coordinate, std::int32_t distance, double a, double b) {
    Extended factor = extended_mul(extended_from_double(a), extended_from_double(b));
    return move_along(coordinate, distance, factor);
}

TEST(ArithmeticMpfr, MoveAlongRoundsTwiceAtExtendedAndOnceToDouble) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<std::int32_t> distance(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> scale(-40, 40);
    for (int i = 0; i < testing_support::sample_size(200000); ++i) {
        double coordinate = std::ldexp(unit(rng), scale(rng));
        std::int32_t d = (i % 3 == 0) ? distance(rng) % 1000 : distance(rng);
        double a = unit(rng);
        double b = unit(rng);
        ASSERT_EQ(our_move(coordinate, d, a, b), reference_move(coordinate, d, a, b))
            << coordinate << " + " << d << " * " << a << " * " << b;
    }
}

TEST(ArithmeticMpfr, MoveAlongBreaksTiesToEven) {
    // 1 + 2^-53 at 64 bits is exact; rounding it to double is a tie that
    // goes to the even 1.0. 1 + 3 * 2^-53 ties up to 1 + 2^-51.
    const double half_ulp = std::ldexp(1.0, -53);
    EXPECT_EQ(our_move(1.0, 1, half_ulp, 1.0), 1.0);
    EXPECT_EQ(our_move(1.0, 3, half_ulp, 1.0), 1.0 + std::ldexp(1.0, -51));
    EXPECT_EQ(our_move(1.0, 3, half_ulp, 1.0), reference_move(1.0, 3, half_ulp, 1.0));
    // A sum whose 64-bit rounding lands on a double tie: double rounding is
    // part of the contract, and MPFR does it the same way.
    double tiny = std::ldexp(1.0, -64);
    EXPECT_EQ(our_move(1.0, 1, std::ldexp(1.0, -53) + tiny, 1.0),
              reference_move(1.0, 1, std::ldexp(1.0, -53) + tiny, 1.0));
}

}  // namespace
}  // namespace walk
