// The cheap test that sends a cosine or sine to the table of hard cases:
// pairs placed at known distances from a half-way point between two 64-bit
// values, written also with a leading double a few ulps off (as the kernel
// may leave them), at the edges of a binade, and the values that are exact.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "trig/rounding_in_doubt.hpp"

namespace walk {
namespace {

// The 64-bit ulp of values in the binade of x.
double ulp64(double x) { return std::ldexp(1.0, std::ilogb(x) - 63); }

// x + offset * ulp64(x), with the offset carried by lo and hi moved by
// `shift` 53-bit ulps (lo takes them back), so that the pair is not
// normalised when shift != 0. Exact: lo needs at most 53 bits here.
DoubleDouble pair_at(double x, double offset_ulps, int shift) {
    const double ulp53 = ulp64(x) * 0x1p11;
    return DoubleDouble{x + shift * ulp53, offset_ulps * ulp64(x) - shift * ulp53};
}

struct DistanceCase {
    double offset_ulps;  // from x, in 64-bit ulps; half-way points at k + 1/2
    bool in_doubt;
};

TEST(RoundingInDoubt, FlagsExactlyThePairsWithinTheMarginOfAHalfWayPoint) {
    const double margin = kRoundingDoubtUlps;
    const DistanceCase cases[] = {
        {0.5, true},                        // on a half-way point
        {0.5 + margin / 2, true},           // just inside the margin, either side
        {0.5 - margin / 2, true},
        {-0.5 + margin / 2, true},
        {37.5 - margin / 2, true},          // a half-way point further out
        {-1023.5 + margin / 4, true},       // as far as half a 53-bit ulp reaches
        {0.5 + margin, true},               // on the margin, either side
        {-0.5 - margin, true},
        {0.5 + margin * 1.0625, false},     // just beyond it: no longer in doubt
        {-0.5 - margin * 1.0625, false},
        {0.5 - 2 * margin, false},
        {-0.5 - 2 * margin, false},
        {37.5 + 4 * margin, false},
        {0.0, false},                       // exactly a 64-bit value
        {3.0, false},
        {0.25, false},                      // a quarter of an ulp from either
        {-700.75, false},
    };
    // Leading doubles across the binades the cosine and sine reach, and
    // of both signs, none within 4096 ulps of the edge of a binade (those
    // have their own case).
    const double leading[] = {0.7853981633974483, -0.3, 0.999, -0x1.00000001p-1, 1.2e-9, -3.7e-5, 0.0123};
    for (double x : leading) {
        for (int shift : {0, 3, -2, 4096}) {
            for (const DistanceCase& c : cases) {
                const DoubleDouble pair = pair_at(x, c.offset_ulps, shift);
                EXPECT_EQ(rounding_in_doubt(pair), c.in_doubt)
                    << std::hexfloat << "x " << x << " offset " << c.offset_ulps << " shift " << shift;
                // The table keeps |theta|: the negated pair must agree.
                EXPECT_EQ(rounding_in_doubt(DoubleDouble{-pair.hi, -pair.lo}), c.in_doubt)
                    << std::hexfloat << "-x " << x << " offset " << c.offset_ulps << " shift " << shift;
            }
        }
    }
}

// At a power of two the 64-bit values lie twice as close on the side
// towards zero, and a sum that leaves the binade of the leading double
// meets values twice as far apart: such pairs go to the table whatever
// their fraction.
TEST(RoundingInDoubt, PairsAtTheEdgeOfABinadeAreInDoubt) {
    for (double power : {1.0, -1.0, 0.5, 0x1p-30}) {
        const double ulp = power * 0x1p-52;  // of the binade above the power
        EXPECT_TRUE(rounding_in_doubt(DoubleDouble{power, 0.0})) << power;
        EXPECT_TRUE(rounding_in_doubt(DoubleDouble{power, -power * 0x1p-60})) << power;
        EXPECT_TRUE(rounding_in_doubt(DoubleDouble{power + ulp, -1.25 * ulp})) << power;  // below the power
        EXPECT_TRUE(rounding_in_doubt(DoubleDouble{power - ulp / 2, 0.25 * ulp})) << power;  // rounds to it
        EXPECT_TRUE(rounding_in_doubt(DoubleDouble{power - ulp / 2, 3 * ulp})) << power;  // above it
        // Near the edge but inside, the fraction decides: a quarter of an
        // ulp from either neighbour is not in doubt, a half-way point is.
        EXPECT_FALSE(rounding_in_doubt(DoubleDouble{power - ulp / 2, 0x1p-14 * ulp})) << power;
        EXPECT_FALSE(rounding_in_doubt(DoubleDouble{power + ulp, 0x1p-13 * ulp})) << power;
        EXPECT_FALSE(rounding_in_doubt(DoubleDouble{power + 3 * ulp, -1.75 * ulp})) << power;
        EXPECT_TRUE(rounding_in_doubt(DoubleDouble{power + ulp, 0x1p-12 * ulp})) << power;
    }
}

// The test counts on |lo| <= |hi|; the pairs' low parts may reach many ulps
// of hi.
TEST(RoundingInDoubt, LowPartsWithinReach) {
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{0.6, 0.0}));
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{0.6, 0x1p-41}));
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{-0.6, 0.6}));
    EXPECT_FALSE(low_part_within_reach(DoubleDouble{0.6, -0.7}));
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{0.0, 0.0}));
}

TEST(RoundingInDoubt, ExactZeroAndNaNAreNotTinyValuesAre) {
    EXPECT_FALSE(rounding_in_doubt(DoubleDouble{0.0, 0.0}));
    EXPECT_FALSE(rounding_in_doubt(DoubleDouble{-0.0, 0.0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(rounding_in_doubt(DoubleDouble{nan, nan}));
    // Below 2^-960 the scale would overflow: left to the table, which has
    // no such angle, so they keep the pair's rounding.
    EXPECT_TRUE(rounding_in_doubt(DoubleDouble{0x1.3p-1000, 0.0}));
    EXPECT_TRUE(rounding_in_doubt(DoubleDouble{std::numeric_limits<double>::denorm_min(), 0.0}));
}

}  // namespace
}  // namespace walk
