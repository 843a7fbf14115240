// Our cosine and sine held against MPFR over more than a million of the
// walk's own angles: every heading near zero, random headings over the
// whole 32-bit range, the headings whose angle falls nearest a multiple of
// pi/2, where the reduction has the least room, and every heading of the
// table of hard cases. At the walk's angles each result must be the
// correct rounding; at other doubles, any that is not must have been
// flagged by rounding_in_doubt.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "trig/cos_sin.hpp"
#include "trig/cos_sin_variants.hpp"
#include "trig/generated/cos_sin_hard_cases.hpp"
#include "trig/rounding_in_doubt.hpp"
#include "platform/processor.hpp"
#include "walk/heading_angle.hpp"
#include "support/mpfr_support.hpp"
#include "support/sample_size.hpp"

namespace walk {
namespace {

using testing_mpfr::Number;

constexpr mpfr_prec_t kExactBits = 256;
constexpr double kLargestAngle = 0x1.fffffffffffffp25;  // just below 2^26

// Error bound of the pair before the final rounding, in 64-bit ulps: the
// code promises 2^-89 relative, below 2^-25 ulps, and has kept below 2^-26
// ulps on these angles; held to that, so that any loss of accuracy shows.
constexpr double kPairBoundUlps = 0x1p-26;

struct Accuracy {
    long checked = 0;
    double worst_pair_ulps = 0;     // before the final rounding to 64 bits
    double worst_rounded_ulps = 0;  // the extended results the walk uses
    long not_correctly_rounded = 0;
    long not_correctly_rounded_nor_in_doubt = 0;  // the cheap test missed it
    std::int32_t worst_heading = 0;

    void record(const std::string& name, ::testing::Test* test) const {
        test->RecordProperty(name + "_checked", std::to_string(checked));
        test->RecordProperty(name + "_worst_pair_ulps", std::to_string(worst_pair_ulps));
        test->RecordProperty(name + "_worst_rounded_ulps", std::to_string(worst_rounded_ulps));
        test->RecordProperty(name + "_not_correctly_rounded", std::to_string(not_correctly_rounded));
        std::cout << name << ": " << checked << " angles, largest error " << worst_rounded_ulps
                  << " ulp (64-bit) after rounding, " << std::hexfloat << worst_pair_ulps << std::defaultfloat
                  << " ulp before it (worst at heading " << worst_heading << ", 0 if not a heading), "
                  << not_correctly_rounded
                  << " not correctly rounded\n";
    }
};

// Checks one function value: the pair against the exact value, and the
// rounded extended result against the exact value and its correct rounding.
void check_value(Accuracy& accuracy, std::int32_t heading, mpfr_t exact, DoubleDouble pair, Extended rounded) {
    Number ours(kExactBits);
    testing_mpfr::set_double_double(ours.v, pair);
    const double pair_ulps = testing_mpfr::error_in_ulps64(ours.v, exact);
    testing_mpfr::set_extended(ours.v, rounded);
    const double rounded_ulps = testing_mpfr::error_in_ulps64(ours.v, exact);
    Number correct(64);
    mpfr_set(correct.v, exact, MPFR_RNDN);
    if (mpfr_cmp(correct.v, ours.v) != 0) {
        ++accuracy.not_correctly_rounded;
        if (!rounding_in_doubt(pair)) ++accuracy.not_correctly_rounded_nor_in_doubt;
    }
    if (pair_ulps > accuracy.worst_pair_ulps) {
        accuracy.worst_pair_ulps = pair_ulps;
        accuracy.worst_heading = heading;
    }
    accuracy.worst_rounded_ulps = std::max(accuracy.worst_rounded_ulps, rounded_ulps);
    ASSERT_LT(pair_ulps, kPairBoundUlps) << "heading " << heading;
    ASSERT_LT(rounded_ulps, 1.0) << "heading " << heading;
}

void check_heading(Accuracy& accuracy, std::int32_t heading) {
    const double theta = heading_to_radians(heading);
    Number exact_theta(kExactBits), exact_cos(kExactBits), exact_sin(kExactBits);
    mpfr_set_d(exact_theta.v, theta, MPFR_RNDN);
    mpfr_sin_cos(exact_sin.v, exact_cos.v, exact_theta.v, MPFR_RNDN);
    const CosSinPair pair = cos_sin_double_double(theta);
    const CosSin rounded = cos_sin(theta);
    ++accuracy.checked;
    if (theta == 0.0) {
        // sin 0 is exactly zero: there is no ulp to measure against.
        ASSERT_EQ(pair.sin.hi, 0.0);
        ASSERT_EQ(pair.sin.lo, 0.0);
        ASSERT_EQ(extended_to_double(rounded.sin), 0.0);
    } else {
        check_value(accuracy, heading, exact_sin.v, pair.sin, rounded.sin);
    }
    check_value(accuracy, heading, exact_cos.v, pair.cos, rounded.cos);
}

// Every heading's cosine and sine is correctly rounded: the pair decides
// all but the values it might misround, and those come from the table.
constexpr long kAllowedMisroundings = 0;

TEST(CosSinMpfr, EveryHeadingNearZero) {
    Accuracy accuracy;
    // Every heading within the band: all 200001 of them natively.
    const std::int32_t band = testing_support::sample_size(100000);
    for (std::int32_t heading = -band; heading <= band; ++heading) {
        check_heading(accuracy, heading);
        if (HasFatalFailure()) return;
    }
    accuracy.record("near_zero", this);
    EXPECT_LE(accuracy.not_correctly_rounded, kAllowedMisroundings);
}

TEST(CosSinMpfr, RandomHeadingsOverTheWholeRange) {
    Accuracy accuracy;
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < testing_support::sample_size(800000); ++i) {
        check_heading(accuracy, any(rng));
        if (HasFatalFailure()) return;
    }
    for (std::int32_t heading : {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1}) check_heading(accuracy, heading);
    accuracy.record("random", this);
    EXPECT_LE(accuracy.not_correctly_rounded, kAllowedMisroundings);
}

// theta(h) is close to k * pi/2 when h is close to k * 90 * pi / 3.14159.
// Scans every k that keeps h within 32 bits, keeps the near misses, and
// ranks them by the exact distance of the rounded double theta from k * pi/2.
struct NearMiss {
    std::int32_t heading;
    double distance;  // |theta - k * pi/2|
};

std::vector<NearMiss> headings_nearest_multiples_of_half_pi(std::size_t count) {
    const double degrees_per_quadrant = 90.0 * 3.14159265358979323846 / 3.14159;
    std::vector<NearMiss> candidates;
    Number half_pi(kExactBits), distance(kExactBits);
    for (std::int64_t k = 1; static_cast<double>(k) * degrees_per_quadrant < 2147483647.0; ++k) {
        const double target = static_cast<double>(k) * degrees_per_quadrant;
        const double nearest = std::nearbyint(target);
        if (std::fabs(nearest - target) > 1e-3) continue;
        const auto heading = static_cast<std::int32_t>(nearest);
        mpfr_const_pi(half_pi.v, MPFR_RNDN);
        mpfr_mul_si(half_pi.v, half_pi.v, static_cast<long>(k), MPFR_RNDN);
        mpfr_div_2ui(half_pi.v, half_pi.v, 1, MPFR_RNDN);
        mpfr_d_sub(distance.v, heading_to_radians(heading), half_pi.v, MPFR_RNDN);
        candidates.push_back(NearMiss{heading, std::fabs(mpfr_get_d(distance.v, MPFR_RNDN))});
    }
    const std::size_t kept = std::min(count, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept), candidates.end(),
                      [](const NearMiss& a, const NearMiss& b) { return a.distance < b.distance; });
    candidates.resize(kept);
    return candidates;
}

