// The integer-only extended type held against MPFR at a 64-bit precision,
// which rounds to nearest with ties to even exactly as the type must. These
// run on every build, whichever type the walk itself uses.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "support/mpfr_support.hpp"
#include "support/sample_size.hpp"
#include "arith/portable_extended.hpp"
#include "arith/portable_from_pair.hpp"
#include "arith/portable_from_split.hpp"
#include "arith/wide_multiply.hpp"

namespace walk {
namespace {

using testing_mpfr::Number;

// Equal as numbers, and as signed zeros where they are zero.
::testing::AssertionResult same_value(PortableExtended ours, mpfr_t expected) {
    Number value(64);
    testing_mpfr::set_portable(value.v, ours);
    if (mpfr_cmp(value.v, expected) != 0 || (mpfr_zero_p(expected) && mpfr_signbit(expected) != ours.negative)) {
        return ::testing::AssertionFailure()
               << "ours " << mpfr_get_d(value.v, MPFR_RNDN) << " (significand 0x" << std::hex << ours.significand
               << std::dec << ", exponent " << ours.exponent << ", negative " << ours.negative << "), MPFR "
               << mpfr_get_d(expected, MPFR_RNDN);
    }
    if (ours.significand != 0 && (ours.significand >> 63) == 0) {
        return ::testing::AssertionFailure() << "significand not normalised";
    }
    return ::testing::AssertionSuccess();
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

PortableExtended random_extended(std::mt19937_64& rng, int exponent_low, int exponent_high) {
    std::uniform_int_distribution<int> exponent(exponent_low, exponent_high);
    return PortableExtended{rng() | (std::uint64_t{1} << 63), exponent(rng), (rng() & 1u) != 0};
}

// Significands with few significant bits, so that sums and products often
// land exactly half-way between two 64-bit values.
PortableExtended sparse_extended(std::mt19937_64& rng, int bits, int exponent_low, int exponent_high) {
    std::uniform_int_distribution<int> exponent(exponent_low, exponent_high);
    const std::uint64_t odd = (rng() >> (64 - bits)) | 1u | (std::uint64_t{1} << (bits - 1));
    return PortableExtended{odd << (64 - bits), exponent(rng), (rng() & 1u) != 0};
}

void expect_mul_matches(PortableExtended a, PortableExtended b) {
    Number x(64), y(64), product(64);
    testing_mpfr::set_portable(x.v, a);
    testing_mpfr::set_portable(y.v, b);
    mpfr_mul(product.v, x.v, y.v, MPFR_RNDN);
    ASSERT_TRUE(same_value(portable_mul(a, b), product.v));
}

void expect_add_matches(PortableExtended a, PortableExtended b) {
    Number x(64), y(64), sum(64);
    testing_mpfr::set_portable(x.v, a);
    testing_mpfr::set_portable(y.v, b);
    mpfr_add(sum.v, x.v, y.v, MPFR_RNDN);
    ASSERT_TRUE(same_value(portable_add(a, b), sum.v)) << "operand exponents " << a.exponent << ", " << b.exponent;
}

void expect_to_double_matches(PortableExtended a) {
    Number x(64);
    testing_mpfr::set_portable(x.v, a);
    const double expected = mpfr_get_d(x.v, MPFR_RNDN);
    ASSERT_TRUE(same_bits(portable_to_double(a), expected))
        << std::hexfloat << portable_to_double(a) << " vs " << expected << " for 0x" << std::hex << a.significand
        << std::dec << " * 2^" << a.exponent;
}

TEST(PortableExtendedMpfr, ConversionsFromInt32AreExact) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    Number expected(64);
    for (std::int32_t value : {0, 1, -1, 2, 90, -90, INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
        mpfr_set_si(expected.v, value, MPFR_RNDN);
        EXPECT_TRUE(same_value(portable_from_int32(value), expected.v)) << value;
    }
    for (int i = 0; i < testing_support::sample_size(100000); ++i) {
        const std::int32_t value = any(rng);
        mpfr_set_si(expected.v, value, MPFR_RNDN);
        ASSERT_TRUE(same_value(portable_from_int32(value), expected.v)) << value;
    }
}

TEST(PortableExtendedMpfr, DoublesRoundTripExactlyIncludingSubnormals) {
    std::mt19937_64 rng(2);
    Number expected(64);
    for (int i = 0; i < testing_support::sample_size(200000); ++i) {
        double value;
        std::uint64_t bits = rng();
        if (i % 4 == 0) bits &= 0x800FFFFFFFFFFFFFu;  // subnormals and signed zeros
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        mpfr_set_d(expected.v, value, MPFR_RNDN);
        const PortableExtended ours = portable_from_double(value);
        ASSERT_TRUE(same_value(ours, expected.v)) << std::hexfloat << value;
        ASSERT_TRUE(same_bits(portable_to_double(ours), value)) << std::hexfloat << value;
    }
    for (double value : {0.0, -0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        EXPECT_TRUE(same_bits(portable_to_double(portable_from_double(value)), value)) << value;
    }
    // Infinities have no place in the walk, but they come back as themselves.
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(portable_to_double(portable_from_double(infinity)), infinity);
    EXPECT_EQ(portable_to_double(portable_from_double(-infinity)), -infinity);
}

TEST(PortableExtendedMpfr, RandomProducts) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < testing_support::sample_size(300000); ++i) {
        expect_mul_matches(random_extended(rng, -300, 300), random_extended(rng, -300, 300));
        if (HasFatalFailure()) return;
    }
}

TEST(PortableExtendedMpfr, ProductsThatTie) {
    // A 33-bit odd significand times a 32-bit one is a 64- or 65-bit odd
    // product; with 65 bits it lies exactly half-way, and which neighbour
    // is even decides the rounding.
    std::mt19937_64 rng(4);
    int ties = 0;
    for (int i = 0; i < testing_support::sample_size(100000); ++i) {
        const PortableExtended a = sparse_extended(rng, 33, -100, 100);
        const PortableExtended b = sparse_extended(rng, 32, -100, 100);
        const std::uint64_t high = wide_multiply(a.significand >> 31, b.significand >> 32).high;
        if (high != 0) ++ties;
        expect_mul_matches(a, b);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(ties, testing_support::sample_size(10000));  // a tenth of the sample, at least
}

TEST(PortableExtendedMpfr, RandomSumsAtEveryAlignment) {
    // Exponent gaps from 0 to past 128 reach every alignment branch: equal
    // exponents, shifts inside one word, across words, and all-sticky.
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> gap(0, 140);
    for (int i = 0; i < testing_support::sample_size(400000); ++i) {
        PortableExtended a = random_extended(rng, -200, 200);
        PortableExtended b = random_extended(rng, 0, 0);
        b.exponent = a.exponent - gap(rng);
        if (i % 2 == 0) std::swap(a, b);
        expect_add_matches(a, b);
        if (HasFatalFailure()) return;
    }
}

TEST(PortableExtendedMpfr, SumsThatTieOrCancel) {
    std::mt19937_64 rng(6);
    std::uniform_int_distribution<int> gap(0, 3);
    for (int i = 0; i < testing_support::sample_size(200000); ++i) {
        // Sparse significands a few places apart: exact half-way sums and
        // carries out of the top bit.
        PortableExtended a = sparse_extended(rng, 64, -50, 50);
        PortableExtended b = sparse_extended(rng, 1 + static_cast<int>(rng() % 64), 0, 0);
        b.exponent = a.exponent - gap(rng);
        expect_add_matches(a, b);
        // Nearly equal magnitudes of opposite sign: massive cancellation.
        PortableExtended near = a;
        near.negative = !a.negative;
        near.significand = a.significand - (rng() % 1000);
        if ((near.significand >> 63) == 0) near.significand = a.significand;
        expect_add_matches(a, near);
        // Exactly half an ulp and just above or below it, 64 and 65 places down.
        PortableExtended half{std::uint64_t{1} << 63, a.exponent - 64, (rng() & 1u) != 0};
        expect_add_matches(a, half);
        half.significand |= rng() % 3;
        expect_add_matches(a, half);
        half.exponent = a.exponent - 65;
        expect_add_matches(a, half);
        if (HasFatalFailure()) return;
    }
}

TEST(PortableExtendedMpfr, SubtractionsThatDropBitsNearHalfAnUlp) {
    // Subtracting a number that lies more than 64 places down drops bits
    // off the end; they decide the rounding only when what is left sits
    // exactly on a half-way point. b's significand of all ones just under
    // half (or, after a one-place normalisation, a quarter) of a's ulp, and
    // its even neighbour that drops nothing, reach both outcomes.
    const std::uint64_t top = std::uint64_t{1} << 63;
    const std::uint64_t a_significands[] = {top, top + 1, top + 2, 0xC000000000000001u, ~std::uint64_t{0}};
    const std::uint64_t b_significands[] = {~std::uint64_t{0}, ~std::uint64_t{1}, ~std::uint64_t{2},
                                            top | 1u, top};
    for (std::uint64_t a_significand : a_significands) {
        for (std::uint64_t b_significand : b_significands) {
            for (int gap = 63; gap <= 68; ++gap) {
                for (bool negative : {false, true}) {
                    const PortableExtended a{a_significand, 10, negative};
                    const PortableExtended b{b_significand, 10 - gap, !negative};
                    expect_add_matches(a, b);
                    expect_add_matches(b, a);
                    expect_add_matches(a, PortableExtended{b_significand, 10 - gap, negative});
                }
            }
        }
    }
}

TEST(PortableExtendedMpfr, SignedZeros) {
    const PortableExtended plus_zero = portable_from_double(0.0);
    const PortableExtended minus_zero = portable_from_double(-0.0);
    const PortableExtended three = portable_from_int32(3);
    const PortableExtended minus_three = portable_from_int32(-3);
    struct Case {
        PortableExtended result;
        bool negative;
    };
    const Case cases[] = {
        {portable_add(plus_zero, plus_zero), false},   {portable_add(minus_zero, minus_zero), true},
        {portable_add(plus_zero, minus_zero), false},  {portable_add(minus_zero, plus_zero), false},
        {portable_add(three, minus_three), false},     {portable_add(minus_three, three), false},
        {portable_mul(minus_zero, three), true},       {portable_mul(minus_zero, minus_three), false},
        {portable_mul(plus_zero, minus_three), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.significand, 0u);
        EXPECT_EQ(c.result.negative, c.negative);
        EXPECT_TRUE(same_bits(portable_to_double(c.result), c.negative ? -0.0 : 0.0));
    }
    // A zero added to a number leaves it unchanged.
    EXPECT_EQ(portable_to_double(portable_add(minus_zero, three)), 3.0);
    EXPECT_EQ(portable_to_double(portable_add(minus_three, plus_zero)), -3.0);
}

TEST(PortableExtendedMpfr, ToDoubleRoundsOnceAtEveryScale) {
    std::mt19937_64 rng(7);
    // Normal, subnormal, underflow to zero and overflow to infinity; half of
    // the significands sit exactly on a tie for the normal range.
    std::uniform_int_distribution<int> exponent(-1160, 1000);
    for (int i = 0; i < testing_support::sample_size(300000); ++i) {
        PortableExtended a = random_extended(rng, 0, 0);
        a.exponent = exponent(rng);
        if (i % 2 == 0) a.significand = (a.significand & ~std::uint64_t{0x7FF}) | 0x400;
        expect_to_double_matches(a);
        if (HasFatalFailure()) return;
    }
    // Ties at each subnormal width, and around the smallest subnormal.
    for (int leading = -1090; leading <= -1020; ++leading) {
        for (std::uint64_t low : {0u, 1u, 2u, 3u}) {
            const int shift = -1011 - leading;
            std::uint64_t significand = (std::uint64_t{1} << 63) | (low << 8);
            if (shift > 0 && shift < 64) significand |= std::uint64_t{1} << (shift - 1);
            expect_to_double_matches(PortableExtended{significand, leading - 63, (low & 1u) != 0});
            expect_to_double_matches(PortableExtended{std::uint64_t{1} << 63, leading - 63, false});
        }
    }
    // The largest values, rounding up into infinity or staying finite.
    expect_to_double_matches(PortableExtended{~std::uint64_t{0}, 1023 - 63, false});
    expect_to_double_matches(PortableExtended{0xFFFFFFFFFFFFF800u, 1023 - 63, true});
    expect_to_double_matches(PortableExtended{0xFFFFFFFFFFFFFBFFu, 1023 - 63, false});
}

// hi + lo rounded once to 64 bits by the shortcut for pairs: the same
// bits as the general sum, and MPFR's correctly rounded sum.
void expect_pair_matches(double hi, double lo) {
    const PortableExtended ours = portable_from_pair(hi, lo);
    const PortableExtended general = portable_add(portable_from_double(hi), portable_from_double(lo));
    ASSERT_EQ(ours.significand, general.significand) << std::hexfloat << hi << " + " << lo;
    ASSERT_EQ(ours.exponent, general.exponent) << std::hexfloat << hi << " + " << lo;
    ASSERT_EQ(ours.negative, general.negative) << std::hexfloat << hi << " + " << lo;
    if (std::isfinite(hi) && std::isfinite(lo)) {
        Number x(64), y(64), sum(64);
        mpfr_set_d(x.v, hi, MPFR_RNDN);
        mpfr_set_d(y.v, lo, MPFR_RNDN);
        mpfr_add(sum.v, x.v, y.v, MPFR_RNDN);
        ASSERT_TRUE(same_value(ours, sum.v)) << std::hexfloat << hi << " + " << lo;
    }
}

TEST(PortableFromPair, EqualsTheGeneralSumAtEveryScaleOfTheLowPart) {
    // Highs at the edges of their binades (a power of two, where a low
    // part of the other sign falls into the binade below; the largest
    // significand, where one of the same sign carries into the binade
    // above), usual cosines, and the extremes; lows from half the high
    // (and beyond the shortcut's reach, up and down) to past the last of
    // the sum's 64 bits, on ties and beside them, of both signs.
    const double inf = std::numeric_limits<double>::infinity();
    const double highs[] = {1.0, -1.0, 0.5, 0.75, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0),
                            0x1.fffffffffffffp-1, 0.5403023058681398, -0.8414709848078965, 0x1p-62,
                            -0x1.8p-61, 0x1p-1000, 0x1p1000, -0x1.fffffffffffffp1023, 0x1p-1022,
                            4.9406564584124654e-324, 0.0, -0.0, inf, -inf};
    const double mantissas[] = {1.0, 1.5, 1.25, 1.0 + 0x1p-52, 2.0 - 0x1p-52, 1.0 + 0x1p-11};
    for (double hi : highs) {
        const int binade = std::isfinite(hi) && hi != 0.0 ? std::ilogb(hi) : -1022;
        for (int below = 0; below <= 150; ++below) {
            for (double mantissa : mantissas) {
                for (double sign : {1.0, -1.0}) {
                    expect_pair_matches(hi, sign * std::ldexp(mantissa, binade - 1 - below));
                    if (HasFatalFailure()) return;
                }
            }
        }
        for (double lo : {0.0, -0.0, 4.9406564584124654e-324, -4.9406564584124654e-324, 0x1p-1022}) {
            expect_pair_matches(hi, lo);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(PortableFromPair, EqualsTheGeneralSumOnRandomPairs) {
    std::mt19937_64 rng(8);
    std::uniform_int_distribution<int> scale(-1000, 1000);
    std::uniform_int_distribution<int> gap(1, 80);
    for (int i = 0; i < testing_support::sample_size(300000); ++i) {
        std::uint64_t fraction = rng() >> 12;
        // A third of the highs are powers of two, the binade's lower edge.
        if (i % 3 == 0) fraction = 0;
        const double hi = std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -52), scale(rng)) *
                          ((rng() & 1u) != 0 ? -1.0 : 1.0);
        std::uint64_t lo_fraction = rng() >> 12;
        // Short lows land on ties of the rounding to 64 bits.
        if (i % 2 == 0) lo_fraction &= ~((std::uint64_t{1} << (rng() % 53)) - 1);
        const double lo = std::ldexp(1.0 + std::ldexp(static_cast<double>(lo_fraction), -52),
                                     std::ilogb(hi) - gap(rng)) *
                          ((rng() & 1u) != 0 ? -1.0 : 1.0);
        expect_pair_matches(hi, lo);
        if (HasFatalFailure()) return;
    }
}

// A value split as extended_as_pair splits it on this type: the double
// nearest it, and the rest.
DoubleDouble split_of(PortableExtended value) {
    const double high = portable_to_double(value);
    return DoubleDouble{high, portable_to_double(portable_add(value, portable_from_double(-high)))};
}

bool same_extended(PortableExtended a, PortableExtended b) {
    return a.significand == b.significand && a.exponent == b.exponent && a.negative == b.negative;
}

TEST(PortableFromSplit, PutsASplitValueBackWhole) {
    // Values of every 64-bit significand's kind at the scales of cosines
    // and sines and well beyond: random, just above and just below a power
    // of two (where the rest falls below high's binade), half-way between
    // two doubles on either side (the rest half an ulp), and the largest
    // significand, whose nearest double is the next power of two.
    std::mt19937_64 rng(20270102);
    std::vector<PortableExtended> values;
    for (int i = 0; i < testing_support::sample_size(200000); ++i) values.push_back(random_extended(rng, -130, 60));
    for (int exponent : {-126, -63, -62, -1, 0, 40}) {
        for (std::uint64_t significand :
             {std::uint64_t{1} << 63, (std::uint64_t{1} << 63) + 1, (std::uint64_t{1} << 63) + 0x400,
              (std::uint64_t{1} << 63) + 0x7FF, (std::uint64_t{1} << 63) + 0xC00, ~std::uint64_t{0},
              ~std::uint64_t{0} - 0x3FF, ~std::uint64_t{0} - 0x400, 0xC000000000000400u, 0xC000000000000C00u}) {
            for (bool negative : {false, true}) values.push_back(PortableExtended{significand, exponent - 63, negative});
        }
    }
    for (const PortableExtended& value : values) {
        const DoubleDouble split = split_of(value);
        // The rest is a float, as the walk keeps it, for values of 2^-86 or
        // more.
        if (std::fabs(split.hi) >= 0x1p-86) {
            ASSERT_EQ(static_cast<double>(static_cast<float>(split.lo)), split.lo) << std::hexfloat << split.hi;
        }
        const PortableExtended whole = portable_from_split(split.hi, split.lo);
        ASSERT_TRUE(same_extended(whole, value))
            << std::hexfloat << split.hi << " + " << split.lo << ": significand 0x" << std::hex << whole.significand
            << " against 0x" << value.significand << std::dec << ", exponent " << whole.exponent << " against "
            << value.exponent;
    }
}

TEST(PortableFromSplit, TakesAnythingElseAsThePairsSum) {
    // Rests that no split gives (an odd number of half units, more than
    // half an ulp, far below the last place, as large as high) and highs of
    // no split value (zero, subnormal, huge, infinite, NaN): the pair's sum
    // rounded once, as portable_from_pair makes it.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<DoubleDouble> pairs{
        {1.0, 0x1p-64},      {1.0, 0x1.8p-63},    {1.0, 0x1p-52},     {1.0, -0x1p-52},   {1.0, 0x1p-80},
        {1.0, 0.5},          {1.0, -0.75},        {-0.75, 0x1p-64},   {0x1p-62, 0x1p-130}, {0.0, 0.0},
        {-0.0, 0.0},         {0x1p-1074, 0.0},    {0x1p-1022, 0x1p-1074}, {0x1p1000, 0x1p940}, {inf, 0.0},
        {-inf, 0.0},         {nan, 0.0},          {1.0, nan},         {1.0, inf}};
    for (const DoubleDouble& pair : pairs) {
        const PortableExtended ours = portable_from_split(pair.hi, pair.lo);
        const PortableExtended sum = portable_from_pair(pair.hi, pair.lo);
        EXPECT_TRUE(same_extended(ours, sum)) << std::hexfloat << pair.hi << " + " << pair.lo;
    }
}

TEST(WideMultiply, HalvesAgreeWithTheNativeProduct) {
    std::mt19937_64 rng(8);
    const std::uint64_t edges[] = {0, 1, 0xFFFFFFFFu, 0x100000000u, ~std::uint64_t{0}, std::uint64_t{1} << 63};
    for (std::uint64_t a : edges) {
        for (std::uint64_t b : edges) {
            const WideProduct native = wide_multiply(a, b);
            const WideProduct halves = wide_multiply_by_halves(a, b);
            EXPECT_EQ(native.high, halves.high);
            EXPECT_EQ(native.low, halves.low);
        }
    }
    for (int i = 0; i < testing_support::sample_size(100000); ++i) {
        const std::uint64_t a = rng();
        const std::uint64_t b = rng();
        const WideProduct native = wide_multiply(a, b);
        const WideProduct halves = wide_multiply_by_halves(a, b);
        ASSERT_EQ(native.high, halves.high);
        ASSERT_EQ(native.low, halves.low);
    }
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1, worked out by hand.
    const WideProduct square = wide_multiply_by_halves(~std::uint64_t{0}, ~std::uint64_t{0});
    EXPECT_EQ(square.high, 0xFFFFFFFFFFFFFFFEu);
    EXPECT_EQ(square.low, 1u);
}

}  // namespace
}  // namespace walk
