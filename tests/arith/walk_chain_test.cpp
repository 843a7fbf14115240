// The chains held against the plain steps they replace, with the general
// portable operations as the slow, obvious version: these need no MPFR, so
// they run on every build, the cross builds under an emulator included
// (big-endian, 32-bit), where the MPFR tests are left out.

#include <gtest/gtest.h>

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
#include "support/sample_size.hpp"

namespace walk {
namespace {

std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double general_step(double coordinate, PortableExtended product) {
    return portable_to_double(portable_add(product, portable_from_double(coordinate)));
}

// Walks of 64-bit factors (products of two doubles) and distances at
// several scales, from zero and from elsewhere: the coordinates cross zero
// and climb through the binades, and a step in a few hundred lands near
// half-way. Every 16th step checks the chain cut short there.
TEST(WalkChainPlain, PortableChainsEqualTheGeneralSteps) {
    std::mt19937_64 rng(41);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const std::int32_t scales[] = {1, 1000, 1 << 24, INT32_MAX};
    for (std::int32_t scale : scales) {
        std::uniform_int_distribution<std::int32_t> distance(-scale, scale);
        for (int walk = 0; walk < testing_support::sample_size(30); ++walk) {
            const double start = walk % 2 == 0 ? 0.0 : std::ldexp(unit(rng), walk % 60 - 30);
            std::vector<PortableExtended> x_products;
            std::vector<PortableExtended> y_products;
            double x = start;
            double y = -start;
            for (int step = 0; step < 600; ++step) {
                const PortableExtended factor = portable_mul(portable_from_double(unit(rng)), portable_from_double(unit(rng)));
                const std::int32_t d = step % 40 == 0 ? 0 : distance(rng);
                x_products.push_back(portable_step_product(d, factor));
                y_products.push_back(portable_step_product(-d, factor));
                x = general_step(x, x_products.back());
                y = general_step(y, y_products.back());
                if (step % 16 == 0) {
                    ASSERT_EQ(bits_of(portable_run_chain(start, x_products.data(), x_products.size())), bits_of(x))
                        << "scale " << scale << ", step " << step;
                }
            }
            double chain_x = start;
            double chain_y = -start;
            portable_run_two_chains(chain_x, chain_y, x_products.data(), y_products.data(), x_products.size());
            ASSERT_EQ(bits_of(chain_x), bits_of(x)) << "scale " << scale;
            ASSERT_EQ(bits_of(chain_y), bits_of(y)) << "scale " << scale;
        }
    }
}

// Products that put the exact sum within a 64-bit unit of half-way between
// two doubles, where rounding twice differs from rounding once.
TEST(WalkChainPlain, PortableChainStepsNearHalfWay) {
    const double coordinates[] = {1.0, 3.0, -5.5, 1e6 + 1.0, std::ldexp(1.0, 40) - 1.0};
    for (double coordinate : coordinates) {
        int exponent;
        std::frexp(coordinate, &exponent);
        // Half a double's last place is 2^(exponent - 54), a 64-bit last
        // place 2^(exponent - 64) = 2^-10 of it; nudges in 64ths of that.
        for (std::int64_t nudge : {-64, -33, -32, -31, -1, 0, 1, 31, 32, 33, 64}) {
            for (bool negative : {false, true}) {
                std::uint64_t significand = static_cast<std::uint64_t>((std::int64_t{3} << 16) + nudge);
                int shift = 0;
                while ((significand >> 63) == 0) {
                    significand <<= 1;
                    ++shift;
                }
                const PortableExtended product{significand, exponent - 54 - 16 - shift, negative};
                EXPECT_EQ(bits_of(portable_run_chain(coordinate, &product, 1)), bits_of(general_step(coordinate, product)))
                    << coordinate << " nudge " << nudge << (negative ? " down" : " up");
            }
        }
    }
}

// run_chain, whichever arithmetic this build has, against its plain step.
TEST(WalkChainPlain, RunChainEqualsThePlainSteps) {
    ExtendedPrecisionScope precision;
    std::mt19937_64 rng(43);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<std::int32_t> distance(INT32_MIN, INT32_MAX);
    for (int walk = 0; walk < testing_support::sample_size(40); ++walk) {
        std::vector<StepProduct> x_products;
        std::vector<StepProduct> y_products;
        double x = 0.0;
        double y = 0.0;
        for (int step = 0; step < 500; ++step) {
            const Extended factor = extended_mul(extended_from_double(unit(rng)), extended_from_double(unit(rng)));
            const std::int32_t d = distance(rng) >> (rng() % 31);
            x_products.push_back(step_product(d, factor));
            y_products.push_back(step_product(d, extended_add(factor, extended_from_double(0.25))));
            x = extended_to_double(extended_add(x_products.back().value, extended_from_double(x)));
            y = extended_to_double(extended_add(y_products.back().value, extended_from_double(y)));
        }
        ASSERT_EQ(bits_of(run_chain(0.0, x_products.data(), x_products.size())), bits_of(x));
        double chain_x = 0.0;
        double chain_y = 0.0;
        run_two_chains(chain_x, chain_y, x_products.data(), y_products.data(), x_products.size());
        ASSERT_EQ(bits_of(chain_x), bits_of(x));
        ASSERT_EQ(bits_of(chain_y), bits_of(y));
    }
}

TEST(WalkChainPlain, StepProductEqualsTheGeneralProduct) {
    std::mt19937_64 rng(47);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < testing_support::sample_size(100000); ++i) {
        std::uint64_t significand = rng() | (std::uint64_t{1} << 63);
        if (i % 3 == 0) significand &= ~((std::uint64_t{1} << (rng() % 40)) - 1);  // exact ties
        const PortableExtended factor{significand, static_cast<std::int32_t>(rng() % 200) - 100, (rng() & 1u) != 0};
        const std::int32_t d = i % 5 == 0 ? INT32_MIN + static_cast<std::int32_t>(rng() % 3) : any(rng);
        const PortableExtended ours = portable_step_product(d, factor);
        const PortableExtended general = portable_mul(portable_from_int32(d), factor);
        ASSERT_EQ(ours.significand, general.significand) << d;
        ASSERT_EQ(ours.exponent, general.exponent) << d;
        ASSERT_EQ(ours.negative, general.negative) << d;
    }
}

}  // namespace
}  // namespace walk