TEST(CosSinMpfr, HeadingsNearestMultiplesOfHalfPi) {
    const std::vector<NearMiss> near_misses = headings_nearest_multiples_of_half_pi(1000);
    ASSERT_EQ(near_misses.size(), 1000u);
    // A scan that found only ordinary angles would test nothing special:
    // the nearest miss must lie far closer than a random angle would.
    EXPECT_LT(near_misses.front().distance, 1e-9);
    Accuracy accuracy;
    for (const NearMiss& miss : near_misses) {
        check_heading(accuracy, miss.heading);
        check_heading(accuracy, -miss.heading);
        if (HasFatalFailure()) return;
    }
    RecordProperty("nearest_distance", std::to_string(near_misses.front().distance));
    std::cout << "nearest miss: heading " << near_misses.front().heading << ", theta - k*pi/2 = " << std::hexfloat
              << near_misses.front().distance << std::defaultfloat << '\n';
    accuracy.record("near_multiples_of_half_pi", this);
    EXPECT_LE(accuracy.not_correctly_rounded, kAllowedMisroundings);
}

// The hard cases themselves, at h and -h: the values the pair leaves in
// doubt, some of which it would round the wrong way.
TEST(CosSinMpfr, EveryHardCaseFromTheTable) {
    ASSERT_FALSE(kCosSinHardCaseHeadings.empty());
    Accuracy accuracy;
    long pair_misroundings = 0;
    for (std::int32_t heading : kCosSinHardCaseHeadings) {
        for (std::int64_t signed_heading : {std::int64_t{heading}, -std::int64_t{heading}}) {
            if (signed_heading > INT32_MAX) continue;  // INT32_MIN has no twin
            const auto h = static_cast<std::int32_t>(signed_heading);
            const double theta = heading_to_radians(h);
            const CosSinPair pair = cos_sin_double_double(theta);
            ASSERT_TRUE(rounding_in_doubt(pair.cos) || rounding_in_doubt(pair.sin)) << "heading " << h;
            // How the pair alone would round, to count what the table mends.
            Number exact_theta(kExactBits), exact_cos(64), exact_sin(64), plain(kExactBits), plain64(64);
            mpfr_set_d(exact_theta.v, theta, MPFR_RNDN);
            mpfr_sin_cos(exact_sin.v, exact_cos.v, exact_theta.v, MPFR_RNDN);  // correctly rounded
            for (const auto& [value, correct] :
                 {std::pair{pair.cos, exact_cos.v}, std::pair{pair.sin, exact_sin.v}}) {
                testing_mpfr::set_double_double(plain.v, value);
                mpfr_set(plain64.v, plain.v, MPFR_RNDN);
                if (mpfr_cmp(plain64.v, correct) != 0) ++pair_misroundings;
            }
            check_heading(accuracy, h);
            if (HasFatalFailure()) return;
        }
    }
    accuracy.record("hard_cases", this);
    std::cout << "the pair alone would round " << pair_misroundings << " of these values the wrong way\n";
    EXPECT_LE(accuracy.not_correctly_rounded, kAllowedMisroundings);
}

