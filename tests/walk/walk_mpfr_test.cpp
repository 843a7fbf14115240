// Whole generated walks followed by the library and by a reference walk
// done entirely in MPFR at 64 bits: the same positions, bit for bit. The
// test runs on each build, so the long double path and the portable path
// both answer to the same independent oracle, position by position rather
// than only in the truncated digits.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/mpfr_support.hpp"
#include "support/plain_walk.hpp"
#include "support/walk_paths.hpp"
#include "input/step_reader.hpp"
#include "walk/walk.hpp"

namespace walk {
namespace {

using testing_mpfr::Number;
using testing_mpfr::reference_radians;

// Mostly short steps and small turns, with now and then a huge distance or
// a huge turn that throws the heading across the 32-bit range.
std::vector<StepRecord> generate_walk(std::mt19937& rng, int steps) {
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<std::int32_t> small(-100, 100);
    std::uniform_int_distribution<std::int32_t> degrees(-720, 720);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<StepRecord> walk;
    for (int i = 0; i < steps; ++i) {
        StepRecord step{pick(rng) == 0 ? any(rng) : small(rng), 0};
        const int kind = pick(rng);
        step.turn = kind == 0 ? any(rng) : kind < 4 ? 90 * (degrees(rng) / 90) : degrees(rng);
        if (step.distance == 0 && step.turn == 0) step.distance = 1;
        walk.push_back(step);
    }
    return walk;
}

// The prescribed roundings, each done by MPFR: heading * 3.14159 and
// * (1/180) at 64 bits, to double; cosine and sine correctly rounded to 64
// bits; distance * factor and + coordinate at 64 bits; to double.
double reference_move(double coordinate, std::int32_t distance, mpfr_t factor) {
    Number moved(64);
    mpfr_mul_si(moved.v, factor, distance, MPFR_RNDN);
    mpfr_add_d(moved.v, moved.v, coordinate, MPFR_RNDN);
    return mpfr_get_d(moved.v, MPFR_RNDN);
}

Position reference_walk(const std::vector<StepRecord>& walk) {
    Position position;
    std::uint32_t heading = kStartHeading;
    Number theta(64), cos_theta(64), sin_theta(64);
    for (const StepRecord& step : walk) {
        mpfr_set_d(theta.v, reference_radians(static_cast<std::int32_t>(heading)), MPFR_RNDN);
        mpfr_sin_cos(sin_theta.v, cos_theta.v, theta.v, MPFR_RNDN);
        position.x = reference_move(position.x, step.distance, cos_theta.v);
        position.y = reference_move(position.y, step.distance, sin_theta.v);
        heading -= static_cast<std::uint32_t>(step.turn);
    }
    return position;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(WalkMpfr, GeneratedWalksLandOnTheReferencePosition) {
    std::mt19937 rng(2026);
    for (int walk_number = 0; walk_number < 20; ++walk_number) {
        const std::vector<StepRecord> steps = generate_walk(rng, 3000);
        const std::string text = reference::step_file_text(steps);
        const Position expected = reference_walk(steps);
        for (const auto& [name, walk_function] : reference::kWalkPaths) {
            StepReader reader{std::string_view(text)};
            const WalkOutcome outcome = walk_function(reader);
            ASSERT_TRUE(outcome.completed()) << name;
            EXPECT_TRUE(same_bits(outcome.position.x, expected.x)) << name << ", walk " << walk_number << ": x "
                                                                   << std::hexfloat << outcome.position.x << " vs "
                                                                   << expected.x;
            EXPECT_TRUE(same_bits(outcome.position.y, expected.y)) << name << ", walk " << walk_number << ": y "
                                                                   << std::hexfloat << outcome.position.y << " vs "
                                                                   << expected.y;
        }
    }
}

}  // namespace
}  // namespace walk
