// The chains and the portable step's product held against the plain
// formula they replace, step by step, and against MPFR: same bits for every
// case, and the cases gathered where a shortcut could go wrong: where the
// sum leaves the coordinate's binade up or down, where only the rounding
// to 64 bits decides a tie of the rounding to 53, at zero and across it,
// and at large magnitudes.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "arith/extended.hpp"
#include "arith/extended_precision_scope.hpp"
#include "arith/portable_extended.hpp"
#include "arith/portable_step_product.hpp"
#include "arith/step_product.hpp"
#include "arith/walk_chain.hpp"
#include "support/mpfr_support.hpp"
#include "support/sample_size.hpp"

namespace walk {
namespace {

using testing_mpfr::Number;

std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The oracle's step: the product and the sum each rounded to 64 bits, the
// sum then to a double.
double mpfr_move(double coordinate, Extended product) {
    Number p, c, sum;
    testing_mpfr::set_extended(p.v, product);
    mpfr_set_d(c.v, coordinate, MPFR_RNDN);
    mpfr_add(sum.v, p.v, c.v, MPFR_RNDN);
    return mpfr_get_d(sum.v, MPFR_RNDN);
}

// The plain step the chains replace.
double plain_move(double coordinate, Extended product) {
    return extended_to_double(extended_add(product, extended_from_double(coordinate)));
}

// A portable value as an Extended: the same number.
Extended to_extended(PortableExtended value) {
#if defined(WALK_NATIVE_EXTENDED)
    const long double magnitude = std::ldexp(static_cast<long double>(value.significand), value.exponent);
    return value.negative ? -magnitude : magnitude;
#else
    return value;
#endif
}

// significand * 2^exponent with the sign, as an Extended; the significand
// has its top bit set.
Extended make_extended(std::uint64_t significand, int exponent, bool negative) {
    return to_extended(PortableExtended{significand, exponent, negative});
}

const std::uint64_t kTop = std::uint64_t{1} << 63;

// A product that lands the exact sum coordinate + product where the
// rounding to a double is decided: `halves` half-units of the coordinate's
// last place (1 = half-way, 2 = a whole unit, ...), up or down, nudged by
// `nudge` 64ths of a unit in the 64-bit last place of the sum (64: a whole
// unit; 32: half of one, a tie of the rounding to 64 bits).
PortableExtended tie_product(double coordinate, int halves, int nudge, bool down) {
    int exponent;
    std::frexp(coordinate, &exponent);  // coordinate in [2^(exponent-1), 2^exponent)
    // Half a unit of the last place is 2^(exponent - 1 - 53); the sum's
    // 64-bit unit, 2^(exponent - 64), is 2^-10 of it.
    const int half_exponent = exponent - 54;
    const std::int64_t scaled = (std::int64_t{halves} << 16) + nudge;  // in 2^(half_exponent - 16)
    std::uint64_t significand = static_cast<std::uint64_t>(scaled);
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    return PortableExtended{significand, half_exponent - 16 - shift, down};
}

// An Extended as the portable type: the same number.
PortableExtended to_portable(Extended value) {
#if defined(WALK_NATIVE_EXTENDED)
    if (value == 0) return PortableExtended{0, 0, std::signbit(value)};
    int exponent;
    const long double fraction = std::frexp(std::fabs(value), &exponent);  // in [1/2, 1)
    return PortableExtended{static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64, value < 0};
#else
    return value;
#endif
}

Extended product_near_tie(double coordinate, int halves, int nudge, bool down) {
    return to_extended(tie_product(coordinate, halves, nudge, down));
}

// Runs `products` from `start` through run_chain, and through the portable
// chain on the same numbers (on x86, the portable type's chain is not
// run_chain's), and through the plain step, and each plain step against
// MPFR; all must agree bit for bit.
void expect_chain_matches(double start, const std::vector<StepProduct>& products) {
    ExtendedPrecisionScope precision;
    std::vector<PortableExtended> portable_products;
    for (const StepProduct& product : products) portable_products.push_back(to_portable(product.value));
    double plain = start;
    for (std::size_t i = 0; i < products.size(); ++i) {
        const double oracle = mpfr_move(plain, products[i].value);
        const double next = plain_move(plain, products[i].value);
        ASSERT_EQ(bits_of(next), bits_of(oracle)) << "step " << i << " from " << std::hexfloat << plain;
        // The chains cut short here must end where the plain steps are.
        if (i % 7 == 0 || i + 1 == products.size()) {
            const double chained = run_chain(start, products.data(), i + 1);
            ASSERT_EQ(bits_of(chained), bits_of(next))
                << "after step " << i << ": chain " << std::hexfloat << chained << ", plain " << next << " (from "
                << plain << ")";
            const double portable = portable_run_chain(start, portable_products.data(), i + 1);
            ASSERT_EQ(bits_of(portable), bits_of(next))
                << "after step " << i << ": portable chain " << std::hexfloat << portable << ", plain " << next
                << " (from " << plain << ")";
        }
        plain = next;
    }
    // Side by side, the y chain the x chain's mirror image.
    std::vector<StepProduct> mirrored;
    std::vector<PortableExtended> portable_mirrored;
    for (const StepProduct& product : products) {
        mirrored.push_back(StepProduct{extended_mul(product.value, extended_from_int32(-1))});
        portable_mirrored.push_back(to_portable(mirrored.back().value));
    }
    const double mirror_end = run_chain(-start, mirrored.data(), mirrored.size());
    double x = start;
    double y = -start;
    run_two_chains(x, y, products.data(), mirrored.data(), products.size());
    EXPECT_EQ(bits_of(x), bits_of(plain));
    EXPECT_EQ(bits_of(y), bits_of(mirror_end));
    x = start;
    y = -start;
    portable_run_two_chains(x, y, portable_products.data(), portable_mirrored.data(), products.size());
    EXPECT_EQ(bits_of(x), bits_of(plain));
    EXPECT_EQ(bits_of(y), bits_of(mirror_end));
}

// Steps built from a coordinate: each product puts the next sum at a chosen
// place relative to the coordinate the plain step reaches.
struct Scenario {
    const char* name;
    double start;
    // Each step: the product, given the coordinate it will be added to.
    Extended (*next)(double coordinate, int step);
    int steps;
};

const Scenario kScenarios[] = {
    // Ties of the rounding to 53 that the rounding to 64 makes: a sum a
    // 64th of a 64-bit unit past half-way rounds to half-way at 64 bits,
    // then to the even neighbour, not to the nearer one.
    {"ties made by the first rounding", 1.0 + std::ldexp(1.0, -52),
     [](double c, int step) {
         const int nudges[] = {1, 0, -1, 31, 32, 33, -32, 64, 2};
         return product_near_tie(c, 1 + 2 * (step % 3), nudges[step % 9], step % 4 == 1);
     },
     80},
    {"just past half-way, both ways", 3.0,
     [](double c, int step) { return product_near_tie(c, 1, (step % 2) ? 1 : -1, step % 3 == 0); }, 60},
    // Up across powers of two: from 2^k - a little, a few units up.
    {"climbing across binades", 0.75,
     [](double c, int step) {
         int exponent;
         std::frexp(c, &exponent);
         // Most of the way to the next power of two and then a tie there.
         return step % 2 == 0 ? make_extended(0xFFFFFFFFFFFFF000u, exponent - 65, false)
                              : product_near_tie(c, 3, 0, false);
     },
     200},
    // Down across powers of two: sums just below 2^k, where the grid halves.
    {"falling across binades", 1e6,
     [](double c, int step) {
         int exponent;
         std::frexp(c, &exponent);
         return step % 2 == 0 ? make_extended(0xC000000000000801u, exponent - 66, true)
                              : product_near_tie(c, 1, step % 4 == 1 ? 1 : 0, true);
     },
     300},
    // Exactly onto a power of two, and off it by half a unit below.
    {"onto powers of two", 1.0,
     [](double c, int step) {
         int exponent;
         const double fraction = std::frexp(c, &exponent);
         if (fraction == 0.5 && step % 2 == 1) return product_near_tie(c, 1, 0, true);  // 2^k - half a unit below
         // Up to the next power of two: 2^exponent - c, exactly.
         const double gap = std::ldexp(1.0, exponent) - c;
         return extended_from_double(gap > 0 ? gap : c);
     },
     120},
    // Across zero and back, with zero itself on the way.
    {"through zero", 5.5,
     [](double c, int step) {
         if (step % 5 == 4) return extended_mul(extended_from_double(c), extended_from_int32(-1));  // to +0
         return make_extended(0xB504F333F9DE6484u, 2 - (step % 9), step % 3 != 2);
     },
     90},
    // Large magnitudes: near 2^31 and 2^63, where a product's units are
    // bigger than one.
    {"near 2^31", std::ldexp(1.0, 31) - 3.0,
     [](double c, int step) {
         return product_near_tie(c, 1 + step % 5, step % 3 - 1, (step / 3) % 2 == 1);
     },
     120},
    {"near 2^63", std::ldexp(1.0, 63) - std::ldexp(1.0, 12),
     [](double, int step) {
         return make_extended(0x8000000000000001u + static_cast<std::uint64_t>(step) * 977u, 12 - step % 4,
                              step % 5 == 0);
     },
     120},
    // Products far smaller or far larger than the coordinate.
    {"lopsided sizes", 1.0,
     [](double c, int step) {
         const int exponent = (step % 2 == 0) ? -90 - step : 40 + step % 20;
         return make_extended(0xF0F0F0F0F0F0F0F1u, exponent - 63, (step / 2) % 2 == 0 && c > 0);
     },
     80},
    // The walk's first step, from zero, and from minus zero.
    {"from minus zero", -0.0,
     [](double, int step) { return make_extended(0x8000000000000400u, -63 - step, step % 2 == 0); }, 20},
};

TEST(WalkChain, ScenariosMatchThePlainStepsAndMpfr) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        std::vector<StepProduct> products;
        double coordinate = scenario.start;
        for (int step = 0; step < scenario.steps; ++step) {
            const Extended product = scenario.next(coordinate, step);
            products.push_back(StepProduct{product});
            coordinate = plain_move(coordinate, product);
        }
        expect_chain_matches(scenario.start, products);
        if (HasFatalFailure()) return;
    }
}