// Outside the reducible range, and for infinities and NaN, the result is
// NaN rather than a silently wrong number.
TEST(CosSin, NaNOutsideTheReducibleRange) {
    for (double theta : {0x1p26, -0x1p26, 1e300, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        const CosSinPair pair = cos_sin_double_double(theta);
        EXPECT_TRUE(std::isnan(pair.cos.hi)) << theta;
        EXPECT_TRUE(std::isnan(pair.sin.hi)) << theta;
    }
    const CosSinPair largest = cos_sin_double_double(kLargestAngle);
    EXPECT_FALSE(std::isnan(largest.cos.hi));
}

// Arbitrary doubles, not only the walk's angles, all the way up to 2^26
// and down into tiny values where the sine must keep its relative precision.
TEST(CosSinMpfr, RandomDoublesAcrossTheRange) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0.5, 1.0);
    std::uniform_int_distribution<int> scale(-60, 25);
    Accuracy accuracy;
    Number exact_theta(kExactBits), exact_cos(kExactBits), exact_sin(kExactBits);
    for (int i = 0; i < testing_support::sample_size(100000); ++i) {
        const double theta = std::ldexp(unit(rng), scale(rng)) * ((i & 1) != 0 ? -1.0 : 1.0);
        mpfr_set_d(exact_theta.v, theta, MPFR_RNDN);
        mpfr_sin_cos(exact_sin.v, exact_cos.v, exact_theta.v, MPFR_RNDN);
        const CosSinPair pair = cos_sin_double_double(theta);
        const CosSin rounded = cos_sin(theta);
        ++accuracy.checked;
        check_value(accuracy, 0, exact_sin.v, pair.sin, rounded.sin);
        check_value(accuracy, 0, exact_cos.v, pair.cos, rounded.cos);
        ASSERT_FALSE(HasFatalFailure()) << std::hexfloat << theta;
    }
    accuracy.record("random_doubles", this);
    // The table holds only the walk's angles; at any other double a value
    // may misround, but only where the cheap test saw the doubt.
    EXPECT_EQ(accuracy.not_correctly_rounded_nor_in_doubt, 0);
}

#if defined(WALK_COS_SIN_FMA_VARIANT)
// The copy compiled for fused multiply-add must give the same bits as the
// baseline one, or the digits would depend on the processor.
TEST(CosSin, FusedMultiplyAddVariantGivesTheSameBits) {
    if (!processor_features().fma) GTEST_SKIP() << "this processor has no fused multiply-add";
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> any(-kLargestAngle, kLargestAngle);
    std::uniform_int_distribution<std::int32_t> heading(INT32_MIN, INT32_MAX);
    auto same = [](DoubleDouble a, DoubleDouble b) {
        return std::memcmp(&a.hi, &b.hi, sizeof a.hi) == 0 && std::memcmp(&a.lo, &b.lo, sizeof a.lo) == 0;
    };
    for (int i = 0; i < testing_support::sample_size(400000); ++i) {
        const double theta = (i % 2 == 0) ? any(rng) : heading_to_radians(heading(rng));
        const CosSinPair baseline = cos_sin_double_double_baseline(theta);
        const CosSinPair fused = cos_sin_double_double_fma(theta);
        ASSERT_TRUE(same(baseline.cos, fused.cos) && same(baseline.sin, fused.sin)) << std::hexfloat << theta;
    }
}
#endif

}  // namespace
}  // namespace walk
