// The cheap test that sends a cosine or sine to the table of hard cases:
// pairs placed at known distances from a half-way point between two 64-bit
// values, written also with a leading double some ulps off (as the kernel
// may leave them); the premises the test counts on, which the finder of
// hard cases checks where the walk could break them; and the values that
// are exact.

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
        // The test reads the distance to the nearest 2^-26 ulp (a quarter
        // of the margin), so a pair up to half of that beyond the margin is
        // still in doubt, ties included (4.5 units rounds to the even 4),
        // and one a whole 2^-26 ulp beyond is not.
        {0.5 + margin * 1.0625, true},
        {-0.5 - margin * 1.0625, true},
        {0.5 + margin * 1.12, true},
        {0.5 + margin * 1.125, true},
        {-0.5 - margin * 1.125, true},
        {0.5 + margin * 1.25, false},
        {-0.5 - margin * 1.25, false},
        {0.5 - 2 * margin, false},
        {-0.5 - 2 * margin, false},
        {37.5 + 4 * margin, false},
        {0.0, false},                       // exactly a 64-bit value
        {3.0, false},
        {0.25, false},                      // a quarter of an ulp from either
        {-700.75, false},
    };
    // Leading doubles across the binades the cosine and sine reach, and
    // of both signs, none near the edge of a binade (those have their own
    // case) but one just far enough from it whatever the shift below; lo as
    // far as 8000 ulps of hi, nearly the 2^13 the test allows.
    const double leading[] = {0.7853981633974483, -0.3,   0.999,  -0x1.00000001p-1,
                              1.2e-9,             -3.7e-5, 0.0123, 1 - 0x1p-53 * (0x1p14 + 8192)};
    for (double x : leading) {
        for (int shift : {0, 3, -2, 4096, -8000}) {
            for (const DistanceCase& c : cases) {
                const DoubleDouble pair = pair_at(x, c.offset_ulps, shift);
                ASSERT_TRUE(rounding_test_applies(pair)) << std::hexfloat << x << " shift " << shift;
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
// meets values twice as far apart, where the test's reading of lo is
// wrong: a half-way point of the binade below passes unseen. So such pairs
// are outside the test's premises (the finder decides them with MPFR),
// from 2^14 ulps of the edge on either side.
TEST(RoundingInDoubt, PairsNearTheEdgeOfABinadeAreOutsideItsPremises) {
    for (double power : {1.0, -1.0, 0.5, 0x1p-30}) {
        const double ulp = power * 0x1p-52;  // of the binade above the power, with its sign
        // 1 - 2^-65 in the binade below 1 is half-way between two 64-bit
        // values, and not in doubt by hi's grid.
        const DoubleDouble below{power, -power * 0x1p-65};
        EXPECT_FALSE(rounding_in_doubt(below)) << power;
        EXPECT_FALSE(rounding_test_applies(below)) << power;
        const struct {
            double hi;
            bool near_edge;
        } cases[] = {
            {power, true},
            {power + (0x1p14 - 1) * ulp, true},
            {power + 0x1p14 * ulp, false},
            {power - ulp / 2, true},  // the top of the binade below
            {power - 0x1p14 * ulp / 2, true},
            {power - (0x1p14 + 1) * ulp / 2, false},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(near_binade_edge(c.hi), c.near_edge) << std::hexfloat << c.hi;
            EXPECT_EQ(rounding_test_applies(DoubleDouble{c.hi, 0.0}), !c.near_edge) << std::hexfloat << c.hi;
        }
    }
}

// The test reads lo through a shifter that holds it only below 2^13 ulps
// of hi, and only while the shifter is a normal double.
TEST(RoundingInDoubt, LowPartsWithinReach) {
    const double ulp = 0x1p-53;  // of 0.6
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{0.6, 0.0}));
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{0.6, 0x1p12 * ulp}));
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{-0.6, (0x1p13 - 1) * ulp}));
    EXPECT_FALSE(low_part_within_reach(DoubleDouble{0.6, -0x1p13 * ulp}));
    EXPECT_FALSE(low_part_within_reach(DoubleDouble{0.6, -0.7}));
    EXPECT_TRUE(low_part_within_reach(DoubleDouble{0x1p-985, 0.0}));
    EXPECT_FALSE(low_part_within_reach(DoubleDouble{0x1.3p-1000, 0.0}));
    EXPECT_FALSE(low_part_within_reach(DoubleDouble{std::numeric_limits<double>::denorm_min(), 0.0}));
    EXPECT_FALSE(low_part_within_reach(DoubleDouble{0.0, 0.0}));  // the sine of 0: decided by MPFR
}

TEST(RoundingInDoubt, ExactZeroAndNaNAreNotInDoubt) {
    EXPECT_FALSE(rounding_in_doubt(DoubleDouble{0.0, 0.0}));
    EXPECT_FALSE(rounding_in_doubt(DoubleDouble{-0.0, 0.0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(rounding_in_doubt(DoubleDouble{nan, nan}));
}

}  // namespace
}  // namespace walk
