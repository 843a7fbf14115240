// The split of a pair in lanes (trig/rounded_split_lanes.hpp) against the
// arithmetic's own: extended_as_pair(extended_from_pair(pair)), x87's
// additions and stores, or the integer-only type's, which its own tests hold
// against MPFR. Every lane either gives those bits or says it is in doubt,
// on pairs built to sit on each of the cases the lanes must tell apart: a
// tie at 64 bits and beside it, a rounding that lands on half a double's
// ulp (the double rounding of x87's store), the pair's sum just below and
// above a power of two, lo beyond half an ulp of hi, both signs, zeros,
// tiny values, infinities and NaN; and on random pairs like the lanes' own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "arith/extended_pair.hpp"
#include "trig/rounded_split_lanes.hpp"
#include "support/sample_size.hpp"

namespace walk {
namespace {

// Two lanes in GCC/Clang vector types, whatever the processor: the split
// needs nothing of an instruction set but a select, done in bit logic.
struct TestLanes {
    static constexpr int kWidth = 2;
    static constexpr bool kHasBlend = false;
    typedef double Double __attribute__((vector_size(16)));
    typedef std::uint64_t Bits __attribute__((vector_size(16)));
    typedef std::int64_t Mask __attribute__((vector_size(16)));
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Checked {
    long decided = 0;
    long in_doubt = 0;
};

// Whether the arithmetic's split of a pair is the double rounding's tie:
// the rest half an ulp of the high part, on one side or the other.
bool rest_is_half_an_ulp(const DoubleDouble& split) {
    const double rest = std::fabs(split.lo);
    const double high = std::fabs(split.hi);
    return rest == (std::nextafter(high, INFINITY) - high) / 2 || rest == (high - std::nextafter(high, 0.0)) / 2;
}

// Splits the pairs two at a time and holds every decided lane to the
// arithmetic's split; a lane in doubt must be a tie of the double rounding,
// for every pair of finite normal values.
Checked expect_split_as_the_arithmetic(const std::vector<DoubleDouble>& pairs) {
    Checked checked;
    for (std::size_t first = 0; first < pairs.size(); first += 2) {
        const DoubleDouble& a = pairs[first];
        const DoubleDouble& b = first + 1 < pairs.size() ? pairs[first + 1] : pairs[first];
        const PairLanes<TestLanes> lanes{TestLanes::Double{a.hi, b.hi}, TestLanes::Double{a.lo, b.lo}};
        const RoundedSplitLanes<TestLanes> split = rounded_split_lanes<TestLanes>(lanes);
        for (int lane = 0; lane < 2; ++lane) {
            const DoubleDouble& pair = lane == 0 ? a : b;
            const DoubleDouble want = extended_as_pair(extended_from_pair(pair));
            if (split.in_doubt[lane] != 0) {
                ++checked.in_doubt;
                EXPECT_TRUE(rest_is_half_an_ulp(want))
                    << std::hexfloat << "in doubt, though no tie: " << pair.hi << " + " << pair.lo << " splits as "
                    << want.hi << " + " << want.lo;
                continue;
            }
            ++checked.decided;
            EXPECT_TRUE(same_bits(split.high[lane], want.hi) && same_bits(split.rest[lane], want.lo))
                << std::hexfloat << "pair " << pair.hi << " + " << pair.lo << ": " << split.high[lane] << " + "
                << split.rest[lane] << ", want " << want.hi << " + " << want.lo;
            // The rest is a float, exactly, as the walk keeps it.
            EXPECT_EQ(static_cast<double>(static_cast<float>(split.rest[lane])), split.rest[lane])
                << std::hexfloat << "pair " << pair.hi << " + " << pair.lo;
        }
    }
    return checked;
}

// Doubles of a binade, from just above the power of two to just below the
// next one, with the last bit even and odd.
std::vector<double> highs_of_every_kind() {
    std::vector<double> highs;
    for (double binade : {0x1p-62, 0x1p-20, 0.25, 0.5, 1.0}) {
        for (double hi : {binade, std::nextafter(binade, 2 * binade), std::nextafter(std::nextafter(binade, 2 * binade), 2 * binade),
                          binade * 1.5, std::nextafter(binade * 1.5, 0.0), std::nextafter(2 * binade, 0.0),
                          std::nextafter(std::nextafter(2 * binade, 0.0), 0.0), binade * 1.7320508075688772}) {
            highs.push_back(hi);
            highs.push_back(-hi);
        }
    }
    return highs;
}

TEST(RoundedSplitLanes, TiesAndTheirNeighboursAtBothRoundings) {
    std::vector<DoubleDouble> pairs;
    for (double hi : highs_of_every_kind()) {
        const double ulp = std::fabs(std::nextafter(hi, 2 * hi) - hi);  // hi's ulp, away from zero
        const double g = ulp * 0x1p-11;                                // a 64-bit ulp beside hi
        // lo in units of g: ties at 64 bits (k + 1/2), their neighbours a
        // double's ulp of lo apart, the values that round to half a
        // double's ulp (1023.5 .. 1024.5 units), and lo up to a few
        // thousand units, as the lanes' pairs have.
        for (double units : {0.5, 1.5, 2.5, 511.5, 1023.5, 1024.0, 1024.5, 1025.5, 2047.5, 3000.25, 5000.5}) {
            for (double sign : {1.0, -1.0}) {
                const double lo = sign * units * g;
                for (double nudged : {lo, std::nextafter(lo, 0.0), std::nextafter(lo, 2 * lo)}) {
                    pairs.push_back(DoubleDouble{hi, nudged});
                }
            }
        }
        // Below a power of two the 64-bit values lie twice as close.
        for (double units : {0.25, 0.5, 0.75, 255.75, 256.0, 256.25, 511.75, 512.0, 512.25}) {
            pairs.push_back(DoubleDouble{hi, -std::copysign(units * g, hi)});
        }
        pairs.push_back(DoubleDouble{hi, 0.0});
        pairs.push_back(DoubleDouble{hi, -0.0});
    }
    const Checked checked = expect_split_as_the_arithmetic(pairs);
    // Every kind of tie is met (and the others decided).
    EXPECT_GT(checked.in_doubt, 0);
    EXPECT_GT(checked.decided, checked.in_doubt);
}

TEST(RoundedSplitLanes, LeavesZerosTinyValuesInfinitiesAndNaNInDoubt) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<DoubleDouble> pairs{{0.0, 0.0},        {-0.0, 0.0},       {0.0, -0.0},  {0x1p-1074, 0.0},
                                          {0x1p-1000, 0.0},  {infinity, 0.0},   {-infinity, 0.0}, {nan, 0.0},
                                          {1.0, nan},        {0x1p1000, 1.0}};
    for (const DoubleDouble& pair : pairs) {
        const PairLanes<TestLanes> lanes{TestLanes::Double{pair.hi, 1.0}, TestLanes::Double{pair.lo, 0x1p-60}};
        const RoundedSplitLanes<TestLanes> split = rounded_split_lanes<TestLanes>(lanes);
        EXPECT_NE(split.in_doubt[0], 0) << std::hexfloat << pair.hi << " + " << pair.lo;
        EXPECT_EQ(split.in_doubt[1], 0) << "the lane beside it";
    }
}

// Pairs such as the lanes give: hi anywhere a cosine or sine may be, lo 40
// to 58 binades below it.
TEST(RoundedSplitLanes, RandomPairs) {
    std::mt19937_64 rng(20270102);
    std::uniform_real_distribution<double> magnitude(-62.0, 0.0);
    std::uniform_real_distribution<double> below(40.0, 58.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<DoubleDouble> pairs;
    for (int i = 0; i < testing_support::sample_size(400000); ++i) {
        const double hi = std::copysign(std::exp2(magnitude(rng)), unit(rng));
        pairs.push_back(DoubleDouble{hi, hi * unit(rng) * std::exp2(-below(rng))});
    }
    const Checked checked = expect_split_as_the_arithmetic(pairs);
    // The lanes leave few in doubt: ties of the double rounding are about
    // one value in a thousand.
    EXPECT_LT(checked.in_doubt * 100, checked.decided) << checked.in_doubt << " in doubt";
}

}  // namespace
}  // namespace walk