// Random walks: distances and directions as the walk makes them, at several
// scales of distance, so that the coordinates wander across zero and up
// through the binades.
TEST(WalkChain, RandomWalksMatchThePlainSteps) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const std::int32_t scales[] = {1, 3, 1000, 1 << 20, INT32_MAX};
    for (std::int32_t scale : scales) {
        std::uniform_int_distribution<std::int32_t> distance(-scale, scale);
        for (int walk = 0; walk < testing_support::sample_size(40); ++walk) {
            std::vector<StepProduct> products;
            for (int step = 0; step < 500; ++step) {
                // A factor of 64 bits, as the cosines are.
                const Extended factor = extended_mul(extended_from_double(unit(rng)), extended_from_double(unit(rng)));
                products.push_back(step_product(step % 50 == 0 ? 0 : distance(rng), factor));
            }
            expect_chain_matches(walk % 3 == 0 ? 0.0 : std::ldexp(unit(rng), walk % 70 - 20), products);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(WalkChain, EmptyChainKeepsTheCoordinate) {
    for (double start : {0.0, -0.0, 1.5, -1e300}) {
        EXPECT_EQ(bits_of(run_chain(start, nullptr, 0)), bits_of(start));
    }
}

// The specialised portable product against portable_mul and MPFR.
void expect_product_matches(std::int32_t distance, PortableExtended factor) {
    const PortableExtended ours = portable_step_product(distance, factor);
    const PortableExtended general = portable_mul(portable_from_int32(distance), factor);
    ASSERT_EQ(ours.significand, general.significand) << distance;
    ASSERT_EQ(ours.exponent, general.exponent) << distance;
    ASSERT_EQ(ours.negative, general.negative) << distance;
    if (factor.exponent > -1000 && factor.exponent < 1000) {
        Number d, f, product, back;
        mpfr_set_si(d.v, distance, MPFR_RNDN);
        testing_mpfr::set_portable(f.v, factor);
        mpfr_mul(product.v, d.v, f.v, MPFR_RNDN);
        testing_mpfr::set_portable(back.v, ours);
        ASSERT_EQ(mpfr_cmp(back.v, product.v), 0) << distance;
    }
}

TEST(PortableStepProduct, EqualsTheGeneralProduct) {
    std::mt19937_64 rng(23);
    const std::int32_t distances[] = {0, 1, -1, 2, 3, -3, 1000, -999, 65535, 65537, INT32_MAX, INT32_MIN,
                                      INT32_MIN + 1, 1 << 30, -(1 << 30)};
    const std::uint64_t significands[] = {kTop, kTop | 1u, ~std::uint64_t{0}, 0xFFFFFFFF80000000u,
                                          0xB504F333F9DE6484u, 0x8000000080000000u, 0xAAAAAAAAAAAAAAABu};
    for (std::int32_t distance : distances) {
        for (std::uint64_t significand : significands) {
            for (bool negative : {false, true}) {
                expect_product_matches(distance, PortableExtended{significand, -63, negative});
                // Products that saturate, and zero factors of either sign.
                expect_product_matches(distance, PortableExtended{significand, kPortableMaxExponent, negative});
                expect_product_matches(distance, PortableExtended{0, 0, negative});
            }
        }
    }
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> exponent(-200, 200);
    for (int i = 0; i < testing_support::sample_size(300000); ++i) {
        std::uint64_t significand = rng() | kTop;
        // Short significands make exact ties at the rounding to 64 bits.
        if (i % 3 == 0) significand &= ~((std::uint64_t{1} << (rng() % 40)) - 1);
        expect_product_matches(i % 4 == 0 ? any(rng) % 1001 : any(rng),
                               PortableExtended{significand, exponent(rng), (rng() & 1u) != 0});
        if (HasFatalFailure()) return;
    }
}

// One step of the portable chain against the general sum and MPFR.
void expect_move_matches(double coordinate, PortableExtended product) {
    const double general = portable_to_double(portable_add(product, portable_from_double(coordinate)));
    const double ours = portable_run_chain(coordinate, &product, 1);
    ASSERT_EQ(bits_of(ours), bits_of(general))
        << std::hexfloat << coordinate << " + 0x" << std::hex << product.significand << std::dec << " * 2^"
        << product.exponent << (product.negative ? " (negative)" : "") << ": ours " << std::hexfloat << ours
        << ", general " << general;
    Number p, c, sum;
    testing_mpfr::set_portable(p.v, product);
    mpfr_set_d(c.v, coordinate, MPFR_RNDN);
    mpfr_add(sum.v, p.v, c.v, MPFR_RNDN);
    ASSERT_EQ(bits_of(ours), bits_of(mpfr_get_d(sum.v, MPFR_RNDN)));
}

TEST(PortableChain, StepsEqualTheGeneralSumAtEveryGap) {
    std::mt19937_64 rng(29);
    std::uniform_int_distribution<int> gap(-70, 70);
    std::uniform_int_distribution<int> scale(-60, 70);
    std::uniform_real_distribution<double> unit(0.5, 1.0);
    for (int i = 0; i < testing_support::sample_size(400000); ++i) {
        const int coordinate_exponent = scale(rng);
        double coordinate = std::ldexp(unit(rng), coordinate_exponent);
        if (rng() & 1u) coordinate = -coordinate;
        std::uint64_t significand = rng() | kTop;
        switch (i % 4) {
            case 0: significand &= ~((std::uint64_t{1} << (rng() % 64)) - 1); break;  // ties
            case 1: significand = bits_of(std::fabs(coordinate)) << 11 | kTop; break;  // cancellation
            default: break;
        }
        const int product_exponent = coordinate_exponent - 64 + gap(rng);
        expect_move_matches(coordinate, PortableExtended{significand, product_exponent, (rng() & 1u) != 0});
        if (HasFatalFailure()) return;
    }
}

TEST(PortableChain, StepsThatTieAtEitherRounding) {
    const double coordinates[] = {1.0, 1.0 + std::ldexp(1.0, -52), 3.0, 0.75, 1e6, -7.0 / 3.0,
                                  std::ldexp(1.0, 31) - 1.0, std::ldexp(1.0, 62) + std::ldexp(1.0, 10)};
    const int nudges[] = {0, 1, -1, 31, 32, 33, -32, -33, 64, -64};
    for (double coordinate : coordinates) {
        for (int halves = 1; halves <= 5; ++halves) {
            for (int nudge : nudges) {
                for (bool down : {false, true}) {
                    expect_move_matches(coordinate, tie_product(coordinate, halves, nudge, down));
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

TEST(PortableChain, StepsAtTheEdges) {
    const double edges[] = {0.0, -0.0, 1.0, -1.0, std::ldexp(1.0, -1022), std::ldexp(1.0, -1074),
                            -std::ldexp(1.0, -1060), std::ldexp(1.0, 1023), -1.7976931348623157e308, 3.0};
    const PortableExtended products[] = {
        {0, 0, false},
        {0, 0, true},
        {kTop, -63, true},
        {kTop, -63 - 1022, false},
        {kTop | 0x400, -63 - 1023, true},
        {~std::uint64_t{0}, 1023 - 63, false},
        {kTop, 1024 - 63, true},
        {0xFFFFFFFFFFFFFC00u, 1023 - 63, false},
        {kTop | 0x400, -63 - 1, false},
        // From 2^-1022 down to 2^-1023 + 2^-1075 + 2^-1080: 53 bits would keep
        // the 2^-1075 and make a tie for the subnormal grid of 2^-1074, which
        // the sum rounded once to that grid is not.
        {0xFFFFFFFFFFFFEF80u, -1087, true},
    };
    for (double coordinate : edges) {
        for (PortableExtended product : products) {
            expect_move_matches(coordinate, product);
            product.negative = !product.negative;
            expect_move_matches(coordinate, product);
            expect_move_matches(-coordinate, product);
        }
    }
}

TEST(PortableChain, EqualsTheGeneralStepsAndTheNativeChain) {
    // The factors made both ways from the same two doubles; on x86 the
    // native chain runs beside the portable one.
    ExtendedPrecisionScope precision;
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<std::int32_t> distance(-2000, 2000);
    for (int walk = 0; walk < testing_support::sample_size(200); ++walk) {
        std::vector<PortableExtended> portable_products;
        std::vector<StepProduct> products;
        double general = 0.0;
        for (int step = 0; step < 400; ++step) {
            const double a = unit(rng);
            const double b = unit(rng);
            const std::int32_t d = distance(rng);
            const PortableExtended factor = portable_mul(portable_from_double(a), portable_from_double(b));
            portable_products.push_back(portable_step_product(d, factor));
            products.push_back(step_product(d, extended_mul(extended_from_double(a), extended_from_double(b))));
            general = portable_to_double(
                portable_add(portable_mul(portable_from_int32(d), factor), portable_from_double(general)));
        }
        const double portable = portable_run_chain(0.0, portable_products.data(), portable_products.size());
        ASSERT_EQ(bits_of(portable), bits_of(general));
        ASSERT_EQ(bits_of(run_chain(0.0, products.data(), products.size())), bits_of(general));
    }
}

}  // namespace
}  // namespace walk
